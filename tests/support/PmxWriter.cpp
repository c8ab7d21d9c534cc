/*
 * Turns the fields of a PmxWriter into the bytes of a PMX file, section by section in the order a
 * reader expects them. Build appends everything to one local ByteWriter and returns its bytes;
 * Save calls Build and puts the result in a file. The format has no section offsets, so a field
 * written too wide, too narrow or out of turn shifts everything behind it. Values are not checked
 * against each other, which lets a test describe an inconsistent file on purpose.
 */
#include "PmxWriter.h"

#include <fstream>
#include <stdexcept>

#include "ByteWriter.h"
#include "engine/TextEncoding.h"

namespace testsupport {

std::vector<std::uint8_t> PmxWriter::Build() const {
    ByteWriter w;
    // Only 0 selects UTF-16; an encoding of 7 would write UTF-8 text while the header still
    // carries the 7.
    const engine::TextEncoding& enc = encoding == 0 ? engine::TextEncoding::Unicode() : engine::TextEncoding::UTF8();
    // The length prefix counts encoded bytes, not characters: "ab" gets 4 in UTF-16 and 2 in
    // UTF-8.
    auto text = [&](const std::string& s) {
        auto b = enc.GetBytes(s);
        w.I32(static_cast<std::int32_t>(b.size()));
        w.Bytes(b);
    };
    auto f3 = [&](const F3& v) { w.F32s(v); };

    w.Bytes(magic);
    w.F32(version);
    // The eight bytes from encoding to rigidBodyIndexSize follow whatever count is given here;
    // another globalsCount changes the claim, not the bytes.
    w.U8(globalsCount);
    w.U8(encoding);
    w.I8(extraUvCount);
    w.I8(vertexIndexSize);
    w.I8(textureIndexSize);
    w.I8(materialIndexSize);
    w.I8(boneIndexSize);
    w.I8(morphIndexSize);
    w.I8(rigidBodyIndexSize);
    text(name);
    text(nameEn);
    text(comment);
    text(commentEn);

    w.I32(static_cast<std::int32_t>(vertices.size()));
    for (const Vertex& v : vertices) {
        f3(v.position);
        f3(v.normal);
        w.F32s(v.uv);
        // The number written comes from the vertex's own list, so it has to equal extraUvCount for
        // the vertex to be read back correctly.
        for (const F4& uv : v.extraUvs) w.F32s(uv);
        w.U8(v.deformType);
        // The deform type fixes how many bones and weights follow. With two bones only the first
        // weight is stored and the second is its remainder: 0.7 leaves 0.3 for bones[1].
        switch (v.deformType) {
            case 0: w.Index(boneIndexSize, v.bones[0]); break;
            case 1:
                w.Index(boneIndexSize, v.bones[0]);
                w.Index(boneIndexSize, v.bones[1]);
                w.F32(v.weights[0]);
                break;
            case 2:
                for (auto b : v.bones) w.Index(boneIndexSize, b);
                w.F32s(v.weights);
                break;
            case 3:
                w.Index(boneIndexSize, v.bones[0]);
                w.Index(boneIndexSize, v.bones[1]);
                w.F32(v.weights[0]);
                f3(v.c);
                f3(v.r0);
                f3(v.r1);
                break;
            default: break;  // an unknown type: the reader stops here
        }
        w.F32(v.edgeScale);
    }

    // This counts indices, not triangles, so two triangles give 6. An override replaces the number
    // alone; the whole of faces is still written.
    w.I32(faceCount.value_or(static_cast<std::int32_t>(faces.size())));
    for (auto f : faces) w.Index(vertexIndexSize, f);

    w.I32(static_cast<std::int32_t>(textures.size()));
    for (const auto& t : textures) text(t);

    w.I32(static_cast<std::int32_t>(materials.size()));
    for (const Material& m : materials) {
        text(m.name);
        text(m.nameEn);
        w.F32s(m.diffuse);
        f3(m.specular);
        w.F32(m.shininess);
        f3(m.ambient);
        w.U8(m.flags);
        w.F32s(m.edgeColor);
        w.F32(m.edgeSize);
        w.Index(textureIndexSize, m.texture);
        w.Index(textureIndexSize, m.sphere);
        w.U8(m.sphereMode);
        w.U8(m.sharedToon);
        // The flag just written tells the reader the width of the toon field: one byte, or
        // textureIndexSize bytes.
        if (m.sharedToon)
            w.U8(static_cast<std::uint32_t>(m.toon));
        else
            w.Index(textureIndexSize, m.toon);
        text(m.memo);
        // Taken as given, not derived from faces, so the caller keeps the materials' counts in
        // step with the face list.
        w.I32(m.faceCount);
    }

    w.I32(static_cast<std::int32_t>(bones.size()));
    for (const Bone& b : bones) {
        text(b.name);
        text(b.nameEn);
        f3(b.position);
        w.Index(boneIndexSize, b.parent);
        w.I32(b.level);
        w.U16(b.flags);
        // The default flags, 0x001E, leave this bit clear, so a default bone stores three floats
        // of tail offset.
        if (b.flags & 0x0001)
            w.Index(boneIndexSize, b.tailBone);
        else
            f3(b.tailOffset);
        // Either bit, or both, brings in the same single bone and ratio pair.
        if (b.flags & 0x0300) {
            w.Index(boneIndexSize, b.inheritBone);
            w.F32(b.inheritRatio);
        }
        if (b.flags & 0x0400) f3(b.axis);
        if (b.flags & 0x0800) {
            f3(b.localX);
            f3(b.localZ);
        }
        if (b.flags & 0x2000) w.I32(b.externalKey);
        // The IK block comes last although its bit is lower than those tested above; the file
        // order is not the bit order.
        if (b.flags & 0x0020) {
            w.Index(boneIndexSize, b.ikTarget);
            w.I32(b.ikLoops);
            w.F32(b.ikAngle);
            w.I32(static_cast<std::int32_t>(b.ikLinks.size()));
            for (const IkLink& l : b.ikLinks) {
                w.Index(boneIndexSize, l.bone);
                // The limits exist only behind a 1 here: with four-byte bone indices a link takes
                // 5 bytes without them and 29 with them.
                w.U8(l.hasLimit ? 1 : 0);
                if (l.hasLimit) {
                    f3(l.lo);
                    f3(l.hi);
                }
            }
        }
    }

    w.I32(static_cast<std::int32_t>(morphs.size()));
    for (const Morph& m : morphs) {
        text(m.name);
        text(m.nameEn);
        w.U8(m.panel);
        w.U8(m.type);
        w.I32(static_cast<std::int32_t>(m.offsets.size()));
        for (const MorphOffset& o : m.offsets) {
            // The morph type decides which list the index points into, and so its width. Vertex
            // and UV morphs share the default branch, as both address vertices.
            switch (m.type) {
                case 0: w.Index(morphIndexSize, o.index); break;
                case 2: w.Index(boneIndexSize, o.index); break;
                case 8:
                    w.Index(materialIndexSize, o.index);
                    w.U8(o.method);
                    break;
                default: w.Index(vertexIndexSize, o.index); break;
            }
            // No count precedes these floats, so a vertex offset holding two values instead of
            // three would misalign the rest of the file.
            for (float f : o.values) w.F32(f);
        }
    }

    w.I32(static_cast<std::int32_t>(frames.size()));
    for (const Frame& f : frames) {
        text(f.name);
        text(f.nameEn);
        w.U8(f.special);
        w.I32(static_cast<std::int32_t>(f.elements.size()));
        for (const FrameElement& e : f.elements) {
            w.U8(e.kind);
            // Kind 1 refers to a morph and is written with the morph width; other kinds use the
            // bone width.
            w.Index(e.kind == 1 ? morphIndexSize : boneIndexSize, e.index);
        }
    }

    w.I32(static_cast<std::int32_t>(rigidBodies.size()));
    for (const RigidBody& r : rigidBodies) {
        text(r.name);
        text(r.nameEn);
        w.Index(boneIndexSize, r.bone);
        w.U8(r.group);
        w.U16(r.mask);
        w.U8(r.shape);
        f3(r.size);
        f3(r.position);
        f3(r.rotation);
        w.F32(r.mass);
        w.F32(r.linearDamping);
        w.F32(r.angularDamping);
        w.F32(r.restitution);
        w.F32(r.friction);
        w.U8(r.mode);
    }

    w.I32(static_cast<std::int32_t>(joints.size()));
    for (const Joint& j : joints) {
        text(j.name);
        text(j.nameEn);
        w.U8(j.type);
        w.Index(rigidBodyIndexSize, j.bodyA);
        w.Index(rigidBodyIndexSize, j.bodyB);
        // The order of this list is the file order: eight vectors, 96 bytes per joint.
        for (const F3* v : {&j.position, &j.rotation, &j.positionLo, &j.positionHi, &j.rotationLo, &j.rotationHi,
                            &j.springT, &j.springR})
            f3(*v);
    }
    w.Bytes(trailing);
    return w.bytes;
}

void PmxWriter::Save(const std::string& path) const {
    auto bytes = Build();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open ignores the write and stays failed, so this check reports that
    // case too.
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace testsupport

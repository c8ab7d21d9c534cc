/*
 * Writes the model held in the builder's fields as the bytes of a PMD file, in a single pass whose
 * statement order is the file layout. Strings are encoded in code page 932 and put into
 * fixed-width fields, and lists follow their counts. The sections from the English names onwards
 * are optional, so the output can end at several points.
 */
#include "PmdWriter.h"

#include <fstream>
#include <stdexcept>

#include "ByteWriter.h"
#include "engine/TextEncoding.h"

namespace testsupport {

std::vector<std::uint8_t> PmdWriter::Build() const {
    ByteWriter w;
    const engine::TextEncoding& sjis = engine::TextEncoding::GetEncoding(932);
    // The width is in bytes after encoding: Japanese full-width characters take two each, so a
    // field of 20 has room for ten.
    auto j = [&](const std::string& s, std::size_t n) { w.Fixed(sjis.GetBytes(s), n); };

    j(magic, 3);
    w.F32(version);
    j(name, 20);
    j(comment, 256);

    w.U32(static_cast<std::uint32_t>(vertices.size()));
    for (const Vertex& v : vertices) {
        w.F32s(v.position);
        w.F32s(v.normal);
        w.F32s(v.uv);
        w.I16(v.bone0);
        w.I16(v.bone1);
        w.I8(v.weight);
        w.U8(v.edge);
    }
    // An explicit faceCount replaces the real size without touching the data: with 6 indices and
    // faceCount 9, the file says 9 and 6 follow.
    w.U32(faceCount.value_or(static_cast<std::uint32_t>(faces.size())));
    for (auto f : faces) w.U16(f);

    w.U32(static_cast<std::uint32_t>(materials.size()));
    for (const Material& m : materials) {
        w.F32s(m.diffuse);
        w.F32(m.shininess);
        w.F32s(m.specular);
        w.F32s(m.ambient);
        w.U8(m.toon);
        w.I8(m.edge);
        // Written as given, with no check against the index list above.
        w.U32(m.faceCount);
        j(m.texture, 20);
    }

    // Count widths differ by section and must stay so: 32 bits for vertices and materials, 16 for
    // bones, IKs and morphs, 8 for the display lists' first two.
    w.U16(static_cast<std::uint32_t>(bones.size()));
    for (const Bone& b : bones) {
        j(b.name, 20);
        w.U16(b.parent);
        w.U16(b.tail);
        w.I8(b.kind);
        w.U16(b.ikNumber);
        w.F32s(b.position);
    }
    w.U16(static_cast<std::uint32_t>(iks.size()));
    for (const Ik& ik : iks) {
        w.I16(ik.bone);
        w.I16(ik.target);
        w.U8(static_cast<std::uint32_t>(ik.chain.size()));
        w.U16(ik.loops);
        w.F32(ik.angle);
        for (auto c : ik.chain) w.U16(c);
    }
    w.U16(static_cast<std::uint32_t>(morphs.size()));
    for (const Face& f : morphs) {
        j(f.name, 20);
        w.U32(static_cast<std::uint32_t>(f.vertices.size()));
        w.I8(f.kind);
        for (const FaceVertex& v : f.vertices) {
            w.I32(v.index);
            w.F32s(v.offset);
        }
    }
    w.U8(faceDisplayCount.value_or(static_cast<std::uint8_t>(faceDisplay.size())));
    for (auto f : faceDisplay) w.U16(f);
    w.U8(static_cast<std::uint32_t>(boneFrameNames.size()));
    for (const auto& n : boneFrameNames) j(n, 50);
    w.U32(static_cast<std::uint32_t>(boneDisplay.size()));
    for (const auto& d : boneDisplay) {
        w.U16(d[0]);
        w.U8(d[1]);
    }

    if (!english && !toons && !rigidBodies) return w.bytes;
    if (english) {
        w.I8(english->flag);
        // No counts precede these names, so a reader must derive them from the sections above; the
        // test has to supply lists of matching length.
        if (english->flag == 1) {
            j(english->name, 20);
            j(english->comment, 256);
            for (const auto& n : english->boneNames) j(n, 20);
            for (const auto& n : english->morphNames) j(n, 20);
            for (const auto& n : english->frameNames) j(n, 50);
        }
    } else {
        w.I8(0);
    }
    if (!toons && !rigidBodies) return w.bytes;
    // Ten slots always; the defaults run from toon01.bmp (i = 0) to toon10.bmp (i = 9).
    for (int i = 0; i < 10; ++i) j(toons ? (*toons)[static_cast<std::size_t>(i)] : "toon" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + ".bmp", 100);
    if (!rigidBodies) return w.bytes;
    w.U32(static_cast<std::uint32_t>(rigidBodies->size()));
    for (const RigidBody& r : *rigidBodies) {
        j(r.name, 20);
        w.U16(r.bone);
        w.I8(r.group);
        w.U16(r.mask);
        w.U8(r.shape);
        w.F32s(r.size);
        w.F32s(r.position);
        w.F32s(r.rotation);
        w.F32(r.mass);
        w.F32(r.linearDamping);
        w.F32(r.angularDamping);
        w.F32(r.restitution);
        w.F32(r.friction);
        w.U8(r.mode);
    }
    // Once rigid bodies are present a joint count follows, 0 when unset. Joints without rigid
    // bodies are not written, as the return above comes first.
    const std::vector<Joint> none;
    const auto& js = joints ? *joints : none;
    w.U32(static_cast<std::uint32_t>(js.size()));
    for (const Joint& jt : js) {
        j(jt.name, 20);
        w.I32(jt.bodyA);
        w.I32(jt.bodyB);
        for (const F3* v : {&jt.position, &jt.rotation, &jt.positionLo, &jt.positionHi, &jt.rotationLo, &jt.rotationHi,
                            &jt.springT, &jt.springR})
            w.F32s(*v);
    }
    return w.bytes;
}

void PmdWriter::Save(const std::string& path) const {
    auto bytes = Build();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Also catches a path that could not be opened, since the stream stays failed through the
    // write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace testsupport

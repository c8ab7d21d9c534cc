/*
 * Parses a PMD file, front to back, into a RawMMDModel. The sections carry no tags or offsets, so
 * Read calls the section methods in file order and each has to leave the reader exactly where the
 * next one begins. Counts are checked against the input before storage is sized by them. A context
 * object carries the bone count, the centre bone and the length of the bone name list to later
 * sections, while toon numbers wait in a side list until the toon names near the end are known.
 * English names, custom toons and physics are optional tails.
 */
#include "model/PMDReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <stdexcept>

#include "model/MMDFileParseException.h"
#include "model/MMDReaderUtil.h"
#include "model/MMDTextureUtil.h"
#include "model/ThreadBuffer.h"
#include "model/Tools.h"

namespace Figura::Reader {

using engine::BinaryReader;
using engine::Vector3;
using Util::MMDReaderUtil;
using namespace Model;

namespace {

// These are compared byte for byte with names that J has already decoded, so the literals must be
// in the encoding J produces.
const char* const kCenterBoneName = "センター";
const char* const kLeftKneeName = "左ひざ";
const char* const kRightKneeName = "右ひざ";

std::string J(BinaryReader& reader, int length) {
    return MMDReaderUtil::ReadStringFixedLength(reader, length, Util::Tools::JapaneseEncoding());
}

// Length in bytes of a Unicode white-space character at the start of s, or 0.
std::size_t WhiteSpaceAt(std::string_view s) {
    if (s.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    // Each entry takes two or three bytes in UTF-8, which is why the caller gets a length and not
    // a yes or no.
    static const char* const kWide[] = {
        "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
        "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
    for (const char* w : kWide) {
        std::string_view ws(w);
        if (s.substr(0, ws.size()) == ws) return ws.size();
    }
    return 0;
}

// Tries the last one, two and three bytes, three being the longest entry of the table. White space
// has to fill the tail exactly: for the tail " a" WhiteSpaceAt gives 1, not 2, so nothing is cut.
std::size_t WhiteSpaceBefore(std::string_view s) {
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
        std::string_view tail = s.substr(s.size() - n);
        if (WhiteSpaceAt(tail) == n) return n;
    }
    return 0;
}

std::string Trim(std::string s) {
    std::string_view v(s);
    while (std::size_t n = WhiteSpaceAt(v)) v.remove_prefix(n);
    while (std::size_t n = WhiteSpaceBefore(v)) v.remove_suffix(n);
    // The view points into s, so the result must be copied out before s goes away. A name of
    // nothing but white space becomes empty.
    return std::string(v);
}

// Returns the count so that the check can wrap the read itself. The last argument is the smallest
// number of bytes one record takes in the file, which keeps a damaged count from causing a huge
// allocation.
std::uint32_t CheckedCount(BinaryReader& reader, std::uint32_t count, std::uint64_t minItemBytes) {
    MMDReaderUtil::CheckCount(reader, count, minItemBytes);
    return count;
}

// The index is signed and 64 bits wide, so a negative number from the file arrives as such and
// shows up in the message. Some callers drop the result and use the call purely as a range check.
template <class T>
T& At(std::vector<T>& v, std::int64_t index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= v.size())
        throw std::out_of_range("index " + std::to_string(index) + " is out of range");
    return v[static_cast<std::size_t>(index)];
}

bool EndsWithA(const std::string& s) { return !s.empty() && (s.back() == 'a' || s.back() == 'A'); }

// Splits the single name field into main and sub texture. "body.bmp*shine.spa" gives the main
// texture "body.bmp" and the sub texture "shine.spa" of type Spa; "shine.sph" alone gives a sub
// texture and no main one.
void SetTextures(Material::MMDMaterial& m, const std::string& name) {
    using Material::MMDTexture;
    using Material::SubTextureTypeEnum;
    if (name.empty()) return;
    auto star = name.find('*');
    if (star != std::string::npos) {
        std::string main = name.substr(0, star), sub = name.substr(star + 1);
        if (!main.empty()) m.Texture = std::make_shared<MMDTexture>(main);
        if (!sub.empty()) m.SubTexture = std::make_shared<MMDTexture>(sub);
        // The last letter decides, so anything after the star that does not end in "a" counts as
        // Sph. With "body.bmp*" the type is set although SubTexture stays null, so users of the
        // type must allow for that.
        m.SubTextureType = EndsWithA(sub) ? SubTextureTypeEnum::MatSubTexSpa : SubTextureTypeEnum::MatSubTexSph;
        return;
    }
    auto dot = name.rfind('.');
    if (dot == std::string::npos) {
        m.Texture = std::make_shared<MMDTexture>(name);
        return;
    }
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == "sph") {
        m.SubTexture = std::make_shared<MMDTexture>(name);
        m.SubTextureType = SubTextureTypeEnum::MatSubTexSph;
    } else if (ext == "spa") {
        m.SubTexture = std::make_shared<MMDTexture>(name);
        m.SubTextureType = SubTextureTypeEnum::MatSubTexSpa;
    } else {
        m.Texture = std::make_shared<MMDTexture>(name);
    }
}

}  // namespace

std::shared_ptr<RawMMDModel> PMDReader::Read(BinaryReader& reader, const ModelReadConfig& config) {
    PmdMeta meta = ReadMeta(reader);
    // The comparison is negated so that a NaN version is rejected too: every comparison with NaN
    // is false.
    if (meta.Magic != "Pmd" || !(std::fabs(meta.Version - 1.0f) <= 0.0001))
        throw MMDFileParseException("File is not a PMD 1.0 file");
    auto model = std::make_shared<RawMMDModel>();
    PmdReadContext context;
    std::vector<int> toonIndexes;
    ReadDescription(reader, *model);
    ReadVertices(reader, *model);
    ReadTriangles(reader, *model);
    ReadParts(reader, *model, toonIndexes);
    ReadBonesAndIks(reader, *model, context);
    ReadFaces(reader, *model);
    ReadFacdDisplayListNames(reader);
    ReadBoneNameList(reader, context);
    ReadBoneDisp(reader);

    std::vector<std::shared_ptr<Material::MMDTexture>> toons;
    // The optional blocks are found by position alone. A file may stop after any of them, but a
    // later one can't be present without those before it.
    if (!MMDReaderUtil::Eof(reader)) {
        ReadInfoEn(reader, *model, context);
        if (!MMDReaderUtil::Eof(reader)) {
            toons = ReadCustomTextures(reader);
            if (!MMDReaderUtil::Eof(reader)) {
                ReadRigidBodies(reader, *model, context);
                ReadConstraints(reader, *model);
            }
        }
    }
    // Runs last because the toon list comes after the parts in the file. With a custom list,
    // number 3 takes its fourth name and 255 falls back to the shared "toon01.bmp"; without a
    // list, 255 leaves the part with no toon.
    for (std::size_t i = 0; i < model->Parts.size(); ++i) {
        int t = toonIndexes[i];
        auto& toon = model->Parts[i].Material.Toon;
        if (!toons.empty()) {
            toon = t <= 9 ? toons[static_cast<std::size_t>(t)]
                          : Util::MMDTextureUtil::GetGlobalToon(0, config.GlobalToonPath);
        } else {
            toon = Util::MMDTextureUtil::GetGlobalToon(t, config.GlobalToonPath);
        }
    }
    return model;
}

PMDReader::PmdMeta PMDReader::ReadMeta(BinaryReader& reader) {
    PmdMeta meta;
    meta.Magic = J(reader, 3);
    meta.Version = reader.ReadSingle();
    return meta;
}

void PMDReader::ReadDescription(BinaryReader& reader, RawMMDModel& model) {
    model.Name = J(reader, 20);
    model.Description = J(reader, 256);
}

void PMDReader::ReadVertices(BinaryReader& reader, RawMMDModel& model) {
    // A record takes 38 bytes: 12 for the position, 12 for the normal, 8 for the UV, 2 for each of
    // two bones, and 1 each for weight and edge flag.
    std::uint32_t count = CheckedCount(reader, reader.ReadUInt32(), 38);
    std::vector<Vertex>& vertices = model.Vertices;
    vertices.clear();
    vertices.reserve(count);
    // The hint concerns the storage that reserve has just made. As that holds all records,
    // appending them does not move the vector away from it.
    Util::AdviseLargePages(vertices.data(), vertices.capacity() * sizeof(Vertex));
    // The count is checked against the records' fixed size: they are read without further checks,
    // each built in place with its weight simplified as RawMMDModel::Normalize does.
    Util::UncheckedReader fast(reader);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each field is read into its own local because C++ leaves the evaluation order of
        // function arguments open; reads placed inside the AppendRecord call could happen out of
        // file order.
        const Vector3 coordinate = MMDReaderUtil::ReadVector3(fast);
        const Vector3 normal = MMDReaderUtil::ReadVector3(fast);
        const engine::Vector2 uv = MMDReaderUtil::ReadVector2(fast);
        const int bone0 = fast.ReadInt16();
        const int bone1 = fast.ReadInt16();
        // The file holds a percentage: a byte of 75 becomes 0.75.
        const float weight = static_cast<float>(fast.ReadSByte()) * 0.01f;
        // The flag is inverted: any value but 0 means that the vertex has no edge.
        const float edgeScale = fast.ReadByte() != 0 ? 0.0f : 1.0f;
        Util::AppendRecord(vertices, coordinate, normal, uv, std::vector<engine::Vector4>(),
                           NormalizedBdef2(bone0, bone1, weight), edgeScale);
    }
    // Brings the main reader up to the position reached here; without it the triangles would be
    // read from the vertex bytes.
    fast.Finish(reader);
}

// The count is of indexes, not triangles: 12 stands for 4 triangles and 24 bytes. The byte length
// is computed in 64 bits, since doubling a large 32-bit count would wrap.
void PMDReader::ReadTriangles(BinaryReader& reader, RawMMDModel& model) {
    std::uint32_t count = reader.ReadUInt32();
    if (count % 3 != 0)
        throw MMDFileParseException("triangle index count " + std::to_string(count) + " is not multiple of 3");
    CheckedCount(reader, count, 2);
    auto bytes = reader.ReadBytes(std::uint64_t{count} * 2);
    model.TriangleIndexes.clear();
    model.TriangleIndexes.reserve(count);
    Util::AdviseLargePages(model.TriangleIndexes.data(), model.TriangleIndexes.capacity() * sizeof(int));
    Util::AppendUInt16(bytes.data(), count, model.TriangleIndexes);
}

void PMDReader::ReadParts(BinaryReader& reader, RawMMDModel& model, std::vector<int>& toonIndexes) {
    // The terms follow the order of the reads below and add up to 70 bytes per part.
    std::uint32_t count = CheckedCount(reader, reader.ReadUInt32(), 16 + 4 + 12 + 12 + 1 + 1 + 4 + 20);
    model.Parts.resize(count);
    toonIndexes.resize(count);
    // Running sum of the index counts, which gives each part its start in the triangle list: parts
    // of 300, 600 and 90 indexes start at 0, 300 and 900.
    std::int64_t baseShift = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        Part& part = model.Parts[i];
        Material::MMDMaterial& m = part.Material;
        m.DiffuseColor = MMDReaderUtil::ReadColor(reader, true);
        m.Shiness = reader.ReadSingle();
        m.SpecularColor = MMDReaderUtil::ReadColor(reader, false);
        m.AmbientColor = MMDReaderUtil::ReadColor(reader, false);
        // Only the number is kept for now; Read turns it into a texture once the toon names are
        // known.
        toonIndexes[i] = reader.ReadByte();
        // One byte of the file drives both the ground shadow and the edge.
        bool edge = reader.ReadSByte() != 0;
        m.DrawGroundShadow = edge;
        m.DrawEdge = edge;
        std::uint32_t num = reader.ReadUInt32();
        SetTextures(m, J(reader, 20));
        m.CastSelfShadow = true;
        m.DrawSelfShadow = true;
        // The record has no flag for this, so it is derived from the diffuse alpha: 0.98 draws
        // both faces, 1.0 only one.
        m.DrawDoubleFace = m.DiffuseColor.a < 0.9999;
        m.EdgeColor = engine::Color(0, 0, 0, 1);
        m.EdgeSize = 0;
        part.TriangleIndexNum = static_cast<int>(num);
        part.BaseShift = static_cast<int>(baseShift);
        baseShift += num;
    }
}

// Takes 39 bytes, the size ReadBonesAndIks checks for. The meaning of ChildId and IkNumber depends
// on the bone's type and is settled there.
PMDReader::PmdBone PMDReader::ReadPmdBone(BinaryReader& reader) {
    PmdBone b;
    b.Name = J(reader, 20);
    b.ParentId = reader.ReadUInt16();
    b.ChildId = reader.ReadUInt16();
    b.Type = reader.ReadSByte();
    b.IkNumber = reader.ReadUInt16();
    b.Position = MMDReaderUtil::ReadVector3(reader);
    return b;
}

// Takes 11 bytes. The links follow directly after it, two bytes each, so their number must be read
// and checked first.
PMDReader::PmdIkPreamble PMDReader::ReadPmdIkPreamable(BinaryReader& reader) {
    PmdIkPreamble p;
    p.IkBoneIndex = reader.ReadInt16();
    p.IkTargetBoneIndex = reader.ReadInt16();
    p.IkChainLength = reader.ReadByte();
    p.CcdIterateLimit = reader.ReadUInt16();
    p.CcdAngleLimit = reader.ReadSingle();
    return p;
}

// Works in passes: raw bones, raw IK entries, model bones, IK data, transform levels. Extra bones
// made on the way are appended at the very end, so bone numbers from the file stay valid and
// ReadInfoEn can match its names to the first BoneNum bones.
void PMDReader::ReadBonesAndIks(BinaryReader& reader, RawMMDModel& model, PmdReadContext& context) {
    const int boneNum = CheckedCount(reader, reader.ReadUInt16(), 39);
    context.BoneNum = boneNum;
    std::vector<PmdBone> pmdBones(static_cast<std::size_t>(boneNum));
    for (PmdBone& b : pmdBones) b = ReadPmdBone(reader);

    const int ikNum = CheckedCount(reader, reader.ReadUInt16(), 11);
    std::vector<PmdRawIk> iks(static_cast<std::size_t>(ikNum));
    for (PmdRawIk& ik : iks) {
        ik.Preamble = ReadPmdIkPreamable(reader);
        CheckedCount(reader, ik.Preamble.IkChainLength, 2);
        ik.Chain.resize(ik.Preamble.IkChainLength);
        for (int& link : ik.Chain) link = reader.ReadUInt16();
    }
    // Orders the entries by their first link, with an empty chain counting as 0. This decides
    // which entry of a bone comes first below; the stable sort keeps ties in file order, so the
    // result is repeatable.
    std::stable_sort(iks.begin(), iks.end(), [](const PmdRawIk& a, const PmdRawIk& b) {
        return (a.Chain.empty() ? 0 : a.Chain[0]) < (b.Chain.empty() ? 0 : b.Chain[0]);
    });
    // IK entries by their IK bone, in sorted order; bone numbers outside the bones are range errors.
    std::vector<std::vector<const PmdRawIk*>> iksOfBone(static_cast<std::size_t>(boneNum));
    // The table keeps pointers into iks, which must not be resized or reordered from here on. The
    // two discarded At calls are pure range checks that allow the plain indexing of the links
    // further down.
    for (const PmdRawIk& ik : iks) {
        At(iksOfBone, ik.Preamble.IkBoneIndex).push_back(&ik);
        At(pmdBones, ik.Preamble.IkTargetBoneIndex);
        for (int link : ik.Chain) At(pmdBones, link);
    }

    std::vector<Bone> bones(static_cast<std::size_t>(boneNum));
    for (int j = 0; j < boneNum; ++j) {
        const PmdBone& pb = pmdBones[static_cast<std::size_t>(j)];
        Bone& bone = bones[static_cast<std::size_t>(j)];
        const int kind = pb.Type;
        bone.Name = pb.Name;
        bone.Position = pb.Position;
        // If several bones bear the name, the last one wins. ReadRigidBodies falls back on it for
        // bodies without a valid bone.
        if (pb.Name == kCenterBoneName) context.CenterBoneIndex = j;
        // Other parent numbers pass as read, even ones beyond the bones such as 65535; the level
        // walk below stops at them.
        bone.ParentIndex = pb.ParentId == j ? 0 : pb.ParentId;
        bone.TransformLevel = 0;
        bone.ChildBoneVal.ChildUseId = true;
        bone.ChildBoneVal.Index = pb.ChildId;
        bone.Rotatable = true;
        bone.Controllable = true;
        bone.AppendTranslate = false;
        bone.UseLocalAxis = false;
        bone.PostPhysics = false;
        bone.ReceiveTransform = false;
        // Either sign is enough: the bone's type or an IK entry that names it. A bone with the
        // type alone has HasIk set and an empty IkInfo.
        bone.HasIk = kind == PmdBoneIk || !iksOfBone[static_cast<std::size_t>(j)].empty();
        bone.Movable = kind == PmdBoneRotateAndTranslate || kind == PmdBoneIk || bone.HasIk;
        bone.Visible = kind != PmdBoneIkTo && kind != PmdBoneInvisible && kind != PmdBoneRotateRatio;
        bone.RotAxisFixed = kind == PmdBoneTwist;
        bone.AppendRotate = kind == PmdBoneRotateEffect || kind == PmdBoneRotateRatio;
        // Here IkNumber is the bone whose rotation is taken over, in full.
        if (kind == PmdBoneRotateEffect) {
            bone.AppendBoneVal.Index = pb.IkNumber;
            bone.AppendBoneVal.Ratio = 1.0f;
            bone.TransformLevel = 2;
        }
        // In this type ChildId names the source bone and IkNumber is a percentage: 50 gives a
        // ratio of 0.5. As ChildId is no child here, the child link is replaced by a zero offset.
        if (kind == PmdBoneRotateRatio) {
            bone.ChildBoneVal.ChildUseId = false;
            bone.ChildBoneVal.Offset = Vector3();
            bone.AppendBoneVal.Index = pb.ChildId;
            bone.AppendBoneVal.Ratio = static_cast<float>(pb.IkNumber) * 0.01f;
        }
        // Comes after the type cases on purpose of order: a bone that takes over a rotation and
        // also has IK ends at level 1, not 2.
        if (bone.HasIk) bone.TransformLevel = 1;
        if (kind == PmdBoneTwist) {
            // The twist axis points from the bone to its child; a child number outside the bones
            // falls back to bone 0. Positions come from pmdBones because later entries of bones
            // are not filled in yet.
            int c = pb.ChildId < boneNum ? pb.ChildId : 0;
            bone.RotAxis = Vector3::Normalize(pmdBones[static_cast<std::size_t>(c)].Position - pb.Position);
            bone.ChildBoneVal.ChildUseId = false;
            bone.ChildBoneVal.Offset = Vector3();
        }
    }

    // A bone holds only one IkInfo. Its first entry goes into the bone itself, and each further
    // one into a hidden copy parented to it: three entries give the bone plus two copies named
    // "[IK]" and its name.
    std::vector<Bone> copies;
    for (int j = 0; j < boneNum; ++j) {
        const auto& entries = iksOfBone[static_cast<std::size_t>(j)];
        if (entries.empty()) {
            bones[static_cast<std::size_t>(j)].IkInfoVal = IkInfo{};
            continue;
        }
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const PmdRawIk& ik = *entries[k];
            IkInfo info;
            info.IkTargetIndex = ik.Preamble.IkTargetBoneIndex;
            info.CcdIterateLimit = ik.Preamble.CcdIterateLimit;
            info.CcdAngleLimit = ik.Preamble.CcdAngleLimit;
            info.IkLinks.resize(ik.Chain.size());
            for (std::size_t l = 0; l < ik.Chain.size(); ++l) {
                IkLink& link = info.IkLinks[l];
                link.LinkIndex = ik.Chain[l];
                const std::string& name = pmdBones[static_cast<std::size_t>(ik.Chain[l])].Name;
                // Knees are recognised by name alone. The limits are radians, about -180 to -0.5
                // degrees around X, with Y and Z held at 0, so the knee bends one way and never
                // gets quite straight.
                if (name == kLeftKneeName || name == kRightKneeName) {
                    link.HasLimit = true;
                    link.LoLimit = Vector3(-3.1415927f, 0, 0);
                    link.HiLimit = Vector3(-0.008726646f, 0, 0);
                }
            }
            if (k == 0) {
                bones[static_cast<std::size_t>(j)].IkInfoVal = std::move(info);
            } else {
                // Taken after entry 0 was stored in the bone, so the copied IK data has to be
                // replaced below.
                Bone copy = Bone::CopyOf(bones[static_cast<std::size_t>(j)]);
                copy.Name = "[IK]" + bones[static_cast<std::size_t>(j)].Name;
                copy.NameEn = "[IK]";
                copy.ParentIndex = j;
                copy.ChildBoneVal.ChildUseId = false;
                copy.ChildBoneVal.Offset = Vector3();
                copy.Visible = false;
                copy.HasIk = true;
                copy.IkInfoVal = std::move(info);
                copies.push_back(std::move(copy));
            }
        }
    }

    // Each bone's level becomes the largest on its way to the root; a walk stops where it meets a
    // bone it has seen, so a parent cycle in a damaged file ends it.
    std::vector<std::uint64_t> seen(static_cast<std::size_t>(boneNum), 0);
    // Each walk gets a fresh number, which marks the bones it has met without clearing the array.
    // The zeros in seen match no walk, as the first one uses 1.
    std::uint64_t stamp = 0;
    // Levels 2, 0 and 1 from root to grandchild all become 2. A walk covers the entire way up, so
    // one pass settles the levels and the next finds nothing to change and ends the loop.
    for (int pass = 0; pass < boneNum; ++pass) {
        bool changed = false;
        for (int i = 0; i < boneNum; ++i) {
            Bone& bone = bones[static_cast<std::size_t>(i)];
            int level = bone.TransformLevel;
            ++stamp;
            seen[static_cast<std::size_t>(i)] = stamp;
            int p = bone.ParentIndex;
            for (int steps = 0; steps < boneNum && p >= 0 && p < boneNum; ++steps) {
                if (seen[static_cast<std::size_t>(p)] == stamp) break;
                seen[static_cast<std::size_t>(p)] = stamp;
                level = std::max(level, bones[static_cast<std::size_t>(p)].TransformLevel);
                p = bones[static_cast<std::size_t>(p)].ParentIndex;
            }
            if (level != bone.TransformLevel) {
                bone.TransformLevel = level;
                changed = true;
            }
        }
        if (!changed) break;
    }

    // The copies get the numbers from boneNum upwards, behind the bones of the file.
    bones.reserve(bones.size() + copies.size());
    for (Bone& copy : copies) bones.push_back(std::move(copy));
    model.Bones = std::move(bones);
}

PMDReader::PmdFacePreamble PMDReader::ReadPmdFacePreamble(BinaryReader& reader) {
    PmdFacePreamble p;
    p.Name = J(reader, 20);
    p.VertexNum = reader.ReadUInt32();
    p.FaceType = reader.ReadSByte();
    return p;
}

// The vertex numbers of the other faces are positions in the list of the base face, the one of
// type 0. If entry 3 of the base names vertex 812, an index of 3 elsewhere becomes 812. This needs
// a second loop, since the base is known for certain only after all faces are read.
void PMDReader::ReadFaces(BinaryReader& reader, RawMMDModel& model) {
    std::uint16_t count = CheckedCount(reader, reader.ReadUInt16(), 25);
    model.Morphs.resize(count);
    int base = -1;
    for (std::uint16_t i = 0; i < count; ++i) {
        Morph& morph = model.Morphs[i];
        PmdFacePreamble p = ReadPmdFacePreamble(reader);
        morph.Name = p.Name;
        morph.Category = static_cast<MorphCategory>(p.FaceType);
        morph.Type = MorphType::MorphTypeVertex;
        // An entry takes 16 bytes: a 4-byte index and a 12-byte offset.
        CheckedCount(reader, p.VertexNum, 16);
        std::vector<VertexMorphData> datas(p.VertexNum);
        Util::UncheckedReader fast(reader);
        for (auto& d : datas) {
            d.VertexIndex = fast.ReadInt32();
            d.Offset = MMDReaderUtil::ReadVector3(fast);
        }
        fast.Finish(reader);
        morph.MorphDatas = std::move(datas);
        // With several faces of type 0 the last one is the base.
        if (p.FaceType == 0) base = i;
    }
    // Without a base face the indexes stay as read.
    if (base < 0) return;
    std::vector<VertexMorphData>& baseDatas = model.Morphs[static_cast<std::size_t>(base)].Datas<VertexMorphData>();
    for (int i = 0; i < count; ++i) {
        // The base already holds real vertex numbers. Translating it would also spoil the list the
        // other faces are looked up in.
        if (i == base) continue;
        for (auto& d : model.Morphs[static_cast<std::size_t>(i)].Datas<VertexMorphData>())
            d.VertexIndex = At(baseDatas, d.VertexIndex).VertexIndex;
    }
}

// Nothing is kept from this section, but its two bytes per entry must be passed over to reach the
// next one.
void PMDReader::ReadFacdDisplayListNames(BinaryReader& reader) {
    std::uint8_t count = reader.ReadByte();
    reader.Skip(std::uint64_t{count} * 2);
}

void PMDReader::ReadBoneNameList(BinaryReader& reader, PmdReadContext& context) {
    std::uint8_t count = reader.ReadByte();
    // Kept because the English block repeats the list with the same number of 50-byte names but no
    // count of its own.
    context.BoneNameListNum = count;
    reader.Skip(std::uint64_t{count} * 50);
}

void PMDReader::ReadBoneDisp(BinaryReader& reader) {
    std::uint32_t count = reader.ReadUInt32();
    // Multiplied in 64 bits, as three times a large 32-bit count would wrap and leave the reader
    // in the wrong place.
    reader.Skip(std::uint64_t{count} * 3);
}

void PMDReader::ReadInfoEn(BinaryReader& reader, RawMMDModel& model, const PmdReadContext& context) {
    // Any flag other than 1 means that no English text follows, so only this byte is consumed.
    if (reader.ReadSByte() != 1) return;
    model.NameEn = J(reader, 20);
    model.DescriptionEn = J(reader, 256);
    // Runs over the bones of the file, not over all of Bones: the appended IK copies have no name
    // stored here.
    for (int i = 0; i < context.BoneNum; ++i) model.Bones[static_cast<std::size_t>(i)].NameEn = J(reader, 20);
    if (!model.Morphs.empty()) {
        // The file holds no English name for the first face, so it repeats its own name and the
        // reads start with the second.
        model.Morphs[0].NameEn = model.Morphs[0].Name;
        for (std::size_t i = 1; i < model.Morphs.size(); ++i) model.Morphs[i].NameEn = J(reader, 20);
    }
    reader.Skip(std::uint64_t(context.BoneNameListNum) * 50);
}

// The block has no count: it is ten names of 100 bytes each. The list is thus never empty, which
// is how Read knows that custom toons were present.
std::vector<std::shared_ptr<Material::MMDTexture>> PMDReader::ReadCustomTextures(BinaryReader& reader) {
    std::vector<std::shared_ptr<Material::MMDTexture>> toons(10);
    for (auto& t : toons) t = std::make_shared<Material::MMDTexture>(J(reader, 100));
    return toons;
}

void PMDReader::ReadRigidBodies(BinaryReader& reader, RawMMDModel& model, const PmdReadContext& context) {
    std::uint32_t count = CheckedCount(reader, reader.ReadUInt32(), 83);
    model.Rigidbodies.resize(count);
    for (MMDRigidBody& body : model.Rigidbodies) {
        body.Name = Trim(J(reader, 20));
        int bone = reader.ReadUInt16();
        body.CollisionGroup = reader.ReadSByte();
        body.CollisionMask = reader.ReadUInt16();
        body.Shape = static_cast<RigidBodyShape>(reader.ReadByte());
        body.Dimemsions = MMDReaderUtil::ReadRawCoordinateVector3(reader);
        Vector3 position = MMDReaderUtil::ReadVector3(reader);
        body.Rotation = MMDReaderUtil::ReadEulerDegrees(reader);
        body.Mass = reader.ReadSingle();
        body.TranslateDamp = reader.ReadSingle();
        body.RotateDamp = reader.ReadSingle();
        body.Restitution = reader.ReadSingle();
        body.Friction = reader.ReadSingle();
        body.Type = static_cast<RigidBodyType>(reader.ReadByte());
        // A number such as 65535 names no bone. The body is then attached to the centre bone, or
        // to bone 0 if there is none, and its type is changed. BoneNum is the limit so that a file
        // can't address the appended IK copies.
        if (bone >= context.BoneNum) {
            bone = context.CenterBoneIndex.value_or(0);
            body.Type = RigidBodyType::RigidTypePhysicsGhost;
        }
        body.AssociatedBoneIndex = bone;
        // The file gives the position relative to the bone: a bone at height 1.0 and an offset of
        // 0.2 give 1.2. In a model without bones, At throws.
        body.Position = position + At(model.Bones, bone).Position;
    }
}

void PMDReader::ReadConstraints(BinaryReader& reader, RawMMDModel& model) {
    // 124 bytes per joint: the name, two 4-byte body numbers and the eight vectors read below.
    std::uint32_t count = CheckedCount(reader, reader.ReadUInt32(), 20 + 8 + 8 * 12);
    model.Joints.resize(count);
    for (Joint& joint : model.Joints) {
        joint.Name = J(reader, 20);
        joint.AssociatedRigidBodyIndex[0] = reader.ReadInt32();
        joint.AssociatedRigidBodyIndex[1] = reader.ReadInt32();
        joint.Position = MMDReaderUtil::ReadVector3(reader);
        joint.Rotation = MMDReaderUtil::ReadEulerDegrees(reader);
        joint.PositionLowLimit = MMDReaderUtil::ReadVector3(reader);
        joint.PositionHiLimit = MMDReaderUtil::ReadVector3(reader);
        joint.RotationLowLimit = MMDReaderUtil::ReadVector3(reader);
        joint.RotationHiLimit = MMDReaderUtil::ReadVector3(reader);
        joint.SpringTranslate = MMDReaderUtil::ReadAmpVector3(reader, 0.08f);
        joint.SpringRotate = MMDReaderUtil::ReadAmpVector3(reader, 0.08f);
    }
}

}  // namespace Figura::Reader

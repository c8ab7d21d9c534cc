/*
 * Parses a PMX 2.0 stream into a RawMMDModel, section by section, in the one order the format
 * allows, since no section records where another starts. The header gives a PmxConfig with the
 * text encoding and index widths, and the later steps decode with it. Counts that size a container
 * are first checked against the bytes that remain, which also lets the vertex, triangle and morph
 * loops skip the check per value. Materials need the texture list, material morphs need the number
 * of parts, and the final vertex pass needs the bones. Bad input ends in an exception, not in a
 * partial model.
 */
#include "model/PMXReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "model/MMDFileParseException.h"
#include "model/MMDReaderUtil.h"
#include "model/MMDTextureUtil.h"
#include "model/ThreadBuffer.h"

namespace Figura::Reader {

using engine::BinaryReader;
using engine::Vector3;
using Util::MMDReaderUtil;
using namespace Model;

namespace {

// The bytes an index of this size takes; at least 1 for a size the reader will refuse.
std::uint64_t IndexBytes(int size) { return size == 1 || size == 2 || size == 4 ? static_cast<std::uint64_t>(size) : 1; }

// Dereferences c.Encoding, so the config must have come from ReadPmxConfig.
std::string Text(BinaryReader& reader, const PMXReader::PmxConfig& c) {
    return MMDReaderUtil::ReadSizedString(reader, *c.Encoding);
}

// The morph's offsets as an empty list of T with room for count records, built in place.
template <class T>
std::vector<T>& Fill(Morph& morph, int count) {
    // Replaces whatever MorphDatas held. The count must have been checked by the caller, because a
    // negative one would turn into a huge size in the cast below.
    auto& datas = morph.MorphDatas.emplace<std::vector<T>>();
    datas.reserve(static_cast<std::size_t>(count));
    return datas;
}

// Bounds a count before anything is allocated for it. minItemBytes has to be the smallest size a
// record can have: too large a value would refuse valid files, too small a one only weakens the
// check.
int CheckedCount(BinaryReader& reader, std::uint64_t minItemBytes) {
    int count = reader.ReadInt32();
    MMDReaderUtil::CheckCount(reader, count, minItemBytes);
    return count;
}

}  // namespace

// The model stays local until the end, so an exception in any step leaves the caller with nothing
// half-built.
std::shared_ptr<RawMMDModel> PMXReader::Read(BinaryReader& reader, const ModelReadConfig& config) {
    PmxMeta meta = ReadMeta(reader);
    // The version test is negated so that NaN fails too: a comparison with NaN is false, and the !
    // turns that into a refusal. Version 2.1 differs by 0.1 and is refused as well. The magic
    // includes its trailing space.
    if (meta.Magic != "PMX " || meta.FileFlagSize != 8 || !(std::fabs(meta.Version - 2.0f) <= 0.0001))
        throw MMDFileParseException("File is not a PMX 2.0 file");
    auto model = std::make_shared<RawMMDModel>();
    PmxConfig pmxConfig = ReadPmxConfig(reader, *model);
    ReadModelNameAndDescription(reader, *model, pmxConfig);
    std::vector<std::size_t> sdefVertices;
    ReadVertices(reader, *model, pmxConfig, sdefVertices);
    ReadTriangles(reader, *model, pmxConfig);
    TextureList textures = ReadTextureList(reader, pmxConfig);
    ReadParts(reader, config, *model, pmxConfig, textures);
    ReadBones(reader, *model, pmxConfig);
    ReadMorphs(reader, *model, pmxConfig);
    ReadEntries(reader, pmxConfig);
    ReadRigidBodies(reader, *model, pmxConfig);
    ReadJoints(reader, *model, pmxConfig);
    // Has to follow ReadBones, because the spherical-deform vertices listed in sdefVertices could
    // not be finished while they were being read.
    model->NormalizeVertices(sdefVertices);
    return model;
}

PMXReader::PmxMeta PMXReader::ReadMeta(BinaryReader& reader) {
    // Four bytes of magic, four of version and one of flag size make 9. Testing first reports a
    // shorter file as a parse error.
    if (reader.Remaining() < 9) throw MMDFileParseException("Could not read pmx meta data.");
    PmxMeta meta;
    meta.Magic = MMDReaderUtil::ReadStringFixedLength(reader, 4, engine::TextEncoding::UTF8());
    meta.Version = reader.ReadSingle();
    meta.FileFlagSize = reader.ReadByte();
    return meta;
}

// Consumes exactly the eight bytes that Read demanded through FileFlagSize. The index sizes are
// stored as found; a wrong one is refused where an index of that size is needed, so a file without
// such indices can still load.
PMXReader::PmxConfig PMXReader::ReadPmxConfig(BinaryReader& reader, RawMMDModel& model) {
    PmxConfig c;
    c.Utf8Encoding = reader.ReadByte() != 0;
    // The config only points at the encoding and does not own it.
    c.Encoding = c.Utf8Encoding ? &engine::TextEncoding::UTF8() : &engine::TextEncoding::Unicode();
    c.ExtraUvNumber = reader.ReadSByte();
    c.VertexIndexSize = reader.ReadSByte();
    c.TextureIndexSize = reader.ReadSByte();
    c.MaterialIndexSize = reader.ReadSByte();
    c.BoneIndexSize = reader.ReadSByte();
    c.MorphIndexSize = reader.ReadSByte();
    c.RigidBodyIndexSize = reader.ReadSByte();
    model.ExtraUvNumber = c.ExtraUvNumber;
    return c;
}

void PMXReader::ReadModelNameAndDescription(BinaryReader& reader, RawMMDModel& model, const PmxConfig& c) {
    model.Name = Text(reader, c);
    model.NameEn = Text(reader, c);
    model.Description = Text(reader, c);
    model.DescriptionEn = Text(reader, c);
}

namespace {

// A bone index of the size BoneSize, or of c.BoneIndexSize when BoneSize is 0.
template <int BoneSize, class Reader>
int BoneIndex(Reader& reader, int size) {
    if constexpr (BoneSize == 0) {
        return MMDReaderUtil::ReadIndex(reader, size);
    } else {
        return MMDReaderUtil::ReadIndex(reader, BoneSize);
    }
}

// One vertex record, appended to vertices in place with its two-bone weight simplified as
// RawMMDModel::Normalize does; the index of a spherical-deform vertex goes to sdefs, for the pass
// that needs the bones. Reader is the checked BinaryReader or an UncheckedReader over bytes that
// hold the largest record. BoneSize is the bone index size when known at compile time, else 0.
template <int BoneSize = 0, class Reader>
void AppendVertex(Reader& reader, const PMXReader::PmxConfig& c, std::vector<Vertex>& vertices,
                  std::vector<std::size_t>& sdefs) {
    const Vector3 coordinate = MMDReaderUtil::ReadVector3(reader);
    const Vector3 normal = MMDReaderUtil::ReadVector3(reader);
    const engine::Vector2 uv = MMDReaderUtil::ReadVector2(reader);
    // Stays empty, without an allocation, for a vertex that has no extra sets.
    std::vector<engine::Vector4> extraUvs;
    if (c.ExtraUvNumber > 0) {
        extraUvs.reserve(static_cast<std::size_t>(c.ExtraUvNumber));
        for (int i = 0; i < c.ExtraUvNumber; ++i) extraUvs.push_back(MMDReaderUtil::ReadVector4(reader));
    }
    const std::uint8_t type = reader.ReadByte();
    const int bs = c.BoneIndexSize;
    SkinningOperator op;
    switch (type) {
        case 0:
            op = {SkinningType::SkinningBdef1, Bdef1{BoneIndex<BoneSize>(reader, bs)}};
            break;
        case 1: {
            // The two indices are read into named locals because the order in which call arguments
            // are evaluated is unspecified. Written as arguments of NormalizedBdef2, the reads
            // could swap the bones or take the weight first.
            const int b0 = BoneIndex<BoneSize>(reader, bs);
            const int b1 = BoneIndex<BoneSize>(reader, bs);
            op = NormalizedBdef2(b0, b1, reader.ReadSingle());
            break;
        }
        case 2: {
            Bdef4 p;
            for (int& id : p.BoneId) id = BoneIndex<BoneSize>(reader, bs);
            // The weights follow as one block after all four indices, not paired with them.
            reader.ReadSingles(p.BoneWeight.data(), 4);
            op = {SkinningType::SkinningBdef4, p};
            break;
        }
        case 3: {
            Sdef p;
            p.BoneId[0] = BoneIndex<BoneSize>(reader, bs);
            p.BoneId[1] = BoneIndex<BoneSize>(reader, bs);
            p.BoneWeight = reader.ReadSingle();
            p.C = MMDReaderUtil::ReadVector3(reader);
            p.R0 = MMDReaderUtil::ReadVector3(reader);
            p.R1 = MMDReaderUtil::ReadVector3(reader);
            op = {SkinningType::SkinningSdef, p};
            // The vertex is appended only at the end of this function, so the present size is the
            // index it will get: with 10 vertices stored, this one is number 10. Moving the line
            // below AppendRecord would make it off by one.
            sdefs.push_back(vertices.size());
            break;
        }
        default:
            // The record's length depends on its type, so after an unknown type the start of the
            // next vertex could not be found.
            throw MMDFileParseException("invalid skinning type: " + std::to_string(type));
    }
    const float edgeScale = reader.ReadSingle();
    Util::AppendRecord(vertices, coordinate, normal, uv, std::move(extraUvs), op, edgeScale);
}

}  // namespace

void PMXReader::ReadVertices(BinaryReader& reader, RawMMDModel& model, const PmxConfig& c,
                             std::vector<std::size_t>& sdefs) {
    // position, normal, uv, extra uvs, deform type, one index at least, edge scale
    const std::uint64_t uvBytes = 16 * static_cast<std::uint64_t>(c.ExtraUvNumber > 0 ? c.ExtraUvNumber : 0);
    // With no extra sets this is 38 bytes, so a count of 1000 needs at least 38000 bytes left.
    // Each extra set adds 16.
    std::uint64_t minBytes = 12 + 12 + 8 + uvBytes + 1 + 1 + 4;
    int count = CheckedCount(reader, minBytes);
    // The largest record: four indices and weights, or two indices, a weight and three vectors.
    const std::uint64_t bs = IndexBytes(c.BoneIndexSize);
    // For two-byte indices and no extra sets the larger case is 2 * 2 + 4 + 36 = 44, against 4 * 2
    // + 16 = 24, so a record takes at most 81 bytes. This must stay an upper bound: a deform type
    // with a longer record has to be added here, or the unchecked reader could run past the data.
    const std::uint64_t maxBytes = 12 + 12 + 8 + uvBytes + 1 + std::max(4 * bs + 16, 2 * bs + 4 + 36) + 4;
    std::vector<Vertex>& vertices = model.Vertices;
    vertices.reserve(static_cast<std::size_t>(count));
    // Needs the reserved block, so it comes after reserve, and uses capacity because the size is
    // still 0. No more than count vertices are appended, so the block does not move afterwards.
    Util::AdviseLargePages(vertices.data(), vertices.capacity() * sizeof(Vertex));
    std::size_t left = static_cast<std::size_t>(count);
    // Records are usually shorter than maxBytes, so each round frees room for another. With 26
    // vertices of 38 bytes, 1000 bytes left and maxBytes 79, the first round takes 1000 / 79 = 12
    // and leaves 544 bytes, the next takes 6, then 4, 2 and 1. With 50 bytes left fit is 0, and
    // the last vertex goes through the checked reader.
    while (left > 0) {
        // As many vertices as surely fit in the bytes that remain are read without checks; the
        // last few before the end of the file, if any, through the checked reader.
        std::size_t fit = std::min<std::uint64_t>(left, reader.Remaining() / maxBytes);
        if (fit == 0) {
            AppendVertex(reader, c, vertices, sdefs);
            --left;
            continue;
        }
        Util::UncheckedReader fast(reader);
        auto run = [&]<int BoneSize>() {
            for (std::size_t i = 0; i < fit; ++i) AppendVertex<BoneSize>(fast, c, vertices, sdefs);
        };
        // The width is chosen once per run, not once per index, by picking an instance of the loop
        // with that constant. Another width takes the general instance, where ReadIndex sees the
        // actual value.
        switch (c.BoneIndexSize) {
            case 1: run.template operator()<1>(); break;
            case 2: run.template operator()<2>(); break;
            case 4: run.template operator()<4>(); break;
            default: run.template operator()<0>(); break;
        }
        // Brings reader up to where fast stopped. The next round's Remaining() and the sections
        // after this one depend on it.
        fast.Finish(reader);
        left -= fit;
    }
}

void PMXReader::ReadTriangles(BinaryReader& reader, RawMMDModel& model, const PmxConfig& c) {
    int count = reader.ReadInt32();
    // The count is of indices, three to a triangle. -3 passes this test as well, so CheckCount
    // must still see the count before it is cast to an unsigned size.
    if (count % 3 != 0)
        throw MMDFileParseException("triangle index count " + std::to_string(count) + " is not multiple of 3");
    // IndexBytes answers 1 for an unsupported size, so a mismatch reveals one: 3 gives 1 and is
    // refused, 2 gives 2 and passes. A model without triangles is not held to this.
    if (count > 0 && IndexBytes(c.VertexIndexSize) != static_cast<std::uint64_t>(c.VertexIndexSize))
        throw MMDFileParseException("invalid index size: " + std::to_string(c.VertexIndexSize));
    MMDReaderUtil::CheckCount(reader, count, IndexBytes(c.VertexIndexSize));
    if (count == 0) return;
    // The size and the count are checked above, so the loops read without checking again.
    auto bytes = reader.ReadBytes(static_cast<std::uint64_t>(count) * IndexBytes(c.VertexIndexSize));
    const std::uint8_t* p = bytes.data();
    std::vector<int>& indexes = model.TriangleIndexes;
    indexes.reserve(static_cast<std::size_t>(count));
    Util::AdviseLargePages(indexes.data(), indexes.capacity() * sizeof(int));
    switch (c.VertexIndexSize) {
        case 1:
            // The source bytes are unsigned, so 255 becomes index 255 and not -1.
            indexes.assign(p, p + count);
            break;
        case 2:
            Util::AppendUInt16(p, static_cast<std::size_t>(count), indexes);
            break;
        case 4: {
            // Elements are written through a pointer below, so they must exist; reserve alone
            // would not do.
            indexes.resize(static_cast<std::size_t>(count));
            int* out = indexes.data();
            // The file is little-endian, so on a host of the same order the block can be copied
            // whole, and the break leaves the switch. The loop below serves other hosts.
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(out, p, 4 * static_cast<std::size_t>(count));
                break;
            }
            // Builds each value from its bytes whatever the host's order: 01 02 00 00 gives 1 | (2
            // << 8) = 513.
            for (int i = 0; i < count; ++i) {
                const std::uint8_t* q = p + 4 * i;
                out[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(q[0]) | (static_cast<std::uint32_t>(q[1]) << 8) |
                                                   (static_cast<std::uint32_t>(q[2]) << 16) |
                                                   (static_cast<std::uint32_t>(q[3]) << 24));
            }
            break;
        }
        default:
            throw MMDFileParseException("invalid index size: " + std::to_string(c.VertexIndexSize));
    }
}

PMXReader::TextureList PMXReader::ReadTextureList(BinaryReader& reader, const PmxConfig& c) {
    // An entry is at least its four-byte text length, as a name may be empty.
    int count = CheckedCount(reader, 4);
    TextureList textures(static_cast<std::size_t>(count));
    // One object per entry: materials that name the same index share it instead of each getting a
    // copy.
    for (auto& t : textures) t = std::make_shared<Material::MMDTexture>(Text(reader, c));
    return textures;
}

void PMXReader::ReadParts(BinaryReader& reader, const ModelReadConfig& config, RawMMDModel& model, const PmxConfig& c,
                          const TextureList& textures) {
    // texts, colours, flags, two texture indices, modes, toon, memo, face count
    int count = CheckedCount(reader, 4 + 4 + 16 + 12 + 4 + 12 + 1 + 16 + 4 + 1 + 1 + 1 + 1 + 1 + 4 + 4);
    model.Parts.resize(static_cast<std::size_t>(count));
    std::int64_t baseShift = 0;
    for (int i = 0; i < count; ++i) {
        Part& part = model.Parts[static_cast<std::size_t>(i)];
        part.Material = ReadMaterial(reader, config, *c.Encoding, c.TextureIndexSize, textures);
        int num = reader.ReadInt32();
        if (num % 3 != 0)
            throw MMDFileParseException("part" + std::to_string(i) + " triangle index count " + std::to_string(num) +
                                        " is not multiple of 3");
        part.TriangleIndexNum = num;
        // A part stores where its run starts in the model's triangle indices, which is the sum of
        // the runs before it. Parts of 300, 150 and 60 indices get the shifts 0, 300 and 450.
        part.BaseShift = static_cast<int>(baseShift);
        baseShift += num;
    }
}

Material::MMDMaterial PMXReader::ReadMaterial(BinaryReader& reader, const ModelReadConfig& config,
                                              const engine::TextEncoding& encoding, int textureIndexSize,
                                              const TextureList& textures) {
    // An index outside the list, such as -1, means no texture and gives null; it is not an error.
    auto texture = [&](int index) -> std::shared_ptr<Material::MMDTexture> {
        if (index >= 0 && static_cast<std::size_t>(index) < textures.size()) return textures[static_cast<std::size_t>(index)];
        return nullptr;
    };
    Material::MMDMaterial m;
    m.Name = MMDReaderUtil::ReadSizedString(reader, encoding);
    m.NameEn = MMDReaderUtil::ReadSizedString(reader, encoding);
    // The flag asks for alpha: true takes four floats and false three, matching the 16 and 12
    // bytes counted in ReadParts.
    m.DiffuseColor = MMDReaderUtil::ReadColor(reader, true);
    m.SpecularColor = MMDReaderUtil::ReadColor(reader, false);
    m.Shiness = reader.ReadSingle();
    m.AmbientColor = MMDReaderUtil::ReadColor(reader, false);
    std::uint8_t flags = reader.ReadByte();
    m.DrawDoubleFace = (flags & PmxMaterialDrawDoubleFace) != 0;
    m.DrawGroundShadow = (flags & PmxMaterialDrawGroundShadow) != 0;
    m.CastSelfShadow = (flags & PmxMaterialCastSelfShadow) != 0;
    m.DrawSelfShadow = (flags & PmxMaterialDrawSelfShadow) != 0;
    m.DrawEdge = (flags & PmxMaterialDrawEdge) != 0;
    m.EdgeColor = MMDReaderUtil::ReadColor(reader, true);
    m.EdgeSize = reader.ReadSingle();
    m.Texture = texture(MMDReaderUtil::ReadIndex(reader, textureIndexSize));
    m.SubTexture = texture(MMDReaderUtil::ReadIndex(reader, textureIndexSize));
    m.SubTextureType = static_cast<Material::SubTextureTypeEnum>(reader.ReadByte());
    std::uint8_t sharedToon = reader.ReadByte();
    // This byte decides the width of the next field: one byte for a shared toon, or a texture
    // index of the file's own size. Reading the wrong one would shift the rest of the material.
    if (sharedToon != 0) {
        m.Toon = Util::MMDTextureUtil::GetGlobalToon(reader.ReadByte(), config.GlobalToonPath);
    } else {
        m.Toon = texture(MMDReaderUtil::ReadIndex(reader, textureIndexSize));
    }
    m.MetaInfo = MMDReaderUtil::ReadSizedString(reader, encoding);
    return m;
}

void PMXReader::ReadBones(BinaryReader& reader, RawMMDModel& model, const PmxConfig& c) {
    const int bs = c.BoneIndexSize;
    // texts, position, parent, level, flags, tail
    int count = CheckedCount(reader, 4 + 4 + 12 + IndexBytes(bs) + 4 + 2 + 1);
    model.Bones.resize(static_cast<std::size_t>(count));
    for (Bone& bone : model.Bones) {
        bone.Name = Text(reader, c);
        bone.NameEn = Text(reader, c);
        bone.Position = MMDReaderUtil::ReadVector3(reader);
        int parent = MMDReaderUtil::ReadIndex(reader, bs);
        // Compared with the full count and not with the bones read so far, because a parent may
        // come later in the file. Among 50 bones, 49 is kept, while 50 and anything negative
        // become -1, a root.
        bone.ParentIndex = parent >= 0 && parent < count ? parent : -1;
        bone.TransformLevel = reader.ReadInt32();
        std::uint16_t flags = reader.ReadUInt16();
        bone.ChildBoneVal.ChildUseId = (flags & PmxBoneChildUseId) != 0;
        bone.Rotatable = (flags & PmxBoneRotatable) != 0;
        bone.Movable = (flags & PmxBoneMovable) != 0;
        bone.Visible = (flags & PmxBoneVisible) != 0;
        bone.Controllable = (flags & PmxBoneControllable) != 0;
        bone.HasIk = (flags & PmxBoneHasIk) != 0;
        bone.AppendRotate = (flags & PmxBoneAcquireRotate) != 0;
        bone.AppendTranslate = (flags & PmxBoneAcquireTranslate) != 0;
        bone.RotAxisFixed = (flags & PmxBoneRotAxisFixed) != 0;
        bone.UseLocalAxis = (flags & PmxBoneUseLocalAxis) != 0;
        bone.PostPhysics = (flags & PmxBonePostPhysics) != 0;
        bone.ReceiveTransform = (flags & PmxBoneReceiveTransform) != 0;

        // From here on the record's layout follows the flags. Each block must read exactly what
        // its flag announces, in this order, or the following bones are read from the wrong place.
        if (bone.ChildBoneVal.ChildUseId) {
            bone.ChildBoneVal.Index = MMDReaderUtil::ReadIndex(reader, bs);
        } else {
            bone.ChildBoneVal.Offset = MMDReaderUtil::ReadVector3(reader);
        }
        // Rotation and translation share one index and one ratio, which are present once even when
        // both flags are set.
        if (bone.AppendRotate || bone.AppendTranslate) {
            bone.AppendBoneVal.Index = MMDReaderUtil::ReadIndex(reader, bs);
            bone.AppendBoneVal.Ratio = reader.ReadSingle();
        }
        if (bone.RotAxisFixed) bone.RotAxis = MMDReaderUtil::ReadVector3(reader);
        if (bone.UseLocalAxis) {
            Vector3 x = MMDReaderUtil::ReadVector3(reader);
            Vector3 z = MMDReaderUtil::ReadVector3(reader);
            Vector3 y = Vector3::Cross(x, z);
            bone.LocalAxisVal.AxisX = Vector3::Normalize(x);
            bone.LocalAxisVal.AxisY = Vector3::Normalize(y);
            bone.LocalAxisVal.AxisZ = Vector3::Normalize(Vector3::Cross(x, y));
        }
        if (bone.ReceiveTransform) bone.ExportKey = reader.ReadInt32();
        if (bone.HasIk) bone.IkInfoVal = ReadBoneIk(reader, bs);
    }
}

IkInfo PMXReader::ReadBoneIk(BinaryReader& reader, int boneIndexSize) {
    IkInfo ik;
    ik.IkTargetIndex = MMDReaderUtil::ReadIndex(reader, boneIndexSize);
    ik.CcdIterateLimit = reader.ReadInt32();
    ik.CcdAngleLimit = reader.ReadSingle();
    // A link is at least an index and the limit flag; the 24 bytes of limits are optional and so
    // are not counted.
    int links = CheckedCount(reader, IndexBytes(boneIndexSize) + 1);
    ik.IkLinks.resize(static_cast<std::size_t>(links));
    for (IkLink& link : ik.IkLinks) {
        link.LinkIndex = MMDReaderUtil::ReadIndex(reader, boneIndexSize);
        link.HasLimit = reader.ReadByte() != 0;
        if (link.HasLimit) {
            link.LoLimit = MMDReaderUtil::ReadVector3(reader);
            link.HiLimit = MMDReaderUtil::ReadVector3(reader);
        }
    }
    return ik;
}

void PMXReader::ReadMorphs(BinaryReader& reader, RawMMDModel& model, const PmxConfig& c) {
    int count = CheckedCount(reader, 4 + 4 + 1 + 1 + 4);
    model.Morphs.resize(static_cast<std::size_t>(count));
    // Relies on ReadParts having run. With no parts yet, each material offset below would be taken
    // as global.
    const int materialCount = static_cast<int>(model.Parts.size());
    for (Morph& morph : model.Morphs) {
        morph.Name = Text(reader, c);
        morph.NameEn = Text(reader, c);
        morph.Category = static_cast<MorphCategory>(reader.ReadByte());
        std::uint8_t type = reader.ReadByte();
        // Must stay ahead of the switch, whose default takes whatever is left as UV offsets; a
        // type 9 would otherwise be read as 16-byte UV records.
        if (type > 8) throw MMDFileParseException("invalid morph type " + std::to_string(type));
        morph.Type = static_cast<MorphType>(type);
        // Read without a check here, since the record size depends on the type; each case below
        // checks n before it makes its unchecked reader or reserves anything.
        int n = reader.ReadInt32();
        // Each count is checked against the exact size of its records, so the records are then
        // read without a check per value.
        switch (morph.Type) {
            case MorphType::MorphTypeGroup: {
                MMDReaderUtil::CheckCount(reader, n, IndexBytes(c.MorphIndexSize) + 4);
                Util::UncheckedReader fast(reader);
                auto& datas = Fill<GroupMorphData>(morph, n);
                for (int i = 0; i < n; ++i) {
                    // Read into a local first: as an argument beside ReadSingle, it could be
                    // evaluated second and take the wrong bytes. The vertex, bone and UV cases do
                    // the same.
                    const int index = MMDReaderUtil::ReadIndex(fast, c.MorphIndexSize);
                    Util::AppendRecord(datas, index, fast.ReadSingle());
                }
                fast.Finish(reader);
                break;
            }
            case MorphType::MorphTypeVertex: {
                MMDReaderUtil::CheckCount(reader, n, IndexBytes(c.VertexIndexSize) + 12);
                Util::UncheckedReader fast(reader);
                auto& datas = Fill<VertexMorphData>(morph, n);
                for (int i = 0; i < n; ++i) {
                    // Vertex indices have a reader of their own because their one- and two-byte
                    // forms are unsigned in PMX, as ReadTriangles treats them too. ReadIndex
                    // serves the kinds where -1 can mean none.
                    const int index = MMDReaderUtil::ReadVertexIndex(fast, c.VertexIndexSize);
                    Util::AppendRecord(datas, index, MMDReaderUtil::ReadVector3(fast));
                }
                fast.Finish(reader);
                break;
            }
            case MorphType::MorphTypeBone: {
                MMDReaderUtil::CheckCount(reader, n, IndexBytes(c.BoneIndexSize) + 12 + 16);
                Util::UncheckedReader fast(reader);
                auto& datas = Fill<BoneMorphData>(morph, n);
                for (int i = 0; i < n; ++i) {
                    const int index = MMDReaderUtil::ReadIndex(fast, c.BoneIndexSize);
                    const Vector3 translation = MMDReaderUtil::ReadVector3(fast);
                    Util::AppendRecord(datas, index, translation, MMDReaderUtil::ReadQuaternion(fast));
                }
                fast.Finish(reader);
                break;
            }
            case MorphType::MorphTypeMaterial: {
                // 113 bytes after the index, so 114 per record with one-byte indices. A field
                // added to the loop below must be added to this sum, as nothing else bounds the
                // reads.
                MMDReaderUtil::CheckCount(reader, n, IndexBytes(c.MaterialIndexSize) + 1 + 16 + 12 + 4 + 12 + 16 + 4 + 48);
                Util::UncheckedReader fast(reader);
                auto& datas = Fill<MaterialMorphData>(morph, n);
                for (int i = 0; i < n; ++i) {
                    MaterialMorphData& d = datas.emplace_back();
                    int index = MMDReaderUtil::ReadIndex(fast, c.MaterialIndexSize);
                    // An index that names no part applies the offset to the whole model. With 5
                    // parts, 4 is kept, while -1 and 5 set Global. MaterialIndex is then just 0,
                    // which is also a real part, so Global has to be tested first.
                    if (index >= 0 && index < materialCount) {
                        d.MaterialIndex = index;
                        d.Global = false;
                    } else {
                        d.MaterialIndex = 0;
                        d.Global = true;
                    }
                    d.Method = static_cast<MaterialMorphMethod>(fast.ReadByte());
                    d.Diffuse = MMDReaderUtil::ReadColor(fast, true);
                    d.Specular = MMDReaderUtil::ReadColor(fast, false);
                    d.Shiness = fast.ReadSingle();
                    d.Ambient = MMDReaderUtil::ReadColor(fast, false);
                    d.EdgeColor = MMDReaderUtil::ReadColor(fast, true);
                    d.EdgeSize = fast.ReadSingle();
                    d.Texture = MMDReaderUtil::ReadVector4(fast);
                    d.SubTexture = MMDReaderUtil::ReadVector4(fast);
                    d.ToonTexture = MMDReaderUtil::ReadVector4(fast);
                }
                fast.Finish(reader);
                break;
            }
            default: {  // UV and the four extra UV sets
                MMDReaderUtil::CheckCount(reader, n, IndexBytes(c.VertexIndexSize) + 16);
                Util::UncheckedReader fast(reader);
                // The UV kinds share one record type, so only morph.Type tells later which set the
                // offsets belong to.
                auto& datas = Fill<UvMorphData>(morph, n);
                for (int i = 0; i < n; ++i) {
                    const int index = MMDReaderUtil::ReadVertexIndex(fast, c.VertexIndexSize);
                    Util::AppendRecord(datas, index, MMDReaderUtil::ReadVector4(fast));
                }
                fast.Finish(reader);
                break;
            }
        }
    }
}

void PMXReader::ReadEntries(BinaryReader& reader, const PmxConfig& c) {
    // Display frames are read past and dropped; nothing is allocated for them.
    int count = reader.ReadInt32();
    for (int i = 0; i < count; ++i) {
        // The results are dropped, but the calls are needed to reach the rigid bodies that follow.
        Text(reader, c);
        Text(reader, c);
        reader.ReadByte();
        int elements = reader.ReadInt32();
        for (int j = 0; j < elements; ++j) {
            std::uint8_t kind = reader.ReadByte();
            // Morph and bone indices may differ in width, so the kind must be respected even
            // though the value is discarded.
            MMDReaderUtil::ReadIndex(reader, kind == 1 ? c.MorphIndexSize : c.BoneIndexSize);
        }
    }
}

void PMXReader::ReadRigidBodies(BinaryReader& reader, RawMMDModel& model, const PmxConfig& c) {
    // 36 stands for the three vectors and 20 for the five floats, so a body with a one-byte bone
    // index takes at least 70 bytes.
    int count = CheckedCount(reader, 4 + 4 + IndexBytes(c.BoneIndexSize) + 1 + 2 + 1 + 36 + 20 + 1);
    model.Rigidbodies.resize(static_cast<std::size_t>(count));
    for (MMDRigidBody& body : model.Rigidbodies) {
        body.Name = Text(reader, c);
        body.NameEn = Text(reader, c);
        // Stored as read, without the range check that bone parents get, so a user must check it
        // before indexing Bones.
        body.AssociatedBoneIndex = MMDReaderUtil::ReadIndex(reader, c.BoneIndexSize);
        body.CollisionGroup = reader.ReadByte();
        body.CollisionMask = reader.ReadUInt16();
        body.Shape = static_cast<RigidBodyShape>(reader.ReadByte());
        // These are extents and not a place in space, so they are read by another function than
        // the position below.
        body.Dimemsions = MMDReaderUtil::ReadRawCoordinateVector3(reader);
        body.Position = MMDReaderUtil::ReadVector3(reader);
        body.Rotation = MMDReaderUtil::ReadEulerDegrees(reader);
        body.Mass = reader.ReadSingle();
        body.TranslateDamp = reader.ReadSingle();
        body.RotateDamp = reader.ReadSingle();
        body.Restitution = reader.ReadSingle();
        body.Friction = reader.ReadSingle();
        body.Type = static_cast<RigidBodyType>(reader.ReadByte());
    }
}

void PMXReader::ReadJoints(BinaryReader& reader, RawMMDModel& model, const PmxConfig& c) {
    // The eight vectors of 12 bytes run from Position to SpringRotate. With one-byte indices a
    // joint takes at least 4 + 4 + 1 + 2 + 96 = 107 bytes.
    int count = CheckedCount(reader, 4 + 4 + 1 + 2 * IndexBytes(c.RigidBodyIndexSize) + 8 * 12);
    model.Joints.resize(static_cast<std::size_t>(count));
    for (Joint& joint : model.Joints) {
        joint.Name = Text(reader, c);
        joint.NameEn = Text(reader, c);
        // One joint of another type refuses the whole file, not just that joint.
        if (reader.ReadByte() != 0) throw MMDFileParseException("Only 6DOF spring joints are supported.");
        joint.AssociatedRigidBodyIndex[0] = MMDReaderUtil::ReadIndex(reader, c.RigidBodyIndexSize);
        joint.AssociatedRigidBodyIndex[1] = MMDReaderUtil::ReadIndex(reader, c.RigidBodyIndexSize);
        joint.Position = MMDReaderUtil::ReadVector3(reader);
        joint.Rotation = MMDReaderUtil::ReadEulerDegrees(reader);
        joint.PositionLowLimit = MMDReaderUtil::ReadVector3(reader);
        joint.PositionHiLimit = MMDReaderUtil::ReadVector3(reader);
        joint.RotationLowLimit = MMDReaderUtil::ReadVector3(reader);
        joint.RotationHiLimit = MMDReaderUtil::ReadVector3(reader);
        joint.SpringTranslate = MMDReaderUtil::ReadAmpVector3(reader, JointSplingAmp);
        joint.SpringRotate = MMDReaderUtil::ReadAmpVector3(reader, JointDampAmp);
    }
}

}  // namespace Figura::Reader

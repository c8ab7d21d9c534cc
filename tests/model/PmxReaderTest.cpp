// The PMX reader on files built by the test writer, one case per format rule.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "PmxWriter.h"
#include "engine/BinaryReader.h"
#include "model/MMDFileParseException.h"
#include "model/ModelReader.h"
#include "model/PMXReader.h"

using namespace Figura::Model;
using namespace Figura::Reader;
using testsupport::F4;
using testsupport::PmxWriter;

namespace {

// Builds the file in memory and parses it with a fresh reader and default config. The bytes sit in
// a named local, so they outlive the BinaryReader working over them. Exceptions pass straight
// through, which lets callers use this inside EXPECT_THROW or ParseError.
std::shared_ptr<RawMMDModel> Read(const PmxWriter& w) {
    auto bytes = w.Build();
    engine::BinaryReader reader(bytes);
    return PMXReader().Read(reader, ModelReadConfig{});
}

// Turns a refused parse into its message, so a test can compare exact text. Only
// MMDFileParseException is caught: an EndOfStreamException or std::out_of_range escapes and fails
// the calling test. A file that parses gives "(no error)", which shows up as a readable mismatch.
std::string ParseError(const PmxWriter& w) {
    try {
        Read(w);
    } catch (const MMDFileParseException& e) {
        return e.what();
    }
    return "(no error)";
}

// One bone, one triangle over three vertices, one material: enough to hang indices on.
PmxWriter Base() {
    PmxWriter w;
    w.vertices.resize(3);
    w.faces = {0, 1, 2};
    w.bones.resize(1);
    w.bones[0].name = "センター";
    w.materials.resize(1);
    // faceCount counts indices, not triangles, so 3 covers the one triangle in faces.
    w.materials[0].faceCount = 3;
    return w;
}

// Compares each component within a few float steps. Negative zero equals zero here, so a negated 0
// component still matches a plain 0. Failures are reported at these lines, not at the caller's.
void ExpectVec(const engine::Vector3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

}  // namespace

TEST(PmxReader, HeaderChecks) {
    struct Case {
        const char* what;
        // A std::string, not a C string, so that a magic holding a NUL byte keeps its full four
        // characters.
        std::string magic;
        float version;
        std::uint8_t globals;
        const char* error;  // nullptr: accepted
    };
    // The tolerance around 2.0 admits 2.00005 and refuses 2.1. The NaN row matters because every
    // ordered comparison with NaN is false: a check written as "difference greater than tolerance,
    // then refuse" would let it in.
    const Case cases[] = {
        {"2.0", "PMX ", 2.0f, 8, nullptr},
        {"within tolerance", "PMX ", 2.00005f, 8, nullptr},
        {"2.1", "PMX ", 2.1f, 8, "File is not a PMX 2.0 file"},
        {"1.0", "PMX ", 1.0f, 8, "File is not a PMX 2.0 file"},
        {"NaN version", "PMX ", std::numeric_limits<float>::quiet_NaN(), 8, "File is not a PMX 2.0 file"},
        {"magic cut by NUL", std::string("PMX\0", 4), 2.0f, 8, "File is not a PMX 2.0 file"},
        {"other magic", "Pmx ", 2.0f, 8, "File is not a PMX 2.0 file"},
        {"globals count", "PMX ", 2.0f, 7, "File is not a PMX 2.0 file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PmxWriter w = Base();
        w.magic = c.magic;
        w.version = c.version;
        w.globalsCount = c.globals;
        // Refused rows compare the message. Accepted rows read the whole file and count Base's
        // three vertices, so passing the header check alone is not enough.
        if (c.error)
            EXPECT_EQ(ParseError(w), c.error);
        else
            EXPECT_EQ(Read(w)->Vertices.size(), 3u);
    }
    // Fewer than the 9 bytes of magic, version and globals count.
    std::vector<std::uint8_t> shortFile = Base().Build();
    // Eight bytes are magic and version without the globals count, one short of what the meta
    // check wants. That gives a message of its own, not a plain end of stream.
    shortFile.resize(8);
    engine::BinaryReader reader(shortFile);
    try {
        PMXReader().Read(reader, ModelReadConfig{});
        FAIL();
    } catch (const MMDFileParseException& e) {
        EXPECT_STREQ(e.what(), "Could not read pmx meta data.");
    }
    // Nine bytes pass the meta check and then run out.
    std::vector<std::uint8_t> nineBytes = Base().Build();
    // The header needs 17 bytes: 4 magic, 4 version, 1 count and 8 globals. Cutting after the
    // count passes the length check, and the first read of a global then hits the end.
    nineBytes.resize(9);
    engine::BinaryReader nine(nineBytes);
    EXPECT_THROW(PMXReader().Read(nine, ModelReadConfig{}), engine::EndOfStreamException);
}

TEST(PmxReader, TextEncodings) {
    // All three encoding bytes must give the same UTF-8 strings in the model, so code after the
    // reader need not know how the file stored its text.
    for (std::uint8_t encoding : {0, 1, 2}) {
        // The cast makes the trace print a number; a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(int(encoding));
        PmxWriter w = Base();
        w.encoding = encoding;
        w.name = "初音ミク";
        // The explicit length of 5 keeps the NUL and what follows it in the file. Without it the
        // literal would end at "ab" and the cut would go untested.
        w.comment = std::string("ab\0cd", 5);  // cut at the first NUL
        w.bones[0].nameEn = "center";
        auto m = Read(w);
        EXPECT_EQ(m->Name, "初音ミク");
        EXPECT_EQ(m->Description, "ab");
        EXPECT_EQ(m->Bones[0].Name, "センター");
        EXPECT_EQ(m->Bones[0].NameEn, "center");
    }
    PmxWriter w = Base();
    w.encoding = 1;
    // Two invalid bytes must give two replacement characters, not one for the pair and not an
    // exception.
    w.name = "\xFF\xFE";  // not UTF-8: each byte becomes U+FFFD
    EXPECT_EQ(Read(w)->Name, "\uFFFD\uFFFD");
}

TEST(PmxReader, NegativeTextLengthIsRefused) {
    auto bytes = Base().Build();
    // The model name's length field follows the 17 header bytes.
    bytes[17] = bytes[18] = bytes[19] = bytes[20] = 0xFF;
    // Four 0xFF bytes are -1 as a signed 32-bit length. It has to be refused before it is used as
    // a size, since as an unsigned value it would ask for about 4 GB.
    engine::BinaryReader reader(bytes);
    try {
        PMXReader().Read(reader, ModelReadConfig{});
        FAIL();
    } catch (const MMDFileParseException& e) {
        EXPECT_STREQ(e.what(), "pmx string length is negative");
    }
}

// Every kind of index at every size, with the values that tell the sizes apart.
TEST(PmxReader, EveryIndexSize) {
    for (std::int8_t size : {1, 2, 4}) {
        SCOPED_TRACE(int(size));
        PmxWriter w;
        // The six sizes are separate header fields. Setting them together makes each kind of index
        // go through the same width in one pass.
        w.vertexIndexSize = w.textureIndexSize = w.materialIndexSize = w.boneIndexSize = w.morphIndexSize =
            w.rigidBodyIndexSize = size;
        // At size 2 the bytes FF FF read back as 65535, because two-byte indices are unsigned; at
        // sizes 1 and 4 the all-ones pattern reads as -1.
        const std::int64_t none = size == 2 ? 0xFFFF : -1;  // the file's "unset" index
        // At sizes 1 and 2 the top bit is set, so a signed read would show: 0xC8 is 200 unsigned
        // but -56 signed, and 0xC8C8 is 51400 against -14136. At size 4 the four bytes differ, so
        // a wrong byte order would show.
        const std::int64_t big = size == 1 ? 0xC8 : size == 2 ? 0xC8C8 : 0x01020304;
        w.vertices.resize(1);
        w.vertices[0].bones[0] = 0;
        // Only one vertex exists, so these indices lie far outside it. The reader returns them as
        // read, with no range check on triangle indices.
        w.faces = {big, big, 0};
        w.textures = {"a.png"};
        w.materials.resize(1);
        w.materials[0].texture = 0;
        w.materials[0].sphere = none;
        w.materials[0].faceCount = 3;
        w.bones.resize(2);
        w.bones[0].parent = none;
        w.bones[1].parent = 0;
        // These flags bring in the tail bone index, the inheritance bone and the IK block, so each
        // place where a bone index can appear is read at this width.
        w.bones[1].flags = 0x0001 | 0x0100 | 0x0020;
        w.bones[1].tailBone = none;
        w.bones[1].inheritBone = 0;
        w.bones[1].ikTarget = 0;
        w.bones[1].ikLinks = {{0, false, {}, {}}};
        PmxWriter::Morph group{"g", "", 4, 0, {{none, 0, {0.5f}}}};
        PmxWriter::Morph vertex{"v", "", 4, 1, {{big, 0, {1, 2, 3}}}};
        PmxWriter::Morph material{"m", "", 4, 8, {{none, 1, std::vector<float>(28, 0.0f)}}};
        w.morphs = {group, vertex, material};
        // One bone entry and one morph entry, so both widths are used here too. Frames come before
        // the rigid bodies in the file, so a wrong width would shift all that is read after them.
        w.frames = {{"f", "", 0, {{0, 1}, {1, 0}}}};
        w.rigidBodies.resize(1);
        w.rigidBodies[0].bone = none;
        w.joints.resize(1);
        w.joints[0].bodyA = 0;
        w.joints[0].bodyB = none;
        auto m = Read(w);

        // Vertex indices are unsigned at sizes 1 and 2.
        EXPECT_EQ(m->TriangleIndexes, (std::vector<int>{int(big), int(big), 0}));
        // The vertex morph index follows the triangle index rule, not the one for the other
        // indices: 0xC8 must be 200 here as well.
        EXPECT_EQ(m->Morphs[1].Datas<VertexMorphData>()[0].VertexIndex, int(big));
        // Other indices: "unset" is -1 at sizes 1 and 4, 65535 at size 2.
        const int unset = size == 2 ? 65535 : -1;
        // With two bones, neither -1 nor 65535 is a valid parent, so both end as -1. The fields
        // checked next keep the raw value, so code that uses them must treat 65535 as unset too.
        EXPECT_EQ(m->Bones[0].ParentIndex, -1);  // corrected: out of range
        EXPECT_EQ(m->Bones[1].ParentIndex, 0);
        EXPECT_EQ(m->Bones[1].ChildBoneVal.Index, unset);
        EXPECT_EQ(m->Rigidbodies[0].AssociatedBoneIndex, unset);
        EXPECT_EQ(m->Joints[0].AssociatedRigidBodyIndex[1], unset);
        EXPECT_EQ(m->Morphs[0].Datas<GroupMorphData>()[0].MorphIndex, unset);
        // ASSERT rather than EXPECT, because the next line dereferences the texture.
        ASSERT_TRUE(m->Parts[0].Material.Texture);
        EXPECT_EQ(m->Parts[0].Material.Texture->TexturePath, "a.png");
        // The sphere index is -1 or 65535 against a single texture. Both are outside the list, and
        // the result is an empty reference instead of an error.
        EXPECT_FALSE(m->Parts[0].Material.SubTexture);
        // The same holds for material morphs: at size 2 the index 65535 lies past the last
        // material, and that alone makes the morph global.
        EXPECT_TRUE(m->Morphs[2].Datas<MaterialMorphData>()[0].Global);
    }
}

// Shows that sizes are not validated with the header. A bad size fails at the first index read
// with it, so a file without such indices still loads.
TEST(PmxReader, IndexSizeIsCheckedOnlyWhenUsed) {
    PmxWriter w = Base();
    w.rigidBodyIndexSize = 3;  // no joints: never read
    EXPECT_NO_THROW(Read(w));
    // A single joint is enough, as its two body indices are the first values read with this size.
    w.joints.resize(1);
    EXPECT_EQ(ParseError(w), "invalid index size: 3");
    PmxWriter v = Base();
    v.vertexIndexSize = 0;
    EXPECT_EQ(ParseError(v), "invalid index size: 0");
}

// Reads one vertex of each deform type and checks which variant alternative it lands in. The
// weights and bones are picked so that the later simplification leaves every vertex in its stored
// type.
TEST(PmxReader, EveryDeformType) {
    PmxWriter w;
    w.boneIndexSize = 2;
    w.bones.resize(3);
    // This link is what keeps vertex 3 an SDEF: it uses bones 0 and 1, and SDEF survives only
    // between a parent and its child.
    w.bones[1].parent = 0;  // 0 and 1 are parent and child; 2 is unrelated
    w.vertices.resize(4);
    w.vertices[0].deformType = 0;
    w.vertices[0].bones = {2, 0, 0, 0};
    w.vertices[1].deformType = 1;
    w.vertices[1].bones = {1, 2, 0, 0};
    w.vertices[1].weights = {0.25f, 0, 0, 0};
    w.vertices[2].deformType = 2;
    w.vertices[2].bones = {0, 1, 2, 0};
    w.vertices[2].weights = {0.5f, 0.25f, 0.125f, 0.125f};
    w.vertices[3].deformType = 3;
    w.vertices[3].bones = {0, 1, 0, 0};
    w.vertices[3].weights = {0.7f, 0, 0, 0};
    w.vertices[3].c = {1, 2, 3};
    w.vertices[3].r0 = {0, 1, 0};
    w.vertices[3].r1 = {0, 0, 1};
    auto m = Read(w);
    EXPECT_EQ(std::get<Bdef1>(m->Vertices[0].SkinningOperator.Param).BoneId, 2);
    // std::get throws if the operator holds another alternative, so the type is checked along with
    // the values.
    auto bdef2 = std::get<Bdef2>(m->Vertices[1].SkinningOperator.Param);
    EXPECT_EQ(bdef2.BoneId, (std::array<int, 2>{1, 2}));
    EXPECT_FLOAT_EQ(bdef2.BoneWeight, 0.25f);
    auto bdef4 = std::get<Bdef4>(m->Vertices[2].SkinningOperator.Param);
    EXPECT_EQ(bdef4.BoneId, (std::array<int, 4>{0, 1, 2, 0}));
    EXPECT_EQ(bdef4.BoneWeight, (std::array<float, 4>{0.5f, 0.25f, 0.125f, 0.125f}));
    ASSERT_EQ(m->Vertices[3].SkinningOperator.Type, SkinningType::SkinningSdef);
    auto sdef = std::get<Sdef>(m->Vertices[3].SkinningOperator.Param);
    EXPECT_FLOAT_EQ(sdef.BoneWeight, 0.7f);
    // C is a point in model space and is converted like a position: (1, 2, 3) times 0.08 with x
    // and z negated.
    ExpectVec(sdef.C, -0.08f, 0.16f, -0.24f);

    // The same writer is reused with one field changed, so the error can come only from the type
    // byte of the first vertex.
    w.vertices[0].deformType = 4;
    EXPECT_EQ(ParseError(w), "invalid skinning type: 4");
}

// Pins how vertices are reduced to cheaper types. An SDEF between unrelated bones becomes BDEF2,
// and a BDEF2 whose weight is close to 0 or 1 becomes BDEF1 on the bone that carries the weight.
// The SDEF rule needs bone parents, which come after the vertices in a PMX file, so it cannot be
// settled while the vertices are being read.
TEST(PmxReader, NormalizeSimplifiesWeights) {
    struct Case {
        const char* what;
        std::uint8_t type;
        std::array<std::int64_t, 4> bones;
        F4 weights;
        SkinningType expected;
        int bone;  // for Bdef1
    };
    // The single weight belongs to the first bone; the second gets the rest. So {1, 2} at 0.999995
    // leaves bone 1, while {1, 2} at 0 leaves bone 2. The rows at 0.999995 and 0.99998 bracket the
    // tolerance: a gap of 0.000005 collapses, a gap of 0.00002 does not. BDEF4 is left alone even
    // with one full weight.
    const Case cases[] = {
        {"sdef parent and child stays", 3, {0, 1, 0, 0}, {0.0f, 0, 0, 0}, SkinningType::SkinningSdef, -1},
        {"sdef child and parent stays", 3, {1, 0, 0, 0}, {1.0f, 0, 0, 0}, SkinningType::SkinningSdef, -1},
        {"sdef unrelated 0.3", 3, {0, 2, 0, 0}, {0.3f, 0, 0, 0}, SkinningType::SkinningBdef2, -1},
        {"sdef unrelated near 0", 3, {0, 2, 0, 0}, {0.0000005f, 0, 0, 0}, SkinningType::SkinningBdef1, 2},
        {"sdef unrelated near 1", 3, {2, 0, 0, 0}, {0.999995f, 0, 0, 0}, SkinningType::SkinningBdef1, 2},
        {"bdef2 near 1", 1, {1, 2, 0, 0}, {0.999995f, 0, 0, 0}, SkinningType::SkinningBdef1, 1},
        {"bdef2 0.99998 stays", 1, {1, 2, 0, 0}, {0.99998f, 0, 0, 0}, SkinningType::SkinningBdef2, -1},
        {"bdef2 zero", 1, {1, 2, 0, 0}, {0.0f, 0, 0, 0}, SkinningType::SkinningBdef1, 2},
        {"bdef4 (1,0,0,0) stays", 2, {1, 2, 0, 0}, {1, 0, 0, 0}, SkinningType::SkinningBdef4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PmxWriter w;
        w.bones.resize(3);
        // The related rows use this pair in both orders, so the check must accept the parent as
        // either the first or the second bone.
        w.bones[1].parent = 0;
        w.vertices.resize(1);
        w.vertices[0].deformType = c.type;
        w.vertices[0].bones = c.bones;
        w.vertices[0].weights = c.weights;
        auto m = Read(w);
        const SkinningOperator& op = m->Vertices[0].SkinningOperator;
        // ASSERT, because the std::get calls below would throw on another type.
        ASSERT_EQ(op.Type, c.expected);
        // Type and Param record the same choice twice. This ties them: the enum values must follow
        // the order of the variant's alternatives, and a reduction must update both.
        EXPECT_EQ(op.Param.index(), static_cast<std::size_t>(c.expected));
        if (c.expected == SkinningType::SkinningBdef1) {
            EXPECT_EQ(std::get<Bdef1>(op.Param).BoneId, c.bone);
        }
        if (c.expected == SkinningType::SkinningBdef2) {
            auto p = std::get<Bdef2>(op.Param);
            // Turning an SDEF into a BDEF2 keeps bones and weight as they were and drops only the
            // SDEF vectors.
            EXPECT_EQ(p.BoneId[0], c.bones[0]);
            EXPECT_FLOAT_EQ(p.BoneWeight, c.weights[0]);
        }
    }
    // An SDEF bone outside the bones fails the read with a range error.
    PmxWriter w;
    w.bones.resize(1);
    w.vertices.resize(1);
    w.vertices[0].deformType = 3;
    w.vertices[0].bones = {0, 5, 0, 0};
    w.vertices[0].weights = {0.5f, 0, 0, 0};
    EXPECT_THROW(Read(w), std::out_of_range);
}

// Pins the conversion of each kind of value. Positions are scaled by 0.08 with x and z negated,
// quaternions have x and z negated without scaling, sizes are scaled only, and body and joint
// rotations go from radians to degrees with x and z negated.
TEST(PmxReader, SpaceConversions) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    PmxWriter w = Base();
    w.vertices[0].position = {1, 2, 3};
    w.vertices[0].normal = {0, 0, 1};
    w.vertices[0].uv = {0.25f, 0.75f};
    // Only NaN is replaced. Infinities go through the same scaling and sign change as other
    // numbers, so -inf in z comes out as +inf.
    w.vertices[1].position = {nan, inf, -inf};
    w.bones[0].position = {10, 0, -10};
    // A bone morph entry holds seven floats: three of translation, then the quaternion as x, y, z,
    // w.
    w.morphs = {{"bone", "", 4, 2, {{0, 0, {1, 2, 3, 0.1f, 0.2f, 0.3f, 0.9f}}}}};
    PmxWriter::RigidBody body;
    body.size = {-1, 2, 3};
    body.position = {1, 1, 1};
    body.rotation = {0.5f, 0.5f, 0.5f};
    w.rigidBodies = {body};
    PmxWriter::Joint joint;
    joint.rotation = {0.5f, 0, 0};
    joint.rotationLo = {1, 2, 3};
    joint.springT = {10, 20, 30};
    joint.springR = {1, 1, 1};
    w.joints = {joint};
    auto m = Read(w);
    ExpectVec(m->Vertices[0].Coordinate, -0.08f, 0.16f, -0.24f);
    ExpectVec(m->Vertices[0].Normal, 0, 0, -0.08f);  // scaled like a position, not renormalised
    EXPECT_FLOAT_EQ(m->Vertices[0].UvCoordinate.y, 0.75f);  // v as stored
    EXPECT_EQ(m->Vertices[1].Coordinate.x, 0.0f);            // NaN becomes 0
    EXPECT_EQ(m->Vertices[1].Coordinate.y, inf);
    EXPECT_EQ(m->Vertices[1].Coordinate.z, inf);  // -(-inf)
    ExpectVec(m->Bones[0].Position, -0.8f, 0, 0.8f);
    const auto& bm = m->Morphs[0].Datas<BoneMorphData>()[0];
    ExpectVec(bm.Translation, -0.08f, 0.16f, -0.24f);
    EXPECT_FLOAT_EQ(bm.Rotation.x, -0.1f);
    EXPECT_FLOAT_EQ(bm.Rotation.y, 0.2f);
    EXPECT_FLOAT_EQ(bm.Rotation.z, -0.3f);
    EXPECT_FLOAT_EQ(bm.Rotation.w, 0.9f);
    const MMDRigidBody& r = m->Rigidbodies[0];
    // The negative size stays negative, and z is not negated as it would be for a position. An
    // absolute value or a position conversion would both fail here.
    ExpectVec(r.Dimemsions, -0.08f, 0.16f, 0.24f);  // signs kept
    // 0.5 radians is 28.64789 degrees; x and z change sign, y does not.
    ExpectVec(r.Rotation, -28.64789f, 28.64789f, -28.64789f);
    const Joint& j = m->Joints[0];
    EXPECT_NEAR(j.Rotation.x, -28.6479f, 1e-4);
    ExpectVec(j.RotationLowLimit, -0.08f, 0.16f, -0.24f);  // a position conversion, not degrees
    ExpectVec(j.SpringTranslate, -0.8f, 1.6f, -2.4f);
    // The rotation springs get the position conversion as well, so 1 becomes 0.08 in size. Code
    // that uses the limits and springs must reckon with this scale.
    ExpectVec(j.SpringRotate, -0.08f, 0.08f, -0.08f);
}

TEST(PmxReader, Materials) {
    PmxWriter w;
    w.vertices.resize(3);
    // Nine indices, which the three materials share out as 3, 6 and 0.
    w.faces = {0, 1, 2, 2, 1, 0, 0, 1, 2};
    w.textures = {"tex\\a.png", "b.spa", "toon.bmp"};
    PmxWriter::Material m0;
    m0.name = "肌";
    // The low five bits are the drawing flags checked below. The upper three are set too, to show
    // that they do not disturb the read.
    m0.flags = 0x1F | 0xE0;
    m0.diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
    m0.texture = 0;
    m0.sphere = 1;
    m0.sphereMode = 2;
    m0.sharedToon = 1;
    // Shared toons count from 0 in the file and from 1 in their names, so 9 is the last one,
    // toon10.bmp, and 10 has none.
    m0.toon = 9;
    m0.memo = "memo";
    m0.faceCount = 3;
    PmxWriter::Material m1;
    m1.flags = 0x04;
    // Valid entries are 0 to 2, so 3 is the first value past the end and catches an off-by-one in
    // the range check.
    m1.texture = 3;  // equal to the count: none
    m1.sphere = -1;
    m1.sharedToon = 1;
    m1.toon = 10;  // no such shared toon
    m1.faceCount = 6;
    PmxWriter::Material m2;
    m2.sharedToon = 0;
    // With the shared flag off, the same field is an index into the texture list: entry 2 is
    // "toon.bmp".
    m2.toon = 2;
    m2.faceCount = 0;
    w.materials = {m0, m1, m2};
    auto m = Read(w);
    const auto& a = m->Parts[0].Material;
    EXPECT_EQ(a.Name, "肌");
    EXPECT_FLOAT_EQ(a.DiffuseColor.a, 0.4f);
    EXPECT_FLOAT_EQ(a.SpecularColor.a, 1.0f);
    EXPECT_TRUE(a.DrawDoubleFace && a.DrawGroundShadow && a.CastSelfShadow && a.DrawSelfShadow && a.DrawEdge);
    EXPECT_EQ(a.Texture->TexturePath, "tex\\a.png");
    EXPECT_EQ(a.SubTexture->TexturePath, "b.spa");
    EXPECT_EQ(a.SubTextureType, Figura::Material::SubTextureTypeEnum::MatSubTexSpa);
    EXPECT_EQ(a.Toon->TexturePath, "toon10.bmp");
    EXPECT_EQ(a.MetaInfo, "memo");
    const auto& b = m->Parts[1].Material;
    // Flag 0x04 sets the one property checked on the next line and no other, so swapped bits would
    // be noticed.
    EXPECT_FALSE(b.DrawDoubleFace || b.DrawGroundShadow || b.DrawSelfShadow || b.DrawEdge);
    EXPECT_TRUE(b.CastSelfShadow);
    EXPECT_FALSE(b.Texture);
    EXPECT_FALSE(b.SubTexture);
    EXPECT_FALSE(b.Toon);
    EXPECT_EQ(m->Parts[2].Material.Toon->TexturePath, "toon.bmp");
    // The same texture entry is one shared reference.
    EXPECT_EQ(m->Parts[2].Material.Toon, m->Parts[2].Material.Toon);
    // Each material starts where the one before it ends: 0, then 0 + 3, then 3 + 6. The file
    // stores only the counts, so the order of the materials decides which triangles they own.
    EXPECT_EQ((std::vector<int>{m->Parts[0].BaseShift, m->Parts[1].BaseShift, m->Parts[2].BaseShift}),
              (std::vector<int>{0, 3, 9}));
    EXPECT_EQ(m->Parts[1].TriangleIndexNum, 6);

    PmxWriter seven = Base();
    // Overrides the count that is written while faces still holds three indices. Since 7 leaves a
    // remainder of 1, the count is refused as such.
    seven.faceCount = 7;
    EXPECT_EQ(ParseError(seven), "triangle index count 7 is not multiple of 3");
    PmxWriter fourth = Base();
    fourth.materials.resize(4);
    // The message numbers parts from 0, so the fourth material is part3. Its 10 is also more than
    // the three indices in the file, yet the remainder is what gets reported.
    fourth.materials[3].faceCount = 10;
    EXPECT_EQ(ParseError(fourth), "part3 triangle index count 10 is not multiple of 3");
}

// Optional bone blocks are present in the file only when their flag is set, and they follow a
// fixed order. Misreading one flag shifts everything after it, so bone 1 turns on all the blocks
// at once, while bones 2 and 3 take the other branches.
TEST(PmxReader, BoneOptionalFields) {
    PmxWriter w;
    w.bones.resize(4);
    // A reference into the vector: w.bones must not be resized while b is in use.
    PmxWriter::Bone& b = w.bones[1];
    b.parent = 0;
    b.level = 3;
    b.flags = 0x0001 | 0x0002 | 0x0100 | 0x0400 | 0x0800 | 0x1000 | 0x2000 | 0x0020 | 0x0080 | 0x4000 | 0x8000;
    b.tailBone = 2;
    b.inheritBone = 0;
    b.inheritRatio = 0.5f;
    b.axis = {1, 0, 0};
    b.localX = {2, 0, 0};
    b.localZ = {0, 0, 3};
    b.externalKey = 77;
    b.ikTarget = 3;
    b.ikLoops = 15;
    b.ikAngle = 0.25f;
    // The first link carries a lower and an upper limit, the second none. Limits are stored only
    // for links that have them, so the second link reads correctly only if the first used the
    // right number of bytes.
    b.ikLinks = {{2, true, {-1, 0, 0}, {1, 0, 0}}, {0, false, {}, {}}};
    w.bones[2].flags = 0x0200 | 0x0800;  // translation inheritance; local X is zero
    w.bones[2].parent = 9;               // no such bone
    w.bones[2].inheritBone = 1;
    w.bones[2].inheritRatio = -1;
    w.bones[2].localX = {0, 0, 0};
    w.bones[3].flags = 0;
    // With flag 0x0001 clear, the tail is an offset vector instead of a bone index, and it is
    // converted like a position.
    w.bones[3].tailOffset = {0, 1, 0};
    auto m = Read(w);
    const Bone& r = m->Bones[1];
    EXPECT_EQ(r.ParentIndex, 0);
    EXPECT_EQ(r.TransformLevel, 3);
    EXPECT_TRUE(r.ChildBoneVal.ChildUseId);
    EXPECT_EQ(r.ChildBoneVal.Index, 2);
    EXPECT_TRUE(r.Rotatable && r.AppendRotate && r.RotAxisFixed && r.UseLocalAxis && r.PostPhysics &&
                r.ReceiveTransform && r.HasIk);
    EXPECT_FALSE(r.Movable || r.Visible || r.Controllable || r.AppendTranslate);
    EXPECT_EQ(r.AppendBoneVal.Index, 0);
    EXPECT_FLOAT_EQ(r.AppendBoneVal.Ratio, 0.5f);
    // The axis is scaled as a position and not brought back to unit length, so code that rotates
    // about it has to normalise it first.
    ExpectVec(r.RotAxis, -0.08f, 0, 0);
    // X = (-0.16, 0, 0), Z = (0, 0, -0.24): Y = X × Z, Z' = X × Y.
    ExpectVec(r.LocalAxisVal.AxisX, -1, 0, 0);
    ExpectVec(r.LocalAxisVal.AxisY, 0, -1, 0);
    ExpectVec(r.LocalAxisVal.AxisZ, 0, 0, 1);
    EXPECT_EQ(r.ExportKey, 77);
    // ASSERT guards the dereferences below, and likewise the link count before the links are
    // indexed.
    ASSERT_TRUE(r.IkInfoVal);
    EXPECT_EQ(r.IkInfoVal->IkTargetIndex, 3);
    EXPECT_EQ(r.IkInfoVal->CcdIterateLimit, 15);
    EXPECT_FLOAT_EQ(r.IkInfoVal->CcdAngleLimit, 0.25f);
    ASSERT_EQ(r.IkInfoVal->IkLinks.size(), 2u);
    EXPECT_TRUE(r.IkInfoVal->IkLinks[0].HasLimit);
    ExpectVec(r.IkInfoVal->IkLinks[0].LoLimit, 0.08f, 0, 0);  // position conversion
    EXPECT_FALSE(r.IkInfoVal->IkLinks[1].HasLimit);

    const Bone& t = m->Bones[2];
    // Parent 9 among four bones becomes -1, the same as a bone with no parent.
    EXPECT_EQ(t.ParentIndex, -1);
    EXPECT_TRUE(t.AppendTranslate);
    EXPECT_FLOAT_EQ(t.AppendBoneVal.Ratio, -1);
    // A zero X makes both cross products zero, whatever Z holds. Normalising must leave a zero
    // vector as it is; dividing by its length would put NaN into all three axes.
    ExpectVec(t.LocalAxisVal.AxisX, 0, 0, 0);
    ExpectVec(t.LocalAxisVal.AxisY, 0, 0, 0);
    ExpectVec(t.LocalAxisVal.AxisZ, 0, 0, 0);
    EXPECT_FALSE(t.IkInfoVal);
    EXPECT_FALSE(m->Bones[3].ChildBoneVal.ChildUseId);
    ExpectVec(m->Bones[3].ChildBoneVal.Offset, 0, 0.08f, 0);
}

TEST(PmxReader, EveryMorphType) {
    PmxWriter w = Base();
    w.extraUvCount = 2;
    // Each vertex must carry exactly as many extra UVs as the header declares, because the reader
    // takes the count from there.
    for (auto& v : w.vertices) v.extraUvs = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    std::vector<float> material(28);
    // Every float equals its position divided by 10, so the checks below name the slot each field
    // came from: 0.7 is slot 7 and 2.7 is slot 27, the last one.
    for (std::size_t i = 0; i < material.size(); ++i) material[i] = static_cast<float>(i) / 10.0f;
    // The first nine entries stand at the position equal to their type number, which the loop over
    // Type below depends on. Put new cases after them.
    w.morphs = {
        {"group", "", 4, 0, {{1, 0, {0.5f}}}},
        {"vertex", "", 1, 1, {{2, 0, {1, 2, 3}}}},
        {"bone", "", 2, 2, {{0, 0, {0, 0, 0, 0, 0, 0, 1}}}},
        {"uv", "", 3, 3, {{1, 0, {0.1f, 0.2f, 0.3f, 0.4f}}}},
        {"uv1", "", 4, 4, {{1, 0, {1, 1, 1, 1}}}},
        {"uv2", "", 4, 5, {}},
        {"uv3", "", 4, 6, {}},
        {"uv4", "", 4, 7, {{0, 0, {-1, -1, -1, -1}}}},
        {"material 0", "", 4, 8, {{0, 1, material}}},
        {"all materials", "", 4, 8, {{-1, 0, material}, {1, 0, material}}},
        {"odd panel", "", 9, 1, {}},
    };
    auto m = Read(w);
    ASSERT_EQ(m->Morphs.size(), 11u);
    EXPECT_EQ(m->ExtraUvNumber, 2);
    EXPECT_EQ(m->Vertices[0].ExtraUvCoordinate.size(), 2u);
    EXPECT_FLOAT_EQ(m->Vertices[0].ExtraUvCoordinate[1].w, 8);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(static_cast<int>(m->Morphs[i].Type), static_cast<int>(i));
    EXPECT_EQ(m->Morphs[0].Datas<GroupMorphData>()[0].MorphIndex, 1);
    EXPECT_FLOAT_EQ(m->Morphs[0].Datas<GroupMorphData>()[0].MorphRate, 0.5f);
    EXPECT_EQ(m->Morphs[1].Category, MorphCategory::MorphCatEyebrow);
    EXPECT_EQ(m->Morphs[1].Datas<VertexMorphData>()[0].VertexIndex, 2);
    EXPECT_FLOAT_EQ(m->Morphs[2].Datas<BoneMorphData>()[0].Rotation.w, 1);
    EXPECT_FLOAT_EQ(m->Morphs[3].Datas<UvMorphData>()[0].Offset.w, 0.4f);  // as stored
    // Types 4 to 7 share UvMorphData with type 3. Two of them have no entries, and an empty morph
    // must still hold the list of its own kind.
    for (std::size_t i = 4; i <= 7; ++i) EXPECT_NO_THROW(m->Morphs[i].Datas<UvMorphData>());
    EXPECT_EQ(m->Morphs[5].DataCount(), 0u);
    const auto& mat = m->Morphs[8].Datas<MaterialMorphData>()[0];
    EXPECT_FALSE(mat.Global);
    EXPECT_EQ(mat.MaterialIndex, 0);
    EXPECT_EQ(mat.Method, MaterialMorphMethod::MorphMatAdd);
    EXPECT_FLOAT_EQ(mat.Diffuse.a, 0.3f);
    EXPECT_FLOAT_EQ(mat.Specular.a, 1.0f);
    EXPECT_FLOAT_EQ(mat.Shiness, 0.7f);
    EXPECT_FLOAT_EQ(mat.EdgeSize, 1.5f);
    EXPECT_FLOAT_EQ(mat.ToonTexture.w, 2.7f);
    const auto& global = m->Morphs[9].Datas<MaterialMorphData>();
    // Base has one material, so index 0 is the only valid one. Both -1 and 1 make the morph
    // global, and for -1 the stored index is reset to 0, so Global has to be tested before
    // MaterialIndex is used.
    EXPECT_TRUE(global[0].Global);
    EXPECT_EQ(global[0].MaterialIndex, 0);
    EXPECT_TRUE(global[1].Global);  // index past the last material
    EXPECT_EQ(static_cast<int>(m->Morphs[10].Category), 9);  // kept as read

    // Unlike an odd category, an unknown type cannot be kept: the type decides how many bytes each
    // entry takes. An empty entry list does not save it.
    w.morphs = {{"flip", "", 4, 9, {}}};
    EXPECT_EQ(ParseError(w), "invalid morph type 9");
}

TEST(PmxReader, JointsAndTrailingBytes) {
    PmxWriter w = Base();
    w.rigidBodies.resize(2);
    w.rigidBodies[1].shape = 2;
    // The group and mask are stored as read. Code that turns the group into a bit position must
    // check its range, as 200 gets through.
    w.rigidBodies[1].group = 200;
    w.rigidBodies[1].mask = 0xFFF0;
    w.rigidBodies[1].mode = 2;
    w.joints.resize(1);
    w.joints[0].bodyA = 0;
    w.joints[0].bodyB = 1;
    // The read stops after the last joint, and further bytes are not an error.
    w.trailing = {1, 2, 3, 4, 5};
    auto m = Read(w);
    EXPECT_EQ(m->Rigidbodies[1].Shape, RigidBodyShape::RigidShapeCapsule);
    EXPECT_EQ(m->Rigidbodies[1].CollisionGroup, 200);
    EXPECT_EQ(m->Rigidbodies[1].CollisionMask, 0xFFF0);
    EXPECT_EQ(m->Rigidbodies[1].Type, RigidBodyType::RigidTypePhysicsStrict);
    EXPECT_EQ(m->Joints[0].AssociatedRigidBodyIndex, (std::array<int, 2>{0, 1}));

    w.joints[0].type = 1;
    w.rigidBodyIndexSize = 3;  // the type is refused before any body index is read
    // If the body indices were read first, the message would be "invalid index size: 3".
    EXPECT_EQ(ParseError(w), "Only 6DOF spring joints are supported.");
}

TEST(PmxReader, HostileCountsFailBeforeAllocating) {
    // The vertex count field follows the header and the four empty texts.
    const std::size_t countAt = 17 + 4 * 4;
    struct Case {
        std::uint32_t count;
        bool endOfStream;
    };
    // Counts are signed 32-bit values. The first two are positive but larger than the file can
    // hold, so they end in EndOfStreamException; the last two have the top bit set, are negative
    // and are refused as a parse error.
    for (Case c : {Case{0x7FFFFFFF, true}, Case{0x00100000, true}, Case{0xFFFFFFFF, false}, Case{0x80000000, false}}) {
        SCOPED_TRACE(c.count);
        auto bytes = Base().Build();
        // Writes the count with the low byte first: 0x00100000 becomes 00 00 10 00.
        for (int i = 0; i < 4; ++i) bytes[countAt + i] = static_cast<std::uint8_t>(c.count >> (8 * i));
        engine::BinaryReader reader(bytes);
        if (c.endOfStream)
            EXPECT_THROW(PMXReader().Read(reader, ModelReadConfig{}), engine::EndOfStreamException);
        else
            EXPECT_THROW(PMXReader().Read(reader, ModelReadConfig{}), MMDFileParseException);
    }
}

TEST(PmxReader, ChoiceOfReaderByExtension) {
    // The process id keeps test processes running at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("pmx_choice_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The upper-case extension shows that the choice of reader ignores case.
    const std::string upper = (dir / "MODEL.PMX").string();
    Base().Save(upper);
    EXPECT_EQ(ModelReader::LoadMmdModel(upper, {})->Bones[0].Name, "センター");
    // A PMX file named .pmd goes to the PMD reader, which refuses it.
    const std::string wrong = (dir / "model.pmd").string();
    Base().Save(wrong);
    EXPECT_THROW(ModelReader::LoadMmdModel(wrong, {}), MMDFileParseException);

    // The first name contains ".pmx" but does not end with it, the second has no extension, and
    // the third has an unknown one.
    for (std::string name : {"model.pmx.bak", "model", "model.vmd"}) {
        const std::string path = (dir / name).string();
        try {
            ModelReader::LoadMmdModel(path, {});  // rejected before any file is opened
            FAIL() << name;
        } catch (const MMDFileParseException& e) {
            EXPECT_EQ(std::string(e.what()),
                      "File " + path + " is not a MMD model file. File name should ends with \"pmd\" or \"pmx\".");
        }
    }
    // A good extension on a missing file gives a system error instead. The names above do not
    // exist either, so their parse exception shows that the name is checked first.
    EXPECT_THROW(ModelReader::LoadMmdModel((dir / "missing.pmx").string(), {}), std::system_error);
    // Read-only files read.
    std::filesystem::permissions(upper, std::filesystem::perms::owner_read);
    // The file must be opened for reading alone; asking for write access would fail here for an
    // ordinary user.
    EXPECT_NO_THROW(ModelReader::LoadMmdModel(upper, {}));
    std::filesystem::remove_all(dir);
}

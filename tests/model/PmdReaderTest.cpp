// The PMD reader on files built by the test writer.
#include <gtest/gtest.h>

#include "PmdWriter.h"
#include "engine/BinaryReader.h"
#include "model/MMDFileParseException.h"
#include "model/PMDReader.h"

using namespace Figura::Model;
using namespace Figura::Reader;
using Figura::Material::SubTextureTypeEnum;
using testsupport::PmdWriter;

namespace {

// Parses with the default configuration. Tests that damage or shorten a file call this overload
// with raw bytes; the others pass a writer, which is built afresh on each call.
std::shared_ptr<RawMMDModel> Read(const std::vector<std::uint8_t>& bytes) {
    engine::BinaryReader reader(bytes);
    return PMDReader().Read(reader, ModelReadConfig{});
}
std::shared_ptr<RawMMDModel> Read(const PmdWriter& w) { return Read(w.Build()); }

// Catches the parser's own exception type and no other, so a range or end-of-stream error escapes
// and fails the test instead of passing as a message. The fallback text keeps a missing error
// readable in the failure output.
std::string ParseError(const PmdWriter& w) {
    try {
        Read(w);
    } catch (const MMDFileParseException& e) {
        return e.what();
    }
    return "(no error)";
}

// The default parent 0xFFFF is the file's mark for a bone without a parent.
PmdWriter::Bone NamedBone(const std::string& name, std::uint16_t parent = 0xFFFF) {
    PmdWriter::Bone b;
    b.name = name;
    b.parent = parent;
    return b;
}

// Gives a missing texture a visible name, so it cannot be confused with a texture whose path is
// empty.
std::string Path(const std::shared_ptr<Figura::Material::MMDTexture>& t) { return t ? t->TexturePath : "(none)"; }

}  // namespace

TEST(PmdReader, HeaderChecks) {
    PmdWriter ok;
    ok.name = "初音ミク";
    ok.comment = "コメント";
    auto m = Read(ok);
    EXPECT_EQ(m->Name, "初音ミク");
    EXPECT_EQ(m->Description, "コメント");
    EXPECT_EQ(m->NameEn, "");

    PmdWriter magic;
    magic.magic = "Pmx";
    EXPECT_EQ(ParseError(magic), "File is not a PMD 1.0 file");
    PmdWriter version;
    version.version = 2.0f;
    EXPECT_EQ(ParseError(version), "File is not a PMD 1.0 file");
    PmdWriter faces;
    // The declared count is set apart from the face list. 4 leaves a remainder of 1 when divided
    // by 3, and the message must quote the count that was read.
    faces.faceCount = 4;
    EXPECT_EQ(ParseError(faces), "triangle index count 4 is not multiple of 3");
}

TEST(PmdReader, VerticesAreTwoBoneSkinned) {
    PmdWriter w;
    w.bones = {NamedBone("a"), NamedBone("b", 0)};
    w.vertices.resize(3);
    // In order: position, normal, UV, first bone, second bone, weight in percent, edge flag. The
    // weight belongs to the first bone, so 40 becomes 0.4 for bone 0 and leaves 0.6 for bone 1.
    w.vertices[0] = {{1, 2, 3}, {0, 0, 1}, {0.5f, 0.25f}, 0, 1, 40, 1};
    // At 100 the first bone takes everything, and at 0 the second does. Bone 1 is put on the
    // winning side in each case, so both vertices must end up bound to it.
    w.vertices[1].weight = 100;
    w.vertices[1].bone0 = 1;
    w.vertices[2].weight = 0;
    w.vertices[2].bone1 = 1;
    w.faces = {0, 1, 2};
    auto m = Read(w);
    const Vertex& v = m->Vertices[0];
    EXPECT_FLOAT_EQ(v.Coordinate.x, -0.08f);
    EXPECT_FLOAT_EQ(v.Coordinate.z, -0.24f);
    // Normals go through the same scaled conversion as positions, so the unit normal (0, 0, 1)
    // comes out with z = -0.08 and is no longer of unit length.
    EXPECT_FLOAT_EQ(v.Normal.z, -0.08f);
    EXPECT_FLOAT_EQ(v.UvCoordinate.y, 0.25f);
    EXPECT_EQ(v.EdgeScale, 0.0f);  // edge flag set
    EXPECT_EQ(m->Vertices[1].EdgeScale, 1.0f);
    EXPECT_TRUE(v.ExtraUvCoordinate.empty());
    // std::get throws when the variant holds another type, so this also checks that the weight of
    // 40 stayed two-bone skinning.
    auto p = std::get<Bdef2>(v.SkinningOperator.Param);
    EXPECT_EQ(p.BoneId, (std::array<int, 2>{0, 1}));
    EXPECT_FLOAT_EQ(p.BoneWeight, 0.4f);
    // 100 % and 0 % become single-bone skinning.
    EXPECT_EQ(std::get<Bdef1>(m->Vertices[1].SkinningOperator.Param).BoneId, 1);
    EXPECT_EQ(std::get<Bdef1>(m->Vertices[2].SkinningOperator.Param).BoneId, 1);
    EXPECT_EQ(m->TriangleIndexes, (std::vector<int>{0, 1, 2}));
}

TEST(PmdReader, MaterialTextureNames) {
    struct Case {
        const char* name;
        const char* texture;
        const char* sub;
        SubTextureTypeEnum type;
    };
    // A star separates the main texture from the sphere texture, and the sphere type follows the
    // extension in either case. A lone .sph or .spa name is a sphere texture with no main one.
    // "face.bmp*" has nothing after the star, so there is no sphere texture, yet the type is still
    // Sph, not Off.
    const Case cases[] = {
        {"body.bmp*face.spa", "body.bmp", "face.spa", SubTextureTypeEnum::MatSubTexSpa},
        {"body.bmp*face.SPA", "body.bmp", "face.SPA", SubTextureTypeEnum::MatSubTexSpa},
        {"body.bmp*face.sph", "body.bmp", "face.sph", SubTextureTypeEnum::MatSubTexSph},
        {"face.bmp*", "face.bmp", "(none)", SubTextureTypeEnum::MatSubTexSph},
        {"*face.spa", "(none)", "face.spa", SubTextureTypeEnum::MatSubTexSpa},
        {"hair.sph", "(none)", "hair.sph", SubTextureTypeEnum::MatSubTexSph},
        {"metal.SPA", "(none)", "metal.SPA", SubTextureTypeEnum::MatSubTexSpa},
        {"skin.png", "skin.png", "(none)", SubTextureTypeEnum::MatSubTexOff},
        {"noext", "noext", "(none)", SubTextureTypeEnum::MatSubTexOff},
        {"顔.bmp", "顔.bmp", "(none)", SubTextureTypeEnum::MatSubTexOff},
        {"", "(none)", "(none)", SubTextureTypeEnum::MatSubTexOff},
    };
    PmdWriter w;
    // Adds one material per row in table order, so part i of the model belongs to case i, and the
    // settings below on materials 0 and 1 land on the first two rows.
    for (const Case& c : cases) {
        PmdWriter::Material m;
        m.texture = c.name;
        w.materials.push_back(m);
    }
    w.materials[0].diffuse[3] = 0.99985f;
    w.materials[0].edge = 0;
    // Parts store where their indices start, as a running sum of the counts before them: 0, then
    // 3, then 3 + 6 = 9.
    w.materials[0].faceCount = 3;
    w.materials[1].faceCount = 6;
    auto m = Read(w);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto& mat = m->Parts[i].Material;
        EXPECT_EQ(Path(mat.Texture), cases[i].texture);
        EXPECT_EQ(Path(mat.SubTexture), cases[i].sub);
        EXPECT_EQ(mat.SubTextureType, cases[i].type);
    }
    const auto& first = m->Parts[0].Material;
    EXPECT_TRUE(first.DrawDoubleFace);  // alpha below 0.9999
    // The single edge byte drives both the outline and the ground shadow. The self-shadow flags do
    // not depend on it and stay on.
    EXPECT_FALSE(first.DrawEdge || first.DrawGroundShadow);
    EXPECT_TRUE(first.CastSelfShadow && first.DrawSelfShadow);
    EXPECT_EQ(first.EdgeSize, 0);
    EXPECT_EQ(first.EdgeColor, engine::Color(0, 0, 0, 1));
    const auto& second = m->Parts[1].Material;
    EXPECT_FALSE(second.DrawDoubleFace);
    EXPECT_TRUE(second.DrawEdge && second.DrawGroundShadow);
    EXPECT_EQ(m->Parts[1].BaseShift, 3);
    EXPECT_EQ(m->Parts[2].BaseShift, 9);
}

TEST(PmdReader, OptionalTailSections) {
    PmdWriter w;
    w.bones = {NamedBone("センター"), NamedBone("頭", 0)};
    // The number after each name is the morph kind: 0 marks the base, which has no English name in
    // the file, 2 is used for the blink and 3 for the mouth.
    w.morphs = {{"base", 0, {{0, {}}}}, {"まばたき", 2, {{0, {}}}}, {"あ", 3, {}}};
    w.boneFrameNames = {"体"};
    w.materials.resize(3);
    // Toon numbers count from 0 while the shared files count from 1, so 0 gives toon01.bmp and 9
    // gives toon10.bmp. Without a toon list, 255 means no toon.
    w.materials[0].toon = 0;
    w.materials[1].toon = 9;
    w.materials[2].toon = 255;

    // Ending after the bone display list: shared toons by number, no English, no physics.
    auto plain = Read(w);
    EXPECT_EQ(Path(plain->Parts[0].Material.Toon), "toon01.bmp");
    EXPECT_EQ(Path(plain->Parts[1].Material.Toon), "toon10.bmp");
    EXPECT_EQ(Path(plain->Parts[2].Material.Toon), "(none)");
    EXPECT_EQ(plain->Bones[0].NameEn, "");
    EXPECT_TRUE(plain->Rigidbodies.empty());
    EXPECT_TRUE(plain->Joints.empty());

    // English block and toon list: 255 gives the first shared toon.
    w.english = PmdWriter::English{1, "Model", "Comment", {"center", "head"}, {"blink", "a"}, {"Body"}};
    w.toons = std::array<std::string, 10>{"t0.bmp", "t1.bmp", "t2.bmp", "t3.bmp", "t4.bmp",
                                          "t5.bmp", "t6.bmp", "t7.bmp", "t8.bmp", "t9.bmp"};
    auto full = Read(w);
    EXPECT_EQ(full->NameEn, "Model");
    EXPECT_EQ(full->DescriptionEn, "Comment");
    EXPECT_EQ(full->Bones[1].NameEn, "head");
    EXPECT_EQ(full->Morphs[0].NameEn, "base");  // the base keeps its own name
    EXPECT_EQ(full->Morphs[1].NameEn, "blink");
    EXPECT_EQ(full->Morphs[2].NameEn, "a");
    EXPECT_EQ(Path(full->Parts[0].Material.Toon), "t0.bmp");
    EXPECT_EQ(Path(full->Parts[1].Material.Toon), "t9.bmp");
    EXPECT_EQ(Path(full->Parts[2].Material.Toon), "toon01.bmp");
    EXPECT_TRUE(full->Rigidbodies.empty());

    // An English flag of 0 is one byte, then the toon list follows.
    w.english = PmdWriter::English{0, "", "", {}, {}, {}};
    auto flagOnly = Read(w);
    EXPECT_EQ(flagOnly->NameEn, "");
    EXPECT_EQ(Path(flagOnly->Parts[0].Material.Toon), "t0.bmp");

    // A file cut inside an optional section fails; cut before one it reads.
    w.english = PmdWriter::English{1, "Model", "Comment", {"center", "head"}, {"blink", "a"}, {"Body"}};
    auto bytes = w.Build();
    // The toon list is the last section here and takes 1000 bytes, ten names of 100 each. Dropping
    // 1 byte damages the last name, dropping 500 leaves five names where ten are expected, and
    // dropping 1000 ends the file cleanly after the English block.
    auto cut = bytes;
    cut.resize(bytes.size() - 1);
    EXPECT_THROW(Read(cut), engine::EndOfStreamException);
    cut.resize(bytes.size() - 500);  // inside the toon list
    EXPECT_THROW(Read(cut), engine::EndOfStreamException);
    cut.resize(bytes.size() - 1000);  // just before the toon list
    auto noToons = Read(cut);
    EXPECT_EQ(noToons->NameEn, "Model");
    EXPECT_EQ(Path(noToons->Parts[2].Material.Toon), "(none)");
}

TEST(PmdReader, DisplayListsOf200EntriesKeepEveryLaterSectionInPlace) {
    // Both list counts are one byte; read signed, 200 would skip backwards and misalign the rest.
    PmdWriter w;
    w.bones = {NamedBone("センター"), NamedBone("頭", 0)};
    w.morphs = {{"base", 0, {{0, {}}}}, {"あ", 3, {{0, {}}}}};
    // As a signed byte, 200 would be -56. The same count applies to the bone frame names, and the
    // English block below supplies 200 frame names to match.
    w.faceDisplay.assign(200, 1);
    w.boneFrameNames.assign(200, "枠");
    w.english = PmdWriter::English{1, "Model", "Comment", {"center", "head"}, {"a"},
                                   std::vector<std::string>(200, "Frame")};
    w.toons = std::array<std::string, 10>{"t0.bmp", "t1.bmp", "t2.bmp", "t3.bmp", "t4.bmp",
                                          "t5.bmp", "t6.bmp", "t7.bmp", "t8.bmp", "t9.bmp"};
    w.materials.resize(1);
    w.materials[0].toon = 9;
    PmdWriter::RigidBody body;
    body.name = "頭";
    body.bone = 1;
    body.size = {1, 2, 3};
    w.rigidBodies = std::vector<PmdWriter::RigidBody>{body};
    w.joints = std::vector<PmdWriter::Joint>{};
    auto m = Read(w);
    EXPECT_EQ(m->NameEn, "Model");
    EXPECT_EQ(m->Bones[1].NameEn, "head");
    EXPECT_EQ(m->Morphs[1].NameEn, "a");
    EXPECT_EQ(Path(m->Parts[0].Material.Toon), "t9.bmp");
    // The bodies come after both display lists, the English block and the toon list. Name and bone
    // index can be right only if each of those sections consumed exactly its own size.
    ASSERT_EQ(m->Rigidbodies.size(), 1u);
    EXPECT_EQ(m->Rigidbodies[0].Name, "頭");
    EXPECT_EQ(m->Rigidbodies[0].AssociatedBoneIndex, 1);
    EXPECT_TRUE(m->Joints.empty());
}

TEST(PmdReader, BoneKindsBecomeFlags) {
    PmdWriter w;
    // The bone's index equals its kind, which lets the checks below address a kind directly.
    for (int kind = 0; kind <= 9; ++kind) {
        PmdWriter::Bone b = NamedBone("k" + std::to_string(kind), 0);
        b.kind = static_cast<std::int8_t>(kind);
        b.tail = 1;
        // The meaning of this number depends on the kind. Kind 5 takes it as the index of the bone
        // to follow, at ratio 1, while kind 9 takes it as a percentage, 50 becoming 0.5, and
        // follows the tail bone instead. There are ten bones, so index 50 is stored without a
        // range check.
        b.ikNumber = 50;
        b.position = {0, static_cast<float>(kind), 0};
        w.bones.push_back(b);
    }
    w.bones[0].parent = 0;  // naming itself: becomes 0
    w.bones[1].parent = 0xFFFF;
    w.bones[8].tail = 3;  // twist: axis towards bone 3
    auto m = Read(w);
    struct Flags {
        bool movable, visible, hasIk, rotAxisFixed, appendRotate;
    };
    // One row per kind, from 0 to 9. Kinds 1 and 2 can move, 2 has IK, 5 and 9 copy another bone's
    // rotation, 8 turns about a fixed axis, and 6, 7 and 9 are hidden.
    const Flags expected[] = {
        {false, true, false, false, false}, {true, true, false, false, false}, {true, true, true, false, false},
        {false, true, false, false, false}, {false, true, false, false, false}, {false, true, false, false, true},
        {false, false, false, false, false}, {false, false, false, false, false}, {false, true, false, true, false},
        {false, false, false, false, true},
    };
    for (int kind = 0; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        const Bone& b = m->Bones[static_cast<std::size_t>(kind)];
        const Flags& f = expected[kind];
        EXPECT_EQ(b.Movable, f.movable);
        EXPECT_EQ(b.Visible, f.visible);
        EXPECT_EQ(b.HasIk, f.hasIk);
        EXPECT_EQ(b.RotAxisFixed, f.rotAxisFixed);
        EXPECT_EQ(b.AppendRotate, f.appendRotate);
        EXPECT_TRUE(b.Rotatable && b.Controllable);
        EXPECT_FALSE(b.AppendTranslate || b.UseLocalAxis || b.PostPhysics || b.ReceiveTransform);
    }
    EXPECT_EQ(m->Bones[0].ParentIndex, 0);
    // The missing parent stays 65535 in the model and is not turned into -1, so code that walks up
    // the parents has to treat it as out of range.
    EXPECT_EQ(m->Bones[1].ParentIndex, 65535);
    EXPECT_EQ(m->Bones[2].TransformLevel, 1);  // IK
    EXPECT_EQ(m->Bones[5].AppendBoneVal.Index, 50);
    EXPECT_FLOAT_EQ(m->Bones[5].AppendBoneVal.Ratio, 1.0f);
    EXPECT_EQ(m->Bones[9].AppendBoneVal.Index, 1);
    EXPECT_FLOAT_EQ(m->Bones[9].AppendBoneVal.Ratio, 0.5f);
    // Kind 9 has used its tail as the bone to follow, so no child link remains. Kind 4 keeps the
    // tail as an ordinary link to bone 1.
    EXPECT_FALSE(m->Bones[9].ChildBoneVal.ChildUseId);
    EXPECT_TRUE(m->Bones[4].ChildBoneVal.ChildUseId);
    EXPECT_EQ(m->Bones[4].ChildBoneVal.Index, 1);
    // Twist: unit axis from the bone (y = 8) to bone 3 (y = 3), in engine space.
    EXPECT_FLOAT_EQ(m->Bones[8].RotAxis.y, -1.0f);
    EXPECT_FALSE(m->Bones[8].ChildBoneVal.ChildUseId);
    // Levels: the largest on the way to the root (bones 1 to 9 hang from bone 0, level 0).
    EXPECT_EQ(m->Bones[5].TransformLevel, 2);
}

TEST(PmdReader, IkListAndCopies) {
    PmdWriter w;
    w.bones = {NamedBone("センター"), NamedBone("左ひざ", 0), NamedBone("左足首", 1), NamedBone("左足ＩＫ", 0),
               NamedBone("子", 3)};
    // The fields are IK bone, target bone, chain, iteration limit and angle. A bone holds one IK
    // record, so after sorting the entry with chain bone 0 stays on bone 3 and the one with chain
    // bone 1 moves to a new bone.
    w.iks = {{3, 2, {1}, 40, 0.5f}, {3, 2, {0}, 7, 0.25f}};  // two entries on one bone; sorted by chain
    auto m = Read(w);
    ASSERT_EQ(m->Bones.size(), 6u);
    const Bone& ik = m->Bones[3];
    ASSERT_TRUE(ik.IkInfoVal);
    EXPECT_EQ(ik.IkInfoVal->CcdIterateLimit, 7);  // the entry with chain bone 0 comes first
    EXPECT_EQ(ik.IkInfoVal->IkLinks[0].LinkIndex, 0);
    EXPECT_FALSE(ik.IkInfoVal->IkLinks[0].HasLimit);
    EXPECT_EQ(ik.TransformLevel, 1);
    // The copy is appended after the five bones of the file, so the indices already used by
    // parents, vertices and bodies remain valid. It hangs from the original IK bone and therefore
    // moves with it.
    const Bone& copy = m->Bones[5];
    EXPECT_EQ(copy.Name, "[IK]左足ＩＫ");
    EXPECT_EQ(copy.NameEn, "[IK]");
    EXPECT_EQ(copy.ParentIndex, 3);
    EXPECT_FALSE(copy.Visible);
    EXPECT_TRUE(copy.HasIk);
    EXPECT_FALSE(copy.ChildBoneVal.ChildUseId);
    ASSERT_TRUE(copy.IkInfoVal);
    EXPECT_EQ(copy.IkInfoVal->IkTargetIndex, 2);
    EXPECT_EQ(copy.IkInfoVal->CcdIterateLimit, 40);
    // The knee bone receives limits on x in radians, -180 to -0.5 degrees (0.5 * pi / 180 =
    // 0.008727), which keeps it bending one way. The centre bone used as a link above has none.
    const IkLink& knee = copy.IkInfoVal->IkLinks[0];
    EXPECT_TRUE(knee.HasLimit);
    EXPECT_FLOAT_EQ(knee.LoLimit.x, -3.1415927f);
    EXPECT_FLOAT_EQ(knee.HiLimit.x, -0.008726646f);
    // Bones without IK carry an empty IK record; the child of the IK bone inherits its level.
    ASSERT_TRUE(m->Bones[0].IkInfoVal);
    EXPECT_TRUE(m->Bones[0].IkInfoVal->IkLinks.empty());
    EXPECT_EQ(m->Bones[4].TransformLevel, 1);

    // IK and chain bones outside the bones are range errors.
    PmdWriter bad = w;
    // First the IK bone is out of range, 9 with five bones, then the chain bone is, 40. Each bad
    // entry stands alone in the list, so one check cannot hide the other.
    bad.iks = {{9, 0, {1}, 1, 1}};
    EXPECT_THROW(Read(bad), std::out_of_range);
    bad.iks = {{3, 0, {40}, 1, 1}};
    EXPECT_THROW(Read(bad), std::out_of_range);
}

TEST(PmdReader, ParentCycleEnds) {
    PmdWriter w;
    // The parents form a ring, a to c to b and back to a, with no root to stop at. The walk must
    // end after a full round, and since each bone meets the IK bone b on the way, all three get
    // level 1.
    w.bones = {NamedBone("a", 2), NamedBone("b", 0), NamedBone("c", 1)};
    w.bones[1].kind = 2;  // IK: level 1 spreads round the cycle
    auto m = Read(w);
    for (const Bone& b : m->Bones) EXPECT_EQ(b.TransformLevel, 1);
}

TEST(PmdReader, FaceMorphsRebaseOnTheBase) {
    PmdWriter w;
    w.vertices.resize(10);
    // Indices in an ordinary morph are positions in the base's list, not vertex numbers. The base
    // lists vertices 7 and 9, so index 1 means vertex 9 and index 0 means vertex 7. The base comes
    // second in the file, so the replacement has to wait until the morphs are read.
    w.morphs = {{"smile", 3, {{1, {1, 0, 0}}, {0, {0, 1, 0}}}}, {"base", 0, {{7, {5, 5, 5}}, {9, {6, 6, 6}}}}};
    w.faceDisplay.assign(128, 0);  // a count byte of 0x80: 128 entries, read unsigned
    auto m = Read(w);
    const auto& smile = m->Morphs[0].Datas<VertexMorphData>();
    EXPECT_EQ(smile[0].VertexIndex, 9);
    EXPECT_EQ(smile[1].VertexIndex, 7);
    EXPECT_FLOAT_EQ(smile[0].Offset.x, -0.08f);
    EXPECT_EQ(m->Morphs[0].Category, MorphCategory::MorphCatMouth);
    EXPECT_EQ(m->Morphs[0].Type, MorphType::MorphTypeVertex);
    EXPECT_EQ(m->Morphs[1].Datas<VertexMorphData>()[0].VertexIndex, 7);  // base unchanged

    w.morphs[0].vertices[0].index = 2;  // past the base's two entries
    EXPECT_THROW(Read(w), std::out_of_range);
    // With no morph of kind 0 left, the index is taken as a vertex number as it stands, so the 2
    // that was out of range a moment ago is now valid.
    w.morphs[1].kind = 1;  // no base: nothing is replaced
    EXPECT_EQ(Read(w)->Morphs[0].Datas<VertexMorphData>()[0].VertexIndex, 2);
}

TEST(PmdReader, RigidBodiesAndJoints) {
    PmdWriter w;
    w.bones = {NamedBone("root"), NamedBone("センター", 0), NamedBone("頭", 1)};
    // The bones stand at heights 0, 10 and 20, so the height of a body shows which bone it was
    // placed from. The head body gives (20 + 1) * 0.08 = 1.68 and the loose one, on the centre
    // bone, 10 * 0.08 = 0.8.
    w.bones[1].position = {0, 10, 0};
    w.bones[2].position = {0, 20, 0};
    PmdWriter::RigidBody head;
    head.name = "\u3000頭 ";
    head.bone = 2;
    head.group = -3;
    head.size = {2, 3, 4};
    head.position = {0, 1, 0};
    head.rotation = {0.5f, 0, 0};
    head.mode = 1;
    PmdWriter::RigidBody loose;
    loose.bone = 0xFFFF;
    loose.position = {1, 0, 0};
    w.rigidBodies = std::vector<PmdWriter::RigidBody>{head, loose};
    PmdWriter::Joint joint;
    joint.name = "首";
    joint.bodyA = 0;
    joint.bodyB = 1;
    joint.rotationLo = {1, 0, 0};
    joint.springR = {10, 0, 0};
    w.joints = std::vector<PmdWriter::Joint>{joint};
    auto m = Read(w);
    const MMDRigidBody& h = m->Rigidbodies[0];
    EXPECT_EQ(h.Name, "頭");  // white space trimmed, the wide one too
    EXPECT_EQ(h.AssociatedBoneIndex, 2);
    EXPECT_EQ(h.CollisionGroup, -3);
    EXPECT_FLOAT_EQ(h.Dimemsions.x, 0.16f);
    EXPECT_FLOAT_EQ(h.Position.y, 1.68f);  // relative to the bone
    // Body rotations are converted to degrees with x negated: 0.5 * 57.29578 = 28.6479.
    EXPECT_NEAR(h.Rotation.x, -28.6479f, 1e-4);
    EXPECT_EQ(h.Type, RigidBodyType::RigidTypePhysics);
    const MMDRigidBody& l = m->Rigidbodies[1];
    EXPECT_EQ(l.AssociatedBoneIndex, 1);  // the centre bone
    EXPECT_EQ(l.Type, RigidBodyType::RigidTypePhysicsGhost);
    EXPECT_FLOAT_EQ(l.Position.x, -0.08f);
    EXPECT_FLOAT_EQ(l.Position.y, 0.8f);
    const Joint& j = m->Joints[0];
    EXPECT_EQ(j.Name, "首");
    EXPECT_EQ(j.NameEn, "");
    EXPECT_EQ(j.AssociatedRigidBodyIndex, (std::array<int, 2>{0, 1}));
    // Joint rotation limits and springs take the scaled position conversion, not the one to
    // degrees: 1 becomes -0.08 and 10 becomes -0.8.
    EXPECT_FLOAT_EQ(j.RotationLowLimit.x, -0.08f);
    EXPECT_FLOAT_EQ(j.SpringRotate.x, -0.8f);

    // Without a centre bone a loose body hangs on bone 0.
    w.bones[1].name = "腰";
    EXPECT_EQ(Read(w)->Rigidbodies[1].AssociatedBoneIndex, 0);
}

TEST(PmdReader, HostileCountsFailCleanly) {
    PmdWriter w;
    auto bytes = w.Build();
    // The vertex count follows the 3 + 4 + 20 + 256 header bytes.
    for (std::uint8_t b : {0xFF, 0x7F}) {
        auto damaged = bytes;
        // With the top byte 0xFF the count is -1 as a signed 32-bit number, and with 0x7F it is
        // 2147483647. Both must end as a plain end of stream; an allocation failure from reserving
        // room for that many vertices would be a different exception and fail the test.
        damaged[283] = damaged[284] = damaged[285] = 0xFF;
        damaged[286] = b;
        EXPECT_THROW(Read(damaged), engine::EndOfStreamException);
    }
}

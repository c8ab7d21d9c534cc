// The model build on small files made by the test writer: bones and their dictionaries, the
// mesh, blend shapes, materials, the bone-physics hook, the avatar maker and the public loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ModelBuildSupport.h"
#include "PmxWriter.h"
#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/SkinnedMeshRenderer.h"
#include "model/AvatarMaker.h"
#include "model/MMDModel.h"
#include "model/MaterialLoader.h"
#include "model/PMXModelLoader.h"
#include "model/SwayPMXRuntimeGenerate.h"

using namespace modelbuild_test;
using engine::Transform;
using engine::Vector3;
using Figura::Rendo3D::MMDModel;
using testsupport::PmxWriter;

namespace {

// A parent of -1 puts the bone directly under the model root. The position is in file units,
// before the build scales it and negates X and Z, and it defaults to the origin.
PmxWriter::Bone B(const std::string& name, std::int64_t parent, testsupport::F3 position = {}) {
    PmxWriter::Bone b;
    b.name = name;
    b.parent = parent;
    b.position = position;
    return b;
}

// Four vertices, two triangles in one part, one bone.
PmxWriter Base() {
    // Faces hold vertex indices and faceCount counts indices, not triangles, so the single part
    // covers both triangles with 6. A test that changes the faces has to change faceCount with
    // them.
    PmxWriter w;
    w.name = "Small";
    w.vertices.resize(4);
    // The four points zigzag: (0,0,0), (1,1,0), (2,0,0), (3,1,0). Neither triangle has zero area.
    for (int i = 0; i < 4; ++i) w.vertices[static_cast<std::size_t>(i)].position = {float(i), float(i % 2), 0};
    w.faces = {0, 1, 2, 1, 2, 3};
    w.bones = {B("センター", -1)};
    w.materials.resize(1);
    w.materials[0].name = "body";
    w.materials[0].faceCount = 6;
    return w;
}

// Type 1 marks a vertex morph. Entries are stored in the order given, with repeated and
// out-of-range indices kept, because the tests feed such lists to the build on purpose. The moves
// go along Y only, the axis that keeps its sign on import.
PmxWriter::Morph VertexMorph(const std::string& name, std::vector<std::pair<std::int64_t, float>> moves) {
    PmxWriter::Morph m;
    m.name = name;
    m.type = 1;
    for (auto [index, dy] : moves) m.offsets.push_back({index, 0, {0, dy, 0}});
    return m;
}

// Keeps the directory and the file path together, so a test holds one of these in scope for as
// long as it needs the file. The file name matters too: the built mesh takes it as its own name.
struct ModelFile {
    TempDir dir;
    std::string path;
    explicit ModelFile(const PmxWriter& w, const std::string& name = "m.pmx") {
        path = (dir.path / name).string();
        w.Save(path);
    }
};

// Drives the import coroutine to its end on the app and returns its result, which is null when the
// build fails, so callers assert on it before use. The lambda holds its own copy of the path. The
// true argument makes the renderer start enabled.
MMDModel* Import(TestApp& app, const std::string& path) {
    return Await<MMDModel*>(app, [path] { return MMDModel::ImportModel(path, true); });
}

std::string NameOf(const engine::Ref<Transform>& t) { return t ? t->gameObject()->name : "(none)"; }

}  // namespace

TEST(ModelBuild, BonesHangUnderRootWithTheirFileParentsAndOffsets) {
    PmxWriter w = Base();
    // The order is deliberate: bone 1 names bone 3 as its parent before bone 3 exists, so parents
    // can only be linked once the whole list has been created. With four bones, 99 is out of range
    // and falls back to the root. The late child sits at 15 and its parent at 12, which leaves a
    // local offset of 3 units.
    w.bones = {B("センター", -1, {0, 10, 0}), B("late child", 3, {0, 15, 0}), B("stray", 99, {1, 1, 1}),
               B("上半身", 0, {0, 12, 0})};
    ModelFile file(w);
    TestApp app;
    MMDModel* model = Import(app, file.path);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->gameObject()->name, "Small");
    Transform* root = model->ModelRootTransform.get();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent(), model->transform());
    const auto& bones = model->SkinnedMeshRenderer->bones();
    ASSERT_EQ(bones.size(), 4u);
    EXPECT_EQ(bones[0]->parent(), root);
    EXPECT_EQ(bones[2]->parent(), root);  // parent index past the last bone
    EXPECT_EQ(bones[1]->parent(), bones[3].get());  // a parent later in the file
    // Local offsets from the parent, in the engine's space (X and Z negated, 0.08 per unit).
    EXPECT_LT((bones[1]->localPosition() - Vector3(0, 3 * 0.08f, 0)).magnitude(), 1e-5f);
    // The stray bone hangs under the root, so its offset is its whole file position: (1, 1, 1)
    // becomes (-0.08, 0.08, -0.08).
    EXPECT_LT((bones[2]->localPosition() - Vector3(-0.08f, 0.08f, -0.08f)).magnitude(), 1e-5f);
    for (const auto& b : bones) EXPECT_EQ(b->localRotation(), engine::Quaternion::identity);
    // Bind poses are the bones' world-to-local matrices; the renderer starts shown here.
    EXPECT_EQ(model->Mesh->bindposes().size(), 4u);
    EXPECT_TRUE(model->SkinnedMeshRenderer->enabled());
}

TEST(ModelBuild, BoneDictionariesMapSecondaryBonesToTheirHumanoidBones) {
    PmxWriter w = Base();
    // Indices used below: 1 上半身, 2 上半身2, 3 胸上, 4 右胸, 5 and 6 左足, 7 左足D, 8 首, 9 首2, 10 右足首, 11
    // 右鞋飾り, 12 鞋飾, 13 右足先EX, 14 右ひざD.
    w.bones = {B("センター", -1), B("上半身", 0),    B("上半身2", 1),   B("胸上", 1),    B("右胸", 1),
               B("左足", 0),      B("左足", 0),      B("左足D", 0),     B("首", 2),      B("首2", 8),
               B("右足首", 5),    B("右鞋飾り", 10), B("鞋飾", 10),     B("右足先EX", 10), B("右ひざD", 0)};
    ModelFile file(w);
    TestApp app;
    MMDModel* model = Import(app, file.path);
    ASSERT_NE(model, nullptr);  // two humanoid bones of one name do not fail the build
    const auto& bones = model->SkinnedMeshRenderer->bones();
    // Both dictionaries are keyed by the bone object and not by its name, which is how two bones
    // called 左足 can have separate entries. Find gives null for a bone that has no entry.
    auto index = [&](int i) { return model->OriginalBone_IndexDictionary.Find(bones[static_cast<std::size_t>(i)].get()); };
    auto target = [&](int i) -> std::string {
        const auto* t = model->Alt_OriginalBoneDictionary.Find(bones[static_cast<std::size_t>(i)].get());
        return t ? NameOf(*t) : "(none)";
    };
    // Humanoid names, both objects of a repeated name included; 上半身2 is humanoid.
    for (int i : {0, 1, 2, 5, 6, 8, 10}) {
        ASSERT_NE(index(i), nullptr) << i;
        EXPECT_EQ(*index(i), i);
    }
    // Seven is the length of the list above, so this also proves that no secondary bone got an
    // index.
    EXPECT_EQ(model->OriginalBone_IndexDictionary.size(), 7u);
    // A secondary bone maps only if its humanoid bone is in the file: 右ひざD stays unmapped because
    // there is no 右ひざ here. 鞋飾 lacks the side that 右鞋飾り has, and 上半身2 is humanoid itself, so
    // neither has a target.
    struct Case {
        int bone;
        const char* target;
    } cases[] = {{3, "上半身"}, {4, "上半身"}, {7, "左足"}, {9, "首"}, {11, "右足首"}, {12, "(none)"},
                 {13, "(none)"}, {14, "(none)"}, {2, "(none)"}};
    for (const auto& c : cases) EXPECT_EQ(target(c.bone), c.target) << NameOf(bones[static_cast<std::size_t>(c.bone)]);
    // The first of the two 左足 objects wins.
    EXPECT_EQ(model->Alt_OriginalBoneDictionary.Find(bones[7].get())->get(), bones[5].get());
}

TEST(ModelBuild, MeshChannelsAndVertexMorphs) {
    PmxWriter w = Base();
    // V is flipped on import: 0.125 in the file becomes 1 - 0.125 = 0.875 in the mesh, while U
    // stays as it is.
    w.vertices[1].uv = {0.25f, 0.125f};
    w.vertices[2].deformType = 2;  // BDEF4, weights kept as stored
    // These add up to 0.75, so a build that normalised them would give 0.667 and 0.333 and fail
    // the checks below.
    w.vertices[2].weights = {0.5f, 0.25f, 0, 0};
    // Valid vertex indices are 0 to 3. "outside" has only 4 and -1 and "empty" has nothing, so
    // neither becomes a shape, while "one" keeps its entry for vertex 2 and loses the one for 4.
    w.morphs = {VertexMorph("smile", {{1, 1}, {3, 2}, {1, 5}}), VertexMorph("smile", {{0, 9}}),
                VertexMorph("outside", {{4, 1}, {-1, 1}}), VertexMorph("one", {{2, 1}, {4, 1}}),
                VertexMorph("empty", {})};
    PmxWriter::Morph material;
    // The morph shares its name with the part's material, and that match alone selects the void
    // shader at the end of the test.
    material.name = "body";
    material.type = 8;
    material.offsets.push_back({0, 0, std::vector<float>(28, 1.0f)});
    w.morphs.push_back(material);
    ModelFile file(w);
    TestApp app;
    MMDModel* model = Import(app, file.path);
    ASSERT_NE(model, nullptr);
    const engine::Mesh& mesh = *model->Mesh;
    EXPECT_EQ(mesh.name, "m.pmx");
    EXPECT_EQ(mesh.indexFormat(), engine::IndexFormat::UInt32);
    EXPECT_EQ(mesh.GetTriangles(0), (std::vector<int>{0, 1, 2, 1, 2, 3}));
    EXPECT_FLOAT_EQ(mesh.uv()[1].x, 0.25f);
    EXPECT_FLOAT_EQ(mesh.uv()[1].y, 0.875f);
    EXPECT_FLOAT_EQ(mesh.boneWeights()[2].weight0, 0.5f);
    EXPECT_FLOAT_EQ(mesh.boneWeights()[2].weight1, 0.25f);

    // The first "smile" wins; its later entry for vertex 1 overwrites the earlier one.
    ASSERT_EQ(mesh.blendShapeCount(), 2);
    EXPECT_EQ(mesh.GetBlendShapeName(0), "smile");
    EXPECT_EQ(mesh.GetBlendShapeName(1), "one");
    const auto& smile = mesh.GetBlendShapeFrame(0, 0);
    EXPECT_EQ(smile.weight, 100.0f);
    EXPECT_EQ(smile.indices, (std::vector<std::uint32_t>{1, 3}));
    // The entries for vertex 1 are not added up: the result is 5 units and not 6. It takes the
    // place of the first entry, ahead of vertex 3.
    EXPECT_FLOAT_EQ(smile.deltaVertices[0].y, 5 * 0.08f);
    EXPECT_FLOAT_EQ(smile.deltaNormals[0].y, mesh.normals()[1].y);
    EXPECT_EQ(mesh.GetBlendShapeFrame(1, 0).indices, (std::vector<std::uint32_t>{2}));
    // Two deltas from "smile" and one from "one"; dropped entries take no room.
    EXPECT_EQ(mesh.blendShapeDeltaCount(), 3u);

    // The part named like a material morph draws nothing.
    EXPECT_EQ(model->MaterialMorphNames, (std::vector<std::string>{"body"}));
    ASSERT_TRUE(model->Materials[0]->shader());
    EXPECT_EQ(model->Materials[0]->shader()->name, "Custom/VoidShader");
}

TEST(ModelBuild, PartsOutsideTheIndexArrayStayEmpty) {
    TestApp app;
    auto* model = engine::GameObject::Create("m")->AddComponent<MMDModel>();
    model->RawMMDModel = std::make_shared<Figura::Model::RawMMDModel>();
    // Nine indices, so a part fits when its start is not negative and start plus length is at most
    // 9. 3 + 6 just fits, 8 + 2 and 7 + 3 reach 10, and an empty part starting at 9 is still
    // accepted.
    const std::vector<int> triangles = {0, 1, 2, 1, 2, 3, 0, 2, 3};
    struct Case {
        int start, length;
        bool filled;
    } cases[] = {{0, 3, true}, {3, 6, true}, {8, 2, false}, {7, 3, false}, {-3, 3, false}, {9, 0, true}};
    for (const auto& c : cases) {
        Figura::Model::Part p;
        p.BaseShift = c.start;
        p.TriangleIndexNum = c.length;
        model->RawMMDModel->Parts.push_back(p);
    }
    engine::Mesh mesh;
    mesh.SetVertices(std::vector<Vector3>(4));
    engine::LogCapture log;
    model->FillSubMesh(mesh, 3, triangles);
    ASSERT_EQ(mesh.subMeshCount(), 6);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto got = mesh.GetTriangles(static_cast<int>(i));
        // The empty part at 9 and a refused part both have size 0, so only the log count on the
        // next line tells them apart.
        EXPECT_EQ(got.size(), cases[i].filled ? static_cast<std::size_t>(cases[i].length) : 0u) << i;
        EXPECT_EQ(log.Count("too many triangles in model part " + std::to_string(i)), cases[i].filled ? 0 : 1);
    }
    EXPECT_EQ(mesh.GetTriangles(1), (std::vector<int>{1, 2, 3, 0, 2, 3}));
}

TEST(ModelBuild, RenderOrderKeepsPartOrderWithinAQueue) {
    // In a run of equal queues the first two keep their value and later ones go up by one each:
    // four times 2000 gives 2000, 2000, 2001, 2002. A different value between them ends the run,
    // which leaves the last case unchanged.
    struct Case {
        std::vector<int> queues, expected;
    } cases[] = {{{2000, 2000, 2000, 3000}, {2000, 2000, 2001, 3000}},
                 {{3000, 2000, 2000}, {3000, 2000, 2000}},
                 {{2000, 2000, 2000, 2000}, {2000, 2000, 2001, 2002}},
                 {{2500, 2000, 2001, 2000}, {2500, 2000, 2001, 2000}}};
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (int q : c.queues) {
            materials.push_back(std::make_shared<engine::Material>(nullptr));
            materials.back()->SetRenderQueue(q);
        }
        // The queues change in place through the shared pointers, so the same list is read back
        // afterwards.
        MMDModel::ReorderRender(materials);
        std::vector<int> got;
        for (const auto& m : materials) got.push_back(m->renderQueue());
        EXPECT_EQ(got, c.expected);
    }
    // An empty list has no first material to compare with and must simply return.
    MMDModel::ReorderRender({});
}

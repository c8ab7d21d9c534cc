/*
 * Builds avatar models in memory, loads them through the model loader and checks the resulting
 * scene objects, meshes, materials and expressions. One generator writes the same avatar in the
 * 0.x or the 1.0 layout, so a single set of expectations can be run on both and differ just where
 * the axis mirroring differs. A sample file on disk covers a larger 1.0 model. The refusal cases
 * start from a good generated avatar, spoil one thing and expect an exception with no scene
 * objects left over. The fixture's app drives the loads that go through a task.
 */
#include <gtest/gtest.h>

#include "GlbWriter.h"
#include "ModelBuildSupport.h"
#include "ModelFixtures.h"
#include "TestApp.h"
#include "engine/Animator.h"
#include "engine/File.h"
#include "engine/MeshRenderer.h"
#include "engine/SkinnedMeshRenderer.h"
#include "model/VRMBlendShapeProxy.h"
#include "model/VrmModelLoader.h"

using namespace VRM;
using engine::Vector2;
using engine::Vector3;
using nlohmann::json;
using testsupport::GlbWriter;

namespace {

// Counts the humanoid slots that have a bone name in the avatar. The avatar pointer is
// dereferenced unchecked, so the animator must already have one.
int MappedSlots(const engine::Animator& animator) {
    int n = 0;
    for (int i = 0; i < engine::HumanTrait::BoneCount; ++i)
        if (!animator.avatar()->GetBoneName(static_cast<engine::HumanBodyBones>(i)).empty()) ++n;
    return n;
}

// A small VRM: a skeleton with the required humanoid bones, one skinned mesh of two triangles
// (front vertex at `frontZ`) with a sparse morph target, one textured material and a Joy clip.
GlbWriter SmallVrm(int major) {
    // The numbers returned by the Add calls are indices that the JSON below refers to. The refusal
    // test also addresses accessors by position (0 is the positions, 2 the triangle indices), so a
    // new or reordered Add call here changes what those cases damage.
    GlbWriter w;
    auto& j = w.json;
    const float front = major == 0 ? -1.0f : 1.0f;  // 0.x faces -Z, 1.0 faces +Z
    // Nodes: 0 hips, 1 spine, 2 head, 3/4 upper legs, 5/6 lower legs, 7/8 feet, 9/10 upper arms,
    // 11/12 lower arms, 13/14 hands, 15 the mesh.
    const char* names[] = {"Hips", "Spine", "Head", "LUL", "RUL", "LLL", "RLL", "LF", "RF",
                           "LUA", "RUA", "LLA", "RLA", "LH", "RH", "Body"};
    // Entry i lists the children of node i, in the same order as the names: hips {1, 3, 4} hold
    // the spine and both upper legs. Node 15 is in no list, so the mesh stays outside the
    // skeleton.
    const std::vector<std::vector<int>> children = {{1, 3, 4}, {2, 9, 10}, {}, {5}, {6}, {7}, {8}, {}, {},
                                                    {11}, {12}, {13}, {14}, {}, {}, {}};
    for (int i = 0; i < 16; ++i) {
        // The offsets vary with the index to keep neighbouring bones apart: node 1 gets x = 0.1,
        // node 2 gets 0.2 and node 3 is back at 0.
        json n = {{"name", names[i]}, {"translation", {0.1 * (i % 3), 0.1, 0.05}}};
        // glTF does not allow an empty children array, so leaves leave the key out.
        if (!children[i].empty()) n["children"] = children[i];
        j["nodes"].push_back(n);
    }
    j["nodes"][0]["rotation"] = {0.0, 0.7071068, 0.0, 0.7071068};  // 90° about +Y
    // nlohmann reads a braced list of pairs that start with a string as an object, so json::array
    // says outright that this is an array with one object in it. The same form is used for the
    // other one-element lists.
    j["scenes"] = json::array({{{"nodes", {0, 15}}}});
    j["scene"] = 0;
    int pos = w.AddFloats({0, 0, front, 1, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3");
    // Vertex 2 has V = 0.25 and not 0 or 1, so that a vertical flip shows up as 0.75 on one
    // vertex.
    int uv = w.AddFloats({0, 0, 1, 0, 0, 0.25f, 1, 1}, "VEC2");
    int idx = w.AddUShorts({0, 1, 2, 1, 3, 2}, "SCALAR");
    // These are positions in the skin's joint list, not node numbers, though here the two agree
    // because the list is {0, 1, 2}. Vertices 2 and 3 hang on joint 2, which the case with a
    // shortened joint list relies on.
    int joints = w.AddUShorts({0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}, "VEC4");
    // Vertex 0 is shared equally by joints 0 and 1, and the other vertices follow one joint with
    // full weight. Each group of four adds up to 1.
    int weights = w.AddFloats({0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    // The sparse form stores a value for vertex 2 alone out of four; the others have to come out
    // as zero offsets.
    int morph = w.AddSparseVec3(4, {2}, {0.5f, 0, 0.25f});
    // glTF matrices are column by column, so the translation is the last four numbers of each row
    // here: (2, 0, 0) for joint 1 and (0, 0, 3) for joint 2. One lies along X and one along Z, so
    // each of the two mirrors changes the sign of exactly one of them.
    int ibm = w.AddFloats(std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                             1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1,  //
                                             1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1},
                          "MAT4");
    j["skins"] = json::array({{{"joints", {0, 1, 2}}, {"inverseBindMatrices", ibm}}});
    j["nodes"][15]["mesh"] = 0;
    j["nodes"][15]["skin"] = 0;
    j["meshes"] = json::array({{{"name", "Body"},
                                {"extras", {{"targetNames", {"smile"}}}},
                                {"primitives",
                                 {{{"attributes", {{"POSITION", pos}, {"TEXCOORD_0", uv}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
                                   {"indices", idx},
                                   {"material", 0},
                                   {"targets", {{{"POSITION", morph}}}}}}}}});
    // A 1 x 1 PNG (red).
    static const std::uint8_t png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                       0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                                       0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
                                       0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
                                       0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    int view = w.AddView(png, sizeof png);
    j["images"] = json::array({{{"name", "skin"}, {"bufferView", view}, {"mimeType", "image/png"}}});
    j["textures"] = json::array({{{"source", 0}}});
    j["materials"] = json::array({{{"name", "Skin"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}});
    // One bone table feeds both layouts, which keeps the two skeletons identical. The numbers are
    // the node indices from above.
    const std::vector<std::pair<const char*, int>> bones = {
        {"hips", 0},          {"spine", 1},         {"head", 2},          {"leftUpperLeg", 3},  {"rightUpperLeg", 4},
        {"leftLowerLeg", 5},  {"rightLowerLeg", 6}, {"leftFoot", 7},      {"rightFoot", 8},     {"leftUpperArm", 9},
        {"rightUpperArm", 10}, {"leftLowerArm", 11}, {"rightLowerArm", 12}, {"leftHand", 13},     {"rightHand", 14}};
    // The two branches describe the same avatar in different terms. 0.x binds a morph by mesh
    // index with a weight up to 100 and finds materials by name; 1.0 binds by node index with a
    // weight up to 1 and finds materials by index. The weights 80 and 0.8 must therefore give the
    // same result.
    if (major == 0) {
        json list = json::array();
        // 0.x wants an array of records that each carry the bone name, while 1.0 below wants an
        // object keyed by that name.
        for (auto [name, node] : bones) list.push_back({{"bone", name}, {"node", node}});
        j["materials"][0]["extensions"] = json::object();
        j["extensions"]["VRM"] = {
            {"meta", {{"title", "small"}, {"version", "1"}, {"author", "tests"}}},
            {"humanoid", {{"humanBones", list}}},
            {"materialProperties",
             {{{"name", "Skin"},
               {"shader", "VRM/MToon"},
               {"floatProperties", {{"_BlendMode", 0}, {"_CullMode", 0}}},
               {"vectorProperties", {{"_Color", {1, 1, 1, 1}}, {"_ShadeColor", {0.5, 0.5, 0.5, 1}}, {"_MainTex", {1, 1, 0, 0}}}},
               {"textureProperties", {{"_MainTex", 0}}}}}},
            {"blendShapeMaster",
             {{"blendShapeGroups",
               {{{"name", "Joy"},
                 {"presetName", "joy"},
                 {"binds", {{{"mesh", 0}, {"index", 0}, {"weight", 80}}}},
                 {"materialValues",
                  {{{"materialName", "Skin"}, {"propertyName", "_Color"}, {"targetValue", {1, 0, 0, 1}}},
                   {{"materialName", "Skin"}, {"propertyName", "_MainTex_ST"}, {"targetValue", {0.5, 0.5, 0.25, 0}}}}}},
                {{"name", "Sorrow"}, {"presetName", "sorrow"}, {"binds", {{{"mesh", 0}, {"index", 0}, {"weight", 100}}}}}}}}}};
    } else {
        json map = json::object();
        for (auto [name, node] : bones) map[name] = {{"node", node}};
        j["materials"][0]["extensions"]["VRMC_materials_mtoon"] = {{"specVersion", "1.0"}, {"shadeColorFactor", {0.5, 0.5, 0.5}}};
        j["extensionsUsed"] = {"VRMC_vrm", "VRMC_materials_mtoon"};
        j["extensions"]["VRMC_vrm"] = {
            {"specVersion", "1.0"},
            {"meta", {{"name", "small"}, {"version", "1"}, {"authors", {"tests"}}}},
            {"humanoid", {{"humanBones", map}}},
            {"expressions",
             {{"preset",
               {{"happy",
                 {{"morphTargetBinds", {{{"node", 15}, {"index", 0}, {"weight", 0.8}}}},
                  {"materialColorBinds", {{{"material", 0}, {"type", "color"}, {"targetValue", {1, 0, 0, 1}}}}},
                  {"textureTransformBinds", {{{"material", 0}, {"scale", {0.5, 0.5}}, {"offset", {0.25, 0}}}}}}},
                {"sad", {{"morphTargetBinds", {{{"node", 15}, {"index", 0}, {"weight", 1.0}}}}}}}}}}};
    }
    return w;
}

// Fixture with one app per test. Load goes through the task-based entry point even when async is
// false, and the flag is merely passed on as the second load option. A refused file comes back as
// a null pointer here, not as an exception, so callers must check the result before using it.
struct VrmLoader : ::testing::Test {
    TestApp app;
    VrmInstance* Load(const std::vector<std::uint8_t>& bytes, bool async = false) {
        // The lambda captures the bytes by value and so does not depend on the caller's vector,
        // which may be a temporary.
        return modelbuild_test::Await<VrmInstance*>(app, [bytes, async]() -> engine::Task<VrmInstance*> {
            return VrmModelLoader::LoadAsync(bytes, VrmLoadOptions{false, async, false});
        });
    }
};

}  // namespace

TEST_F(VrmLoader, TheSampleFileGivesAHumanoidWhoseHappyExpressionMovesTheTexture) {
    PARLORA_REQUIRE_FIXTURE(path, "models/vrm/expressions_overrides.vrm");
    VrmInstance* vrm = Load(engine::File::ReadAllBytes(path), true);
    ASSERT_NE(vrm, nullptr);
    EXPECT_EQ(vrm->specMajor, 1);
    EXPECT_EQ(vrm->meta.name, "isBinary overrides");
    EXPECT_EQ(vrm->humanBoneCount, 22);
    auto* animator = vrm->gameObject()->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->isHuman());
    // Counting the avatar's slots checks the loader's own figure of 22 against what the animator
    // really received.
    EXPECT_EQ(MappedSlots(*animator), 22);
    ASSERT_EQ(vrm->textures.size(), 3u);
    for (auto& t : vrm->textures) EXPECT_NE(t, nullptr);
    ASSERT_EQ(vrm->materials.size(), 4u);
    auto& window = *vrm->materials[0];
    EXPECT_EQ(window.mainTexture(), vrm->textures[0]);
    // glTF offset (0, 0) scale 0.125 is the engine's offset (0, 1 - 0.125), rows bottom first.
    EXPECT_EQ(window.mainTextureScale(), Vector2(0.125f, 0.125f));
    EXPECT_EQ(window.mainTextureOffset(), Vector2(0.0f, 0.875f));
    // Renderers come out of the load switched off, and the model stays hidden until ShowMeshes is
    // called.
    for (auto& r : vrm->renderers) EXPECT_FALSE(r->enabled());
    vrm->ShowMeshes();
    for (auto& r : vrm->renderers) EXPECT_TRUE(r->enabled());

    auto* proxy = vrm->gameObject()->GetComponent<VRMBlendShapeProxy>();
    ASSERT_NE(proxy, nullptr);
    // The 1.0 preset "happy" is looked up under the 0.x name Joy, so code written for the old
    // presets finds it as well.
    const auto joy = BlendShapeKey::CreateFromPreset(BlendShapePreset::Joy);
    ASSERT_NE(proxy->FindClip(joy), nullptr);
    proxy->ImmediatelySetValue(joy, 0.4f);  // a binary clip below one half stays off
    EXPECT_EQ(window.mainTextureOffset(), Vector2(0.0f, 0.875f));
    proxy->ImmediatelySetValue(joy, 1.0f);  // "happy": glTF offset (0.875, 0), scale 0.125
    EXPECT_EQ(window.mainTextureOffset(), Vector2(0.875f, 0.875f));
    EXPECT_EQ(window.mainTextureScale(), Vector2(0.125f, 0.125f));
    // Going back to 0 must bring back the material's own offset, not leave the last expression's
    // value behind.
    proxy->ImmediatelySetValue(joy, 0.0f);
    EXPECT_EQ(window.mainTextureOffset(), Vector2(0.0f, 0.875f));
}

TEST_F(VrmLoader, BothVersionsFaceForwardWithTheirSkinMorphsMaterialsAndExpressions) {
    // Both rounds share the fixture's app, and the trace names the version in a failure message.
    for (int major : {0, 1}) {
        SCOPED_TRACE(major);
        VrmInstance* vrm = Load(SmallVrm(major).Bytes());
        ASSERT_NE(vrm, nullptr);
        EXPECT_EQ(vrm->specMajor, major);
        EXPECT_EQ(vrm->meta.name, "small");
        auto* root = vrm->gameObject();
        EXPECT_TRUE(root->GetComponent<engine::Animator>()->isHuman());
        auto* body = root->transform()->Find("Body");
        ASSERT_NE(body, nullptr);
        auto* renderer = body->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        auto& mesh = *renderer->sharedMesh();
        // The front vertex faces +Z in both; 1.0 mirrors X, 0.x mirrors Z.
        EXPECT_EQ(mesh.vertices()[0], Vector3(0, 0, 1));
        EXPECT_EQ(mesh.vertices()[1], major == 0 ? Vector3(1, 0, 0) : Vector3(-1, 0, 0));
        // V runs up; the mirror turns the winding.
        EXPECT_EQ(mesh.uv()[2], Vector2(0.0f, 0.75f));
        // The last two corners of each triangle are swapped: (0, 1, 2) becomes (0, 2, 1) and (1,
        // 3, 2) becomes (1, 2, 3). Without the swap the mirrored faces would point inwards.
        EXPECT_EQ(mesh.GetTriangles(0), (std::vector<int>{0, 2, 1, 1, 2, 3}));
        EXPECT_EQ(renderer->bones().size(), 3u);
        // Vertex 0 has two equal influences of 0.5, so this holds whichever of them is stored
        // first.
        EXPECT_EQ(mesh.boneWeights()[0].weight1, 0.5f);
        // The inverse bind matrix of bone 1 translates along the mirrored axis.
        EXPECT_EQ(mesh.bindposes()[1].m03, major == 0 ? 2.0f : -2.0f);
        EXPECT_EQ(mesh.bindposes()[2].m23, major == 0 ? -3.0f : 3.0f);
        // The sparse target moves vertex 2 only.
        ASSERT_EQ(mesh.blendShapeCount(), 1);
        EXPECT_EQ(mesh.GetBlendShapeName(0), "smile");
        // The arrays are sized to the four vertices of the mesh before the frame is read into
        // them.
        std::vector<Vector3> dv(4), dn(4), dt(4);
        mesh.GetBlendShapeFrameVertices(0, 0, dv, dn, dt);
        EXPECT_EQ(dv[2], major == 0 ? Vector3(0.5f, 0, -0.25f) : Vector3(-0.5f, 0, 0.25f));
        EXPECT_EQ(dv[0], Vector3());
        // A mirror turns the sense of rotations: the hips' quarter turn about +Y reads as -90°.
        EXPECT_NEAR(root->transform()->Find("Hips")->localEulerAngles().y, 270.0f, 0.01f);

        auto& material = *vrm->materials.at(0);
        // Both versions end on the same shader, although the 0.x file names "VRM/MToon" in its
        // material properties.
        EXPECT_EQ(material.shader()->name, "VRM10/MToon10");
        EXPECT_NE(material.mainTexture(), nullptr);
        auto* proxy = root->GetComponent<VRMBlendShapeProxy>();
        const auto joy = BlendShapeKey::CreateFromPreset(BlendShapePreset::Joy);
        const auto sorrow = BlendShapeKey::CreateFromPreset(BlendShapePreset::Sorrow);
        // Both values are set before a single Apply, so the clips are combined in one pass and the
        // shared morph gets their sum.
        proxy->SetValue(joy, 1.0f);
        proxy->SetValue(sorrow, 0.5f);
        proxy->Apply();
        // Joy gives 80 x 1.0 and sorrow 100 x 0.5. The sum of 130 is expected as it is, without a
        // limit at 100.
        EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(0), 80.0f + 50.0f);
        EXPECT_EQ(material.color(), engine::Color(1, 0, 0, 1));
        EXPECT_EQ(material.mainTextureScale(), Vector2(0.5f, 0.5f));
        // The 0.x value is already in the engine's convention and is taken over unchanged. The 1.0
        // offset counts from the top, so V becomes 1 - 0 - 0.5 = 0.5.
        EXPECT_EQ(material.mainTextureOffset(), major == 0 ? Vector2(0.25f, 0.0f) : Vector2(0.25f, 0.5f));
        for (auto key : {joy, sorrow}) proxy->SetValue(key, 0.0f);
        proxy->Apply();
        EXPECT_EQ(renderer->GetBlendShapeWeight(0), 0.0f);
        // White is the base colour in both files: 0.x states it as _Color, and 1.0 has no colour
        // factor, for which glTF's default is white.
        EXPECT_EQ(material.color(), engine::Color(1, 1, 1, 1));
        EXPECT_EQ(material.mainTextureOffset(), Vector2(0.0f, 0.0f));
        // Removes this round's avatar before the next one is loaded; vrm and the references taken
        // from it must not be used after this.
        engine::Object::DestroyImmediate(root);
    }
}

TEST_F(VrmLoader, DamagedOrOutsideNamingFilesAreRefusedAndLeaveNothingBehind) {
    // Each edit spoils one aspect of an otherwise good 1.0 avatar. The index case leaves two
    // positions while the triangles still name vertex 3, and the cycle case makes the hips a child
    // of the head, which already hangs below them.
    struct Case {
        const char* label;
        std::function<void(GlbWriter&)> edit;
    } cases[] = {
        {"outside buffer", [](GlbWriter& w) { w.json["buffers"] = json::array({{{"uri", "../../secret.bin"}, {"byteLength", 4}}}); }},
        {"outside image", [](GlbWriter& w) { w.json["images"][0] = {{"uri", "/etc/passwd"}}; }},
        {"no VRM extension", [](GlbWriter& w) { w.json.erase("extensions"); }},
        {"accessor past its view", [](GlbWriter& w) { w.json["accessors"][0]["count"] = 1000; }},
        {"triangle index out of range", [](GlbWriter& w) { w.json["accessors"][2]["byteOffset"] = 0, w.json["accessors"][0]["count"] = 2; }},
        {"node cycle", [](GlbWriter& w) { w.json["nodes"][2]["children"] = {0}; }},
        {"joint outside the skin", [](GlbWriter& w) { w.json["skins"][0]["joints"] = {0, 1}; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        GlbWriter w = SmallVrm(1);
        c.edit(w);
        // The count is taken before the load, so equality afterwards means that a load that fails
        // midway has removed whatever it had created.
        const int before = modelbuild_test::SceneObjectCount();
        EXPECT_THROW(VrmModelLoader::Load(w.Bytes()), VrmLoadException);
        EXPECT_EQ(modelbuild_test::SceneObjectCount(), before);
    }
    // The cuts use the 0.x layout, so refusals are checked for both versions.
    auto good = SmallVrm(0).Bytes();
    // The lengths cover an empty input, the 12-byte GLB header alone, a break in the middle and a
    // file that lacks just its last three bytes. The explicit std::size_t gives the braced list a
    // single element type.
    for (std::size_t cut : {std::size_t{0}, std::size_t{12}, good.size() / 2, good.size() - 3}) {
        std::vector<std::uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(VrmModelLoader::Load(part), VrmLoadException) << cut;
    }
    // The asynchronous load reports the refusal through its task.
    std::vector<std::uint8_t> junk(64, 0x42);
    EXPECT_EQ(Load(junk, true), nullptr);
}

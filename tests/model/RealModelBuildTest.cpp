// The model build, the avatar and the public loader on real model files made by others.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "ModelBuildSupport.h"
#include "ModelFixtures.h"
#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/HumanBodyBones.h"
#include "engine/SkinnedMeshRenderer.h"
#include "model/MMDModel.h"
#include "model/AvatarMaker.h"
#include "model/MaterialLoader.h"
#include "model/PMXModelLoader.h"

using namespace modelbuild_test;
using engine::Transform;
using engine::Vector3;
using Figura::Rendo3D::MMDModel;

namespace {

// Each path becomes the parameter of a TEST_P run. The order matters: the naming function at the
// end calls index 0 "Pmx" and other indexes "Pmd", so a third entry would need a name of its own.
// The folder name matters too, since "school-uniform" in the path switches on extra checks.
const char* const kModels[] = {"models/school-uniform/School Uniform Miku.pmx", "models/miku-v2/miku_v2.pmd"};

Transform* Load(TestApp& app, const std::string& path) {
    return Await<Transform*>(app, [path] { return PMXModelLoader::LoadPMXModel(path, nullptr); });
}

float AngleDeg(const Vector3& a, const Vector3& b) {
    double c = Vector3::Dot(a, b) / (static_cast<double>(a.magnitude()) * b.magnitude());
    return static_cast<float>(std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / M_PI);
}

class RealModelBuild : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(RealModelBuild, BuildsBonesMorphsMaterialsDictionariesAndAvatar) {
    PARLORA_REQUIRE_FIXTURE(path, GetParam());
    TestApp app;
    // The material type is set by a static call, not per load, so it is fixed before the model is
    // loaded.
    MaterialLoader::SetUseMaterialType(MaterialLoader::MaterialType::Default);
    Transform* t = Load(app, path);
    ASSERT_NE(t, nullptr);
    auto* model = t->gameObject()->GetComponent<MMDModel>();
    ASSERT_NE(model, nullptr);
    // The expected values come from the parsed file kept on the model, so this test compares the
    // build with the reader's result. Whether the reader itself is right is checked in
    // RealModelFilesTest.cpp.
    const auto& raw = *model->RawMMDModel;
    EXPECT_EQ(t->gameObject()->name, raw.Name);

    // Bones: one object per file bone under "Root", named and parented as in the file.
    Transform* root = t->Find("Root");
    ASSERT_NE(root, nullptr);
    auto* renderer = root->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->enabled());
    const auto& bones = renderer->bones();
    ASSERT_EQ(bones.size(), raw.Bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        ASSERT_TRUE(bones[i]);
        EXPECT_EQ(bones[i]->gameObject()->name, raw.Bones[i].Name);
        const int p = raw.Bones[i].ParentIndex;
        // A parent index outside the bone list means "no parent", and such a bone hangs under
        // Root. That covers both formats: -1 is below the range, and the 65535 that a PMD file
        // uses is far above it.
        Transform* expected = p >= 0 && p < static_cast<int>(bones.size()) ? bones[static_cast<std::size_t>(p)].get() : root;
        EXPECT_EQ(bones[i]->parent(), expected) << raw.Bones[i].Name;
    }

    // Blend shapes: one per distinct vertex morph, a single frame at weight 100.
    std::set<std::string> morphNames;
    // The set merges morphs that share a name, and it leaves out other morph types and vertex
    // morphs without data, since none of these may add a blend shape.
    for (const auto& m : raw.Morphs)
        if (m.Type == Figura::Model::MorphType::MorphTypeVertex && m.DataCount() > 0) morphNames.insert(m.Name);
    const auto& mesh = *renderer->sharedMesh();
    EXPECT_EQ(mesh.blendShapeCount(), static_cast<int>(morphNames.size()));
    // Keeps the equality above from passing with zero on both sides.
    EXPECT_GT(mesh.blendShapeCount(), 10);
    for (int i = 0; i < mesh.blendShapeCount(); ++i) {
        EXPECT_TRUE(morphNames.count(mesh.GetBlendShapeName(i)));
        ASSERT_EQ(mesh.GetBlendShapeFrameCount(i), 1);
        EXPECT_EQ(mesh.GetBlendShapeFrameWeight(i, 0), 100.0f);
    }
    EXPECT_EQ(mesh.subMeshCount(), static_cast<int>(raw.Parts.size()));
    // 32-bit indices are expected whatever the model's size, even where the vertex count would fit
    // in 16 bits.
    EXPECT_EQ(mesh.indexFormat(), engine::IndexFormat::UInt32);

    // Materials: one per part, named after it, with its texture when the file is there.
    const auto& materials = renderer->sharedMaterials();
    ASSERT_EQ(materials.size(), raw.Parts.size());
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    int withTexture = 0, missing = 0;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const auto& part = raw.Parts[i].Material;
        EXPECT_EQ(materials[i]->name, part.Name);
        if (!part.Texture) {
            EXPECT_EQ(materials[i]->mainTexture(), nullptr);
            continue;
        }
        std::string rel = part.Texture->TexturePath;
        // Model files may write "tex\a.bmp". A backslash is an ordinary character in a POSIX path,
        // so without this step exists() and filename() would treat the whole text as one file
        // name.
        std::replace(rel.begin(), rel.end(), '\\', '/');
        if (std::filesystem::exists(folder / rel)) {
            ASSERT_NE(materials[i]->mainTexture(), nullptr) << rel;
            EXPECT_EQ(materials[i]->mainTexture()->name, std::filesystem::path(rel).filename().string());
            ++withTexture;
        } else {
            EXPECT_EQ(materials[i]->mainTexture(), nullptr) << rel;
            ++missing;
        }
    }
    EXPECT_GT(withTexture, 0);
    if (std::string(GetParam()).find("school-uniform") != std::string::npos) {
        // The uniform model must name at least one texture that is not on disk; otherwise the
        // branch for missing files would go untested.
        EXPECT_GT(missing, 0);
        EXPECT_GT(model->Alt_OriginalBoneDictionary.size(), 0u);
    }

    // Humanoid dictionaries and the avatar.
    EXPECT_GE(model->OriginalBone_IndexDictionary.size(), 40u);
    auto* animator = t->gameObject()->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->isHuman());
    EXPECT_TRUE(animator->applyRootMotion);
    EXPECT_EQ(animator->avatar()->name, raw.Name + "Avatar");
    EXPECT_EQ(animator->GetBoneTransform(engine::HumanBodyBones::Hips)->gameObject()->name, "センター");
    EXPECT_EQ(animator->GetBoneTransform(engine::HumanBodyBones::LeftHand)->gameObject()->name, "左手首");
    // The avatar is in place by now, and no AvatarMaker component may remain on the object.
    EXPECT_EQ(t->gameObject()->GetComponent<AvatarMaker>(), nullptr);
}

// The upper arm and the hand are laid along the model's right axis; the forearm keeps the model's
// own elbow bend (the PMD model's wrist lies about 4 degrees off the line), which no step of the pose straightens.
TEST_P(RealModelBuild, TPoseLaysTheArmsAlongTheLeftRightAxis) {
    PARLORA_REQUIRE_FIXTURE(path, GetParam());
    TestApp app;
    Transform* t = Load(app, path);
    ASSERT_NE(t, nullptr);
    auto* animator = t->gameObject()->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    using B = engine::HumanBodyBones;
    // The axis is the model's own, not the world's, so the check does not depend on how the model
    // is turned.
    const Vector3 right = t->right();
    struct Arm {
        B upper, lower, hand, middle;
        float sign;
    };
    for (const Arm& arm : {Arm{B::RightUpperArm, B::RightLowerArm, B::RightHand, B::RightMiddleProximal, 1},
                           Arm{B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, B::LeftMiddleProximal, -1}}) {
        // Points outward for both arms: right times 1 for the right arm, right times -1 for the
        // left, so one angle limit serves both.
        const Vector3 side = right * arm.sign;
        const Vector3 upper = animator->GetBoneTransform(arm.upper)->position();
        const Vector3 lower = animator->GetBoneTransform(arm.lower)->position();
        const Vector3 hand = animator->GetBoneTransform(arm.hand)->position();
        const Vector3 middle = animator->GetBoneTransform(arm.middle)->position();
        // A bone's direction is read from its own position to that of the next joint: upper arm to
        // lower arm here, hand to the first middle finger bone below.
        EXPECT_LT(AngleDeg(lower - upper, side), 2.0f) << "upper arm " << arm.sign;
        EXPECT_LT(AngleDeg(middle - hand, side), 2.0f) << "hand " << arm.sign;
    }
}

TEST_P(RealModelBuild, BindPoseSkinsEveryVertexToItsFilePosition) {
    PARLORA_REQUIRE_FIXTURE(path, GetParam());
    TestApp app;
    // Imports through MMDModel, not through PMXModelLoader, whose result the test above finds in a
    // T-pose. Here the baked vertices must still lie where the file puts them.
    MMDModel* model = Await<MMDModel*>(app, [path] { return MMDModel::ImportModel(path, true); });
    ASSERT_NE(model, nullptr);
    const auto& raw = *model->RawMMDModel;
    engine::Mesh baked;
    model->SkinnedMeshRenderer->BakeMesh(baked);
    ASSERT_EQ(baked.vertexCount(), static_cast<int>(raw.Vertices.size()));
    // A step of 97 samples the mesh: 23583 vertices give 244 checks, 12354 give 128.
    for (std::size_t i = 0; i < raw.Vertices.size(); i += 97) {
        const Vector3 expected = raw.Vertices[i].Coordinate;
        EXPECT_LT((baked.vertices()[i] - expected).magnitude(), 1e-4f) << "vertex " << i;
    }

    // A vertex held by one bone follows that bone's turn about its own position.
    const auto& weights = model->Mesh->boneWeights();
    // Looks for the first vertex with its full weight on one bone other than bone 0. With shared
    // weights the expected position below would be a blend of several bones.
    std::size_t v = 0;
    while (v < weights.size() && !(weights[v].weight0 == 1.0f && weights[v].boneIndex0 > 0)) ++v;
    ASSERT_LT(v, weights.size());
    Transform* bone = model->SkinnedMeshRenderer->bones()[static_cast<std::size_t>(weights[v].boneIndex0)].get();
    const engine::Quaternion turn = engine::Quaternion::Euler(0, 90, 0);
    // Multiplying from the left applies the turn in world space, on top of the bone's present
    // rotation. The vertex must therefore land at the bone's position plus its turned offset; a
    // vertex exactly on the bone would stay put.
    bone->SetRotation(turn * bone->rotation());
    model->SkinnedMeshRenderer->BakeMesh(baked);
    const Vector3 expected = bone->position() + turn * (raw.Vertices[v].Coordinate - bone->position());
    EXPECT_LT((baked.vertices()[v] - expected).magnitude(), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Files, RealModelBuild, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.index == 0 ? "Pmx" : "Pmd"); });

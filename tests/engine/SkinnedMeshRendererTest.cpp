#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A model object with "Root" carrying the renderer and two bones: B0 at (0, 1, 0) under Root and
// B1 at (0, 2, 0) under B0. Three vertices: on B0, on B1, and half on each.
struct Rig {
    GameObject* model = GameObject::Create("Model");
    Transform* root = GameObject::Create("Root", model->transform())->transform();
    Transform* b0 = GameObject::Create("B0", root)->transform();
    Transform* b1 = GameObject::Create("B1", b0)->transform();
    SkinnedMeshRenderer* renderer = root->gameObject()->AddComponent<SkinnedMeshRenderer>();
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();

    Rig() {
        b0->SetPosition({0, 1, 0});
        b1->SetPosition({0, 2, 0});
        mesh->SetVertices(std::vector<Vector3>{{1, 1, 0}, {1, 2, 0}, {1, 1.5f, 0}});
        mesh->SetNormals(std::vector<Vector3>{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
        BoneWeight w0, w1, half;
        w0.weight0 = 1;
        w1.boneIndex0 = 1;
        w1.weight0 = 1;
        half.boneIndex1 = 1;
        half.weight0 = 0.5f;
        half.weight1 = 0.5f;
        mesh->SetBoneWeights(std::vector<BoneWeight>{w0, w1, half});
        mesh->SetTriangles(std::vector<int>{0, 1, 2}, 0);
        mesh->SetBindposes(std::vector<Matrix4x4>{b0->worldToLocalMatrix(), b1->worldToLocalMatrix()});
        renderer->SetBones(std::vector<Transform*>{b0, b1});
        renderer->SetRootBone(root);
        renderer->SetSharedMesh(mesh);
    }
};

}  // namespace

TEST(SkinnedMeshRenderer, BakeMeshInBindPoseGivesTheMeshPositions) {
    TestApp app;
    Rig rig;
    rig.model->transform()->SetPosition({5, 0, 0});  // moving everything together changes nothing locally
    Mesh baked;
    rig.renderer->BakeMesh(baked);
    ASSERT_EQ(baked.vertexCount(), 3);
    for (int i = 0; i < 3; ++i) ExpectNear(baked.vertices()[i], rig.mesh->vertices()[i]);
    EXPECT_EQ(baked.GetTriangles(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(baked.blendShapeCount(), 0);
}

TEST(SkinnedMeshRenderer, BakeMeshFollowsPosedBonesAsComputedByHand) {
    TestApp app;
    Rig rig;
    // B1 turns 90 degrees about Z: its local +X goes to +Y. B0 moves up by 1.
    rig.b1->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    rig.b0->SetLocalPosition({0, 2, 0});
    Mesh baked;
    rig.renderer->BakeMesh(baked);
    // Vertex 0 rides B0: (1, 1, 0) + (0, 1, 0).
    ExpectNear(baked.vertices()[0], {1, 2, 0});
    // Vertex 1 is (1, 0, 0) from B1, which now stands at (0, 3, 0) turned: (0, 1, 0) from it.
    ExpectNear(baked.vertices()[1], {0, 4, 0});
    // Vertex 2 is half of each: B0 gives (1, 2.5, 0); B1 gives offset (1, -0.5, 0) turned to
    // (0.5, 1, 0) from (0, 3, 0) = (0.5, 4, 0). Mean (0.75, 3.25, 0).
    ExpectNear(baked.vertices()[2], {0.75f, 3.25f, 0});
    // Normals turn with the bones and are normalised.
    ExpectNear(baked.normals()[1], {0, 1, 0});
    ExpectNear(baked.normals()[2], Vector3(1, 1, 0).normalized());

    // The result is in the renderer's space: turning the whole model leaves it unchanged.
    rig.model->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
    Mesh again;
    rig.renderer->BakeMesh(again);
    ExpectNear(again.vertices()[2], {0.75f, 3.25f, 0});
}

TEST(SkinnedMeshRenderer, BakeMeshAppliesBlendShapeWeights) {
    TestApp app;
    Rig rig;
    std::vector<int> idx = {0};
    std::vector<Vector3> single = {{0, 0, 2}};
    rig.mesh->AddBlendShapeFrame("single", 100.0f, idx, single);
    std::vector<Vector3> at50 = {{0, 0, 1}}, at100 = {{0, 0, 4}};
    rig.mesh->AddBlendShapeFrame("two", 50.0f, idx, at50);
    rig.mesh->AddBlendShapeFrame("two", 100.0f, idx, at100);
    rig.renderer->SetSharedMesh(rig.mesh);

    struct Case {
        float single, two, expectedZ;
    } cases[] = {
        {0, 0, 0},
        {50, 0, 1},     // half of the single frame
        {100, 0, 2},
        {0, 25, 0.5f},  // below the first frame: scaled
        {0, 75, 2.5f},  // between frames: interpolated
        {0, 150, 7},    // past the last: extrapolated
        {100, 100, 6},  // shapes add up
    };
    for (const auto& c : cases) {
        rig.renderer->SetBlendShapeWeight(0, c.single);
        rig.renderer->SetBlendShapeWeight(1, c.two);
        Mesh baked;
        rig.renderer->BakeMesh(baked);
        EXPECT_NEAR(baked.vertices()[0].z, c.expectedZ, 1e-4f) << c.single << " " << c.two;
        ExpectNear(baked.vertices()[1], {1, 2, 0});
    }
    // Indices the mesh lacks are ignored.
    rig.renderer->SetBlendShapeWeight(5, 100);
    rig.renderer->SetBlendShapeWeight(-1, 100);
    EXPECT_EQ(rig.renderer->GetBlendShapeWeight(5), 0.0f);
    EXPECT_EQ(rig.renderer->GetBlendShapeWeight(0), 100.0f);
}

TEST(SkinnedMeshRenderer, MissingBonesAddNothingAndDoNotCrash) {
    TestApp app;
    Rig rig;
    Object::DestroyImmediate(rig.b1->gameObject());
    Mesh baked;
    rig.renderer->BakeMesh(baked);
    ExpectNear(baked.vertices()[0], {1, 1, 0});
    ExpectNear(baked.vertices()[2], {0.5f, 0.75f, 0});  // only B0's half remains
    // Bone indices past the bone list are skipped too.
    BoneWeight far;
    far.boneIndex0 = 7;
    far.weight0 = 1;
    rig.mesh->SetBoneWeights(std::vector<BoneWeight>{far, far, far});
    rig.renderer->BakeMesh(baked);
    ExpectNear(baked.vertices()[0], {0, 0, 0});
}

TEST(SkinnedMeshRenderer, CopiesOfTheModelSkinWithTheirOwnBonesAndShareTheMesh) {
    TestApp app;
    Rig rig;
    GameObject* copy = Object::Instantiate(rig.model);
    auto* renderer = copy->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer, rig.renderer);
    EXPECT_EQ(renderer->sharedMesh(), rig.mesh);
    ASSERT_EQ(renderer->bones().size(), 2u);
    EXPECT_TRUE(renderer->bones()[1]->IsChildOf(copy->transform()));
    EXPECT_TRUE(renderer->rootBone()->IsChildOf(copy->transform()));
    // Posing the copy moves only the copy's skin.
    renderer->bones()[0]->SetLocalPosition({0, 5, 0});
    Mesh mine, theirs;
    renderer->BakeMesh(mine);
    rig.renderer->BakeMesh(theirs);
    ExpectNear(mine.vertices()[0], {1, 5, 0});
    ExpectNear(theirs.vertices()[0], {1, 1, 0});
}

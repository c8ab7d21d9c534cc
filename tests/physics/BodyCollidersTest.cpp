/*
 * Builds a small humanoid rig from engine objects and checks the colliders generated around it.
 * Humanoid places the bones and gives the root an avatar, from which the generator finds the body
 * parts, and runtime points placed near the rig limit how large a collider may become. The
 * generator is called directly for sizes and masks, and through the tool component for its
 * one-time behaviour and messages. The last test needs no rig and measures chains of points alone.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/Animator.h"
#include "engine/AvatarBuilder.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/HumanDescription.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "physics/SwayStaticColliderFunc.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using SwayRuntime::SwayStaticColliderFunc;
using SwayRuntime::Mono::SwayColliderReader;
using SwayRuntime::Mono::SwayRuntimePoint;
using SwayRuntime::Mono::Tool::SwayColliderGenerateTool;

namespace {

// A T-posed humanoid: shoulders 0.4 apart, upper arms 0.25 long, hips 0.2 apart.
struct Humanoid {
    GameObject* root;
    std::map<std::string, Transform*> bones;
    // The parent must have been added before: an unknown name would make bones[parent] insert and
    // pass on a null transform. An empty name means the root. Positions are in world space, so
    // setting them from parent to child keeps later bones from being moved.
    Transform* Add(const std::string& name, const std::string& parent, Vector3 world) {
        auto* go = GameObject::Create(name, parent.empty() ? root->transform() : bones[parent]);
        go->transform()->SetPosition(world);
        return bones[name] = go->transform();
    }
    Humanoid() {
        root = GameObject::Create("Body");
        Add("Hips", "", {0, 1.0f, 0});
        Add("Spine", "Hips", {0, 1.1f, 0});
        Add("Neck", "Spine", {0, 1.45f, 0});
        Add("Head", "Neck", {0, 1.55f, 0});
        for (int side = 0; side < 2; ++side) {
            std::string s = side == 0 ? "Left" : "Right";
            // Mirrors the limbs across x: the left side is negative, the right side positive.
            float x = side == 0 ? -1.0f : 1.0f;
            Add(s + "UpperArm", "Spine", {0.2f * x, 1.4f, 0});
            Add(s + "LowerArm", s + "UpperArm", {0.45f * x, 1.4f, 0});
            Add(s + "Hand", s + "LowerArm", {0.7f * x, 1.4f, 0});
            Add(s + "UpperLeg", "Hips", {0.1f * x, 0.95f, 0});
            Add(s + "LowerLeg", s + "UpperLeg", {0.1f * x, 0.5f, 0});
            Add(s + "Foot", s + "LowerLeg", {0.1f * x, 0.08f, 0});
            Add(s + "Toes", s + "Foot", {0.1f * x, 0.02f, 0.12f});
        }
        engine::HumanDescription d;
        // Each bone carries its own humanoid name, so the name serves both as the human bone and
        // as the transform to find. This runs after all bones exist.
        for (auto& [name, t] : bones) d.human.push_back({name, name, {}});
        auto avatar = engine::AvatarBuilder::BuildHumanAvatar(root, d);
        root->AddComponent<engine::Animator>()->SetAvatar(avatar);
    }
};

// Needs unique object names, since a later duplicate replaces the earlier one. Looking up a
// missing name with [] yields null, so check with count before dereferencing a doubtful one.
std::map<std::string, SwayColliderReader*> ByName(const std::vector<SwayColliderReader*>& list) {
    std::map<std::string, SwayColliderReader*> out;
    for (auto* r : list) out[r->gameObject()->name] = r;
    return out;
}

}  // namespace

TEST(BodyColliders, SizedFromTheRigAndShrunkClearOfTheirGroupsPoints) {
    engine::Player player;
    Humanoid h;
    ASSERT_TRUE(h.root->GetComponent<engine::Animator>()->isHuman())
        << h.root->GetComponent<engine::Animator>()->avatar()->buildError();
    // A head-group point 0.05 from the head centre with radius 0.02, and one of another group.
    auto* near = GameObject::Create("near");
    // The head centre lies 0.2 above the Head bone, at y = 1.75, and this point is at 1.8. Its
    // distance of 0.05 less its radius of 0.02 leaves 0.03 for the head collider.
    near->transform()->SetPosition({0, 1.55f + 0.2f + 0.05f, 0});
    auto* p = SwayRuntimePoint::CreateRuntimePoint(near->transform(), 1, "k", true);
    p->pointRead.colliderMask = static_cast<int>(ColliderChoice::Head);
    p->pointRead.radius = 0.02f;
    auto* other = GameObject::Create("other");
    // Only 0.01 from the head centre, so it would shrink the head sphere further if its group were
    // not ignored.
    other->transform()->SetPosition({0, 1.75f, 0.01f});
    auto* q = SwayRuntimePoint::CreateRuntimePoint(other->transform(), 1, "k", true);
    q->pointRead.colliderMask = static_cast<int>(ColliderChoice::Foot);

    int32_t status = 0;
    auto list = SwayStaticColliderFunc::GenerateBodyCollidersData(h.root->transform(), {p, q}, false, true, false, status);
    ASSERT_EQ(status, 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 15u);
    auto by = ByName(*list);
    ASSERT_TRUE(by.count("HeadSphereCollider"));
    EXPECT_NEAR(by["HeadSphereCollider"]->GetComponent<engine::SphereCollider>()->radius, 0.03f, 1e-4f);
    EXPECT_EQ(by["HeadSphereCollider"]->transform()->parent(), h.bones["Head"]);
    auto* arm = by["LeftUpperArmCapsuleCollider"]->GetComponent<engine::CapsuleCollider>();
    // The upper arm runs from x = 0.2 to 0.45, a length of 0.25. The radius is 0.3 times that,
    // 0.075, and the height adds a cap at both ends: 0.15 + 0.25 = 0.4.
    EXPECT_NEAR(arm->radius, 0.3f * 0.25f, 1e-5f);
    EXPECT_NEAR(arm->height, 2 * arm->radius + 0.25f, 1e-5f);
    EXPECT_TRUE(arm->isTrigger);
    // The lower arm is also 0.25 long but uses the factor 0.27, which gives 0.0675.
    EXPECT_NEAR(by["LeftLowerArmCapsuleCollider"]->GetComponent<engine::CapsuleCollider>()->radius, 0.27f * 0.25f, 1e-5f);
    EXPECT_EQ(by["PelvisCapsuleCollider"]->collideFunc, CollideFunc::OutsideNoLimit);
    EXPECT_EQ(static_cast<int>(by["LeftHandSphereCollider"]->colliderMask), static_cast<int>(ColliderChoice::Foot));
    EXPECT_EQ(static_cast<int>(by["Spine1CapsuleCollider"]->colliderMask), static_cast<int>(ColliderChoice::UpperBody));

    // With every bit, the foot-group point limits the head too: 0.01 from the centre line.
    auto all = SwayStaticColliderFunc::GenerateBodyCollidersData(h.root->transform(), {p, q}, false, true, true, status);
    auto byAll = ByName(*all);
    // The points are the same as before; only the last flag differs, and it brings the foot-group
    // point into play.
    EXPECT_LT(byAll["HeadSphereCollider"]->GetComponent<engine::SphereCollider>()->radius, 0.03f);
    EXPECT_EQ(static_cast<int>(byAll["LeftFootCapsuleCollider"]->colliderMask), 0x3FF);
}

TEST(BodyColliders, TheToolGeneratesOnceAndReportsAMissingAvatar) {
    engine::Player player;
    engine::LogCapture log;
    Humanoid h;
    auto* tool = h.root->AddComponent<SwayColliderGenerateTool>();
    tool->initializeCollider();
    // Messages are matched letter for letter, odd spelling included, so a change to their text in
    // the tool must be made here too.
    EXPECT_EQ(log.Count("You can generate point first to get more accuracy collider"), 1);
    ASSERT_TRUE(tool->generateColliderList);
    EXPECT_EQ(tool->generateColliderList->size(), 15u);
    // A successful run clears the flag. It is set again below to show that the existing list is
    // what stops a second generation.
    EXPECT_FALSE(tool->isGenerateColliderAutomaitc);
    tool->isGenerateColliderAutomaitc = true;
    tool->initializeCollider();
    EXPECT_EQ(log.Count("Pleace delete old generate collider before you want to generate new!"), 1);

    auto* plain = GameObject::Create("Plain");
    auto* lone = plain->AddComponent<SwayColliderGenerateTool>();
    lone->initializeCollider();
    EXPECT_EQ(log.Count("cannot get che character avatar !"), 1);
    // Without an avatar nothing is generated and the flag stays set.
    EXPECT_TRUE(lone->isGenerateColliderAutomaitc);
}

TEST(BodyColliders, MaxDeepOfAFixedPointAndAMovingOne) {
    engine::Player player;
    // Sets the length by hand, so the results depend on these numbers and not on where the objects
    // are.
    auto make = [](int depth, float len) {
        auto* p = SwayRuntimePoint::CreateRuntimePoint(GameObject::Create("p")->transform(), depth, "k", true);
        p->pointRead.initialLocalPositionLength = len;
        return p;
    };
    auto* fixed = make(0, 0.1f);
    fixed->AddChild(make(1, 0.3f));
    fixed->AddChild(make(1, 0.5f));
    // At depth 0 the point's own 0.1 is left out, and of the two children the longer counts, not
    // their sum.
    EXPECT_FLOAT_EQ(SwayStaticColliderFunc::GetMaxDeep(fixed), 0.5f);
    fixed->SetDepth(1);
    // Once the depth is above 0 its own length is added: 0.1 + 0.5 = 0.6.
    EXPECT_FLOAT_EQ(SwayStaticColliderFunc::GetMaxDeep(fixed), 0.6f);
    EXPECT_EQ(SwayStaticColliderFunc::GetMaxDeep(nullptr), 0);
}

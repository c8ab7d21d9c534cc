/*
 * Checks how a humanoid avatar is built from a hierarchy and a bone description, how an animator
 * finds bones through it, and how controller parameters behave. The Skeleton helper creates a
 * complete model together with a description that maps every bone; tests then damage one or the
 * other and build the avatar. A TestApp is created before the skeleton in each test that makes
 * game objects. The avatar holds bone names, while each animator resolves them to transforms in
 * its own model, so one avatar can serve several copies. The parser test needs no scene at all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "TestApp.h"
#include "engine/Animator.h"
#include "engine/AvatarBuilder.h"
#include "engine/Debug.h"
#include "engine/Transform.h"

using namespace engine;
using B = HumanBodyBones;

namespace {

// A humanoid skeleton whose objects are named "bone:<humanoid name>", every humanoid bone under
// its humanoid parent, with an extra object between hips and spine.
struct Skeleton {
    GameObject* root = GameObject::Create("Model");
    // Keyed by the bone's enum value; the transforms belong to the scene and are not freed here.
    std::map<int, Transform*> bones;
    HumanDescription description;

    // Objects are created first, then one description entry per bone is added in index order, so
    // an unchanged skeleton maps every slot.
    Skeleton() {
        Transform* top = GameObject::Create("Root", root->transform())->transform();
        for (int b = 0; b < HumanTrait::BoneCount; ++b) Make(b, top);
        for (int b = 0; b < HumanTrait::BoneCount; ++b)
            description.human.push_back({ObjectName(b), HumanTrait::BoneName()[b], {}});
    }
    static std::string ObjectName(int b) { return "bone:" + HumanTrait::BoneName()[b]; }
    // Creates the bone's ancestors first by recursion. The lookup returns a bone already made as
    // someone's parent, so the constructor's loop can visit bones in any order without making an
    // object twice.
    Transform* Make(int b, Transform* top) {
        if (auto it = bones.find(b); it != bones.end()) return it->second;
        const int parent = HumanTrait::GetParentBone(b);
        Transform* under = parent < 0 ? top : Make(parent, top);
        // The extra object shows that a bone need not be a direct child of its humanoid parent. It
        // also gives the validity cases a real object that no slot uses.
        if (b == static_cast<int>(B::Spine)) under = GameObject::Create("between", under)->transform();
        return bones[b] = GameObject::Create(ObjectName(b), under)->transform();
    }
    // Drops only the mapping; the object stays in the hierarchy. "Hips missing" therefore means
    // that no entry names the hips, not that the model lacks them.
    void Remove(B bone) {
        std::erase_if(description.human, [&](const HumanBone& h) { return h.humanName == HumanTrait::BoneName()[static_cast<int>(bone)]; });
    }
    // Returns a reference into the description's vector, so it must be used before entries are
    // added or removed. It throws if the bone's entry has already been taken out.
    HumanBone& Entry(B bone) {
        for (auto& h : description.human)
            if (h.humanName == HumanTrait::BoneName()[static_cast<int>(bone)]) return h;
        throw std::logic_error("no entry");
    }
};

}  // namespace

TEST(AvatarBuilder, ValidityRule) {
    // Each case starts from a fully mapped skeleton and applies its own change, so the expected
    // validity can be put down to that change.
    struct Case {
        const char* what;
        std::function<void(Skeleton&)> change;
        bool valid;
    } cases[] = {
        {"every bone mapped", [](Skeleton&) {}, true},
        {"optional chest, neck, shoulders, toes, eyes, jaw and fingers left out",
         [](Skeleton& s) {
             for (B b : {B::Chest, B::UpperChest, B::Neck, B::LeftShoulder, B::RightShoulder, B::LeftToes, B::Jaw,
                         B::LeftEye, B::LeftThumbProximal, B::RightLittleDistal})
                 s.Remove(b);
         },
         true},
        {"upper chest given without a chest", [](Skeleton& s) { s.Remove(B::Chest); }, true},
        {"optional bone naming no object is left unmapped", [](Skeleton& s) { s.Entry(B::LeftEye).boneName = "none"; }, true},
        {"hips missing", [](Skeleton& s) { s.Remove(B::Hips); }, false},
        {"spine missing", [](Skeleton& s) { s.Remove(B::Spine); }, false},
        {"head missing", [](Skeleton& s) { s.Remove(B::Head); }, false},
        {"left lower leg missing", [](Skeleton& s) { s.Remove(B::LeftLowerLeg); }, false},
        {"right foot missing", [](Skeleton& s) { s.Remove(B::RightFoot); }, false},
        {"left upper arm missing", [](Skeleton& s) { s.Remove(B::LeftUpperArm); }, false},
        {"right hand names no object", [](Skeleton& s) { s.Entry(B::RightHand).boneName = "none"; }, false},
        {"a humanoid name given twice",
         [](Skeleton& s) { s.description.human.push_back({"between", "Neck", {}}); }, false},
        {"one object in two slots", [](Skeleton& s) { s.Entry(B::LeftEye).boneName = Skeleton::ObjectName(17); }, false},
        {"an unknown humanoid name", [](Skeleton& s) { s.description.human.push_back({"between", "Tail", {}}); }, false},
        {"hand not below its lower arm",
         [](Skeleton& s) { s.bones[static_cast<int>(B::LeftHand)]->SetParent(s.bones[static_cast<int>(B::Hips)]); },
         false},
        {"with the shoulder unmapped the upper arm must still be below the upper chest",
         [](Skeleton& s) {
             // The shoulder object still exists; only its mapping goes. Moving the arm to the
             // spine puts it outside the upper chest's branch, which is the nearest mapped
             // ancestor left to check against.
             s.Remove(B::LeftShoulder);
             s.bones[static_cast<int>(B::LeftUpperArm)]->SetParent(s.bones[static_cast<int>(B::Spine)]);
         },
         false},
        {"upper arm below the spine but not below its mapped shoulder",
         [](Skeleton& s) { s.bones[static_cast<int>(B::LeftUpperArm)]->SetParent(s.bones[static_cast<int>(B::Spine)]); },
         false},
    };
    // A new app and skeleton per case keep reparented bones and edited entries out of the next
    // one. The app is declared first, so it also outlives the skeleton.
    for (const auto& c : cases) {
        TestApp app;
        Skeleton s;
        c.change(s);
        auto avatar = AvatarBuilder::BuildHumanAvatar(s.root, s.description);
        // A bad description still returns an avatar object. Failure shows in three places that
        // must agree: isValid, isHuman and a non-empty buildError.
        ASSERT_TRUE(avatar);
        EXPECT_EQ(avatar->isValid(), c.valid) << c.what << ": " << avatar->buildError();
        EXPECT_EQ(avatar->isHuman(), c.valid) << c.what;
        EXPECT_EQ(avatar->buildError().empty(), c.valid) << c.what;
    }
    // A null root follows the same rule: the result can be dereferenced and simply reports itself
    // invalid.
    EXPECT_FALSE(AvatarBuilder::BuildHumanAvatar(nullptr, {})->isValid());
}

TEST(AvatarBuilder, FirstObjectOfANameBreadthFirstFillsTheSlot) {
    TestApp app;
    Skeleton s;
    // A deeper object of the hips' name does not take the slot.
    GameObject::Create(Skeleton::ObjectName(0), s.bones[static_cast<int>(B::Head)]);
    // Two objects now carry the hips' name. This does not make the avatar invalid, unlike one
    // object named by two slots; the shallower one wins.
    auto avatar = AvatarBuilder::BuildHumanAvatar(s.root, s.description);
    ASSERT_TRUE(avatar->isValid()) << avatar->buildError();
    auto* animator = s.root->AddComponent<Animator>();
    animator->SetAvatar(avatar);
    EXPECT_EQ(animator->GetBoneTransform(B::Hips), s.bones[0]);
    EXPECT_EQ(animator->GetBoneTransform(B::LeftHand), s.bones[static_cast<int>(B::LeftHand)]);
    EXPECT_EQ(avatar->GetBoneName(B::LeftHand), "bone:LeftHand");

    // A copy of the model finds its own bones.
    GameObject* copy = Object::Instantiate(s.root);
    auto* copied = copy->GetComponent<Animator>();
    ASSERT_NE(copied, nullptr);
    // Both animators share one avatar, yet bones are looked up per model. If the copy kept the
    // original's transforms, the IsChildOf check below would fail.
    EXPECT_EQ(copied->avatar(), avatar);
    ASSERT_NE(copied->GetBoneTransform(B::Head), nullptr);
    EXPECT_TRUE(copied->GetBoneTransform(B::Head)->IsChildOf(copy->transform()));
}

TEST(Animator, BonesParametersAndController) {
    TestApp app;
    Skeleton s;
    // The jaw object remains in the model without a mapping, so the later lookup gives null
    // although the avatar is valid.
    s.Remove(B::Jaw);
    auto* animator = s.root->AddComponent<Animator>();
    EXPECT_EQ(animator->GetBoneTransform(B::Head), nullptr);  // no avatar yet
    animator->SetAvatar(AvatarBuilder::BuildHumanAvatar(s.root, s.description));
    animator->applyRootMotion = true;
    EXPECT_TRUE(animator->isHuman());
    EXPECT_EQ(animator->GetBoneTransform(B::Head), s.bones[static_cast<int>(B::Head)]);
    EXPECT_EQ(animator->GetBoneTransform(B::Jaw), nullptr);
    // LastBone is the enum's end marker, so the lookup must answer null instead of reading beyond
    // the real bones.
    EXPECT_EQ(animator->GetBoneTransform(B::LastBone), nullptr);
    // A bone that goes away reads as none.
    Object::DestroyImmediate(s.bones[static_cast<int>(B::LeftEye)]->gameObject());
    // DestroyImmediate acts at once, so no step of the app is needed before the animator stops
    // returning the old pointer.
    EXPECT_EQ(animator->GetBoneTransform(B::LeftEye), nullptr);

    // An invalid avatar binds nothing.
    Skeleton other;
    // Hips are required, so this avatar is invalid. The head is still mapped and present, yet it
    // must read as null: an invalid avatar does not bind the part that would have matched.
    other.Remove(B::Hips);
    auto* second = other.root->AddComponent<Animator>();
    second->SetAvatar(AvatarBuilder::BuildHumanAvatar(other.root, other.description));
    EXPECT_FALSE(second->isHuman());
    EXPECT_EQ(second->GetBoneTransform(B::Head), nullptr);

    // The trigger has no default in the text, while the other three defaults differ from zero and
    // false, so a default that was not applied would show.
    auto controller = RuntimeAnimatorController::Parse(
        R"({"name": "Female", "parameters": [{"name": "state", "type": "Int", "default": 3},
            {"name": "speed", "type": "Float", "default": 0.5}, {"name": "sit", "type": "Bool", "default": true},
            {"name": "wave", "type": "Trigger"}]})");
    ASSERT_TRUE(controller);
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_EQ(animator->parameterCount(), 4);
    EXPECT_EQ(animator->GetInteger("state"), 3);
    EXPECT_EQ(animator->GetFloat("speed"), 0.5f);
    EXPECT_TRUE(animator->GetBool("sit"));
    animator->SetInteger("state", 7);
    animator->SetFloat("speed", 2);
    animator->SetBool("sit", false);
    animator->SetTrigger("wave");
    EXPECT_EQ(animator->GetInteger("state"), 7);
    EXPECT_EQ(animator->GetFloat("speed"), 2.0f);
    EXPECT_FALSE(animator->GetBool("sit"));
    EXPECT_TRUE(animator->IsTriggerSet("wave"));
    animator->ResetTrigger("wave");
    EXPECT_FALSE(animator->IsTriggerSet("wave"));
    {
        // The capture covers only these two calls. Writing a float to the Int parameter logs the
        // same message as an unknown name, and the stored 7 stays untouched.
        LogCapture log;
        animator->SetInteger("missing", 1);
        animator->SetFloat("state", 1);  // of another type
        EXPECT_EQ(log.Count("Parameter 'missing' does not exist."), 1);
        EXPECT_EQ(log.Count("Parameter 'state' does not exist."), 1);
        EXPECT_EQ(animator->GetInteger("state"), 7);
    }
    // A new controller starts from its own defaults.
    animator->SetRuntimeAnimatorController(controller);
    // It is the same controller object as before, yet assigning it again resets the value from 7
    // to 3. The values live in the animator, not in the controller.
    EXPECT_EQ(animator->GetInteger("state"), 3);
    animator->SetRuntimeAnimatorController(nullptr);
    EXPECT_EQ(animator->parameterCount(), 0);
}

TEST(RuntimeAnimatorController, DescriptionsSkipBadEntries) {
    // Text that is not a JSON object gives null: empty, an array, broken syntax, a bare number.
    for (const char* text : {"", "[]", "{broken", "3"}) EXPECT_FALSE(RuntimeAnimatorController::Parse(text)) << text;
    auto c = RuntimeAnimatorController::Parse(R"({"parameters": [{"name": "a", "type": "Int", "default": 1e30},
        {"type": "Int"}, {"name": "b", "type": "Vector"}, 5, {"name": "c"}],
        "states": [{"name": "Idle"}, {"motion": "x"}, "Walk"]})");
    ASSERT_TRUE(c);
    // Of five entries, "a" and "c" survive. The others have no name, an unknown type, or are not
    // objects; each is dropped without failing the whole parse.
    ASSERT_EQ(c->parameters.size(), 2u);
    // 1e30 does not fit an int, so it is held at the largest one.
    EXPECT_EQ(c->parameters[0].defaultInt, 2147483647);
    EXPECT_EQ(c->parameters[1].name, "c");
    // An entry without a type counts as Float.
    EXPECT_EQ(c->parameters[1].type, AnimatorControllerParameterType::Float);
    // A state needs a name, so the entry with just a motion and the bare string are dropped.
    ASSERT_EQ(c->states.size(), 1u);
    EXPECT_EQ(c->states[0].name, "Idle");
}

// Clips, override controllers and layer 0's state of the animator.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestApp.h"
#include "engine/AnimationClip.h"
#include "engine/Animator.h"
#include "engine/File.h"
#include "engine/GameObject.h"
#include "engine/Permission.h"
#include "engine/Resources.h"
#include "engine/RuntimeAnimatorController.h"
#include "engine/Sprite.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const char* kController = R"({"name": "c", "parameters": [{"name": "state", "type": "Int", "default": 0}],
  "states": [{"name": "Idle", "motion": "Idle01", "length": 2, "state": 0},
             {"name": "Wait", "motion": "Wait01", "length": 4, "state": 3},
             {"name": "Also", "motion": "Wait01", "length": 9},
             {"name": "Bad", "motion": "Bad01", "length": -1, "state": 1e12}]})";

}  // namespace

TEST(AnimatorStates, TheStateParameterEntersStatesAndTimeRunsOnTheGameClock) {
    TestApp app;
    auto controller = RuntimeAnimatorController::Parse(kController);
    ASSERT_TRUE(controller);
    // One clip per motion; a bad length or "state" value is left at its default.
    ASSERT_EQ(controller->animationClips().size(), 3u);
    EXPECT_EQ(controller->animationClips()[1]->length, 4.0f);
    EXPECT_EQ(controller->states[3].length, 1.0f);
    EXPECT_FALSE(controller->states[3].enterState);

    auto* animator = GameObject::Create("a")->AddComponent<Animator>();
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "");
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    app.RunFor(1.0);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 0.02f);
    animator->SetInteger("state", 3);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Wait");
    app.RunFor(2.0);
    animator->SetInteger("state", 3);  // unchanged: the state goes on
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 0.02f);
    animator->SetInteger("state", 7);  // no state for it
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Wait");
    app.RunFor(2.1);
    EXPECT_GE(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
    EXPECT_TRUE(animator->Play("Idle"));
    EXPECT_FALSE(animator->Play("Nope"));
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).name, "");

    // An override plays its clip's length in the states of the base clip.
    auto over = std::make_shared<AnimatorOverrideController>(controller);
    std::vector<AnimatorOverrideController::ClipPair> pairs;
    over->GetOverrides(pairs);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[1].second, nullptr);
    auto longer = std::make_shared<AnimationClip>();
    longer->name = "Charm01";
    longer->length = 8;
    pairs[1].second = longer;
    over->ApplyOverrides(pairs);
    animator->SetRuntimeAnimatorController(over);
    EXPECT_EQ(animator->GetInteger("state"), 0);
    animator->SetInteger("state", 3);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 8.0f);
    EXPECT_EQ(over->GetOverride(controller->BaseClip("Wait01")), longer);
    EXPECT_EQ(over->runtimeAnimatorController(), controller);
}

TEST(AnimatorStates, ClipsOfAResourceFolderByFileName) {
    TestApp app;
    const std::string previous = Resources::root();
    const fs::path dir = fs::temp_directory_path() / ("parlora-clips-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Anim/Sub");
    File::WriteAllText((dir / "Anim/b.anim").string(), R"({"length": 2.5, "loop": true})");
    File::WriteAllText((dir / "Anim/a.anim").string(), R"({"name": "First"})");
    File::WriteAllText((dir / "Anim/broken.anim").string(), "{");
    File::WriteAllText((dir / "Anim/note.txt").string(), "{}");
    File::WriteAllText((dir / "Anim/Sub/c.anim").string(), "{}");
    Resources::SetRoot(dir.string());
    auto clips = Resources::LoadAll<AnimationClip>("Anim");
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->name, "First");
    EXPECT_EQ(clips[0]->length, 1.0f);
    EXPECT_EQ(clips[1]->name, "b");
    EXPECT_EQ(clips[1]->length, 2.5f);
    EXPECT_TRUE(clips[1]->isLooping);
    EXPECT_EQ(Resources::Load<AnimationClip>("Anim/b"), clips[1]);  // cached
    EXPECT_TRUE(Resources::LoadAll<AnimationClip>("Missing").empty());
    EXPECT_TRUE(Resources::LoadAll<AnimationClip>("../Anim").empty());
    Resources::SetRoot(previous);
    fs::remove_all(dir);
}

TEST(Sprites, ASpriteNeedsATextureAndThePermissionStandInGrants) {
    EXPECT_EQ(Sprite::Create(nullptr, Rect(0, 0, 1, 1), Vector2(0.5f, 0.5f)), nullptr);
    auto sprite = Sprite::Create(std::make_shared<Texture2D>(4, 2), Rect(0, 0, 4, 2), Vector2(0.5f, 0.5f));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture()->width(), 4);

    Services::ResetAll();
    EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::ExternalStorageRead));
    Permission::RequestUserPermission(Permission::ExternalStorageRead);
    EXPECT_TRUE(Permission::HasUserAuthorizedPermission(Permission::ExternalStorageRead));
    Services::ResetAll();
}

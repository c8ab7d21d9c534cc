// The character animator's idle variation, clip swaps and controllers.
#include <gtest/gtest.h>

#include "CharacterRig.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "engine/Debug.h"
#include "engine/Random.h"

using engine::GameObject;

namespace {

// Steps a character's animator through app time and checks its state number, the name of the
// engine Animator's current state and the clips swapped in for it. Make builds a character, hands
// it the fixture's hub and performer and steps once; tests then change those two flags, run time
// or set a state directly. State reads the NPCAnimator's own number while Info reads what the
// engine plays, so a test can see that both moved together. The last test skips Make and works on
// a bare object and on null.
class Idle : public ::testing::Test {
protected:
    TestApp app;
    std::shared_ptr<RecordingHub> hub = std::make_shared<RecordingHub>();
    std::shared_ptr<FlagPerformer> performer = std::make_shared<FlagPerformer>();

    GameObject* Make(int sex, const std::string& controller = "Dance/Act_Default") {
        // Reseeding makes the engine::Random draws that follow repeat from run to run. The tests
        // still check ranges and sets of names, not one drawn value.
        engine::Random::InitState(11);
        GameObject* npc = MakeCharacter("npc", sex, controller);
        auto* animator = npc->GetComponent<NPCAnimator>();
        animator->chatSample = hub;
        animator->npcDance = performer;
        app.Step(0.02);
        return npc;
    }
    static int State(GameObject* npc) { return npc->GetComponent<NPCAnimator>()->GetAnimator("state"); }
    static engine::AnimatorStateInfo Info(GameObject* npc) {
        return npc->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0);
    }
};

}  // namespace

TEST_F(Idle, QuietFifteenToThirtySecondsPlaysAnIdleVariationOnceThenBackToIdle) {
    GameObject* npc = Make(0);
    const float limit = npc->GetComponent<NPCAnimator>()->selfChatTimerMax;
    ASSERT_GE(limit, 15.0f);
    ASSERT_LE(limit, 30.0f);
    // Stops just short of the limit and then allows a short window. With a limit of 20, the state
    // must still be 0 after 19.8 seconds and reach 3 within the next 0.5.
    app.RunFor(limit - 0.2);
    EXPECT_EQ(State(npc), 0);
    EXPECT_EQ(Info(npc).name, "Idle");
    ASSERT_TRUE(app.RunUntil([&] { return State(npc) == 3; }, 0.5));
    EXPECT_EQ(Info(npc).name, "Wait");
    const std::string clip = OverrideOf(npc, "Wait01");
    EXPECT_TRUE(clip == "Wait01" || clip == "Wait02" || clip == "Charm01" || clip == "Love01") << clip;

    // Back to 0 once the Wait state has played its clip once.
    const float length = Info(npc).length;
    // The length has to be read while Wait is current, because Info reports whichever state is
    // playing. For a 2 second clip, 1.9 seconds in is still state 3 and 2.1 seconds in is back to
    // 0.
    app.RunFor(length - 0.1);
    EXPECT_EQ(State(npc), 3);
    app.RunFor(0.2);
    EXPECT_EQ(State(npc), 0);
    EXPECT_EQ(Info(npc).name, "Idle");
}

TEST_F(Idle, ATurnOrADanceHoldsTheIdleTimer) {
    GameObject* npc = Make(0);
    hub->chatting = true;
    // 40 seconds is longer than the 30 second maximum, so a running timer would have fired by now.
    app.RunFor(40);
    EXPECT_EQ(State(npc), 0);
    hub->chatting = false;
    performer->dancing = true;
    app.RunFor(40);
    EXPECT_EQ(State(npc), 0);
    performer->dancing = false;
    // 31 seconds covers the longest limit plus a margin, so this holds whether the timer resumed
    // or began again.
    ASSERT_TRUE(app.RunUntil([&] { return State(npc) == 3; }, 31));
}

TEST_F(Idle, FemaleGreetingSwapsTheGreetClipMaleAndOtherSexesSwapNothing) {
    GameObject* female = Make(0);
    female->GetComponent<NPCAnimator>()->SetAnimator("state", 10);
    EXPECT_EQ(Info(female).name, "Greet");
    const std::string greet = OverrideOf(female, "Greet01");
    EXPECT_TRUE(greet == "Greet01" || greet == "Greet02") << greet;

    for (int sex : {1, 2}) {
        SCOPED_TRACE(sex);
        GameObject* other = Make(sex);
        EXPECT_EQ(GlobalNPCScript::UpdateNPCDefaultAnimator(other),
                  sex == 1 ? "Dance/Act_Default_Male" : "Dance/Act_Default");
        // The state number must follow the request even though no clip is swapped for these two
        // sexes.
        for (int value : {10, 5, 3}) {
            other->GetComponent<NPCAnimator>()->SetAnimator("state", value);
            EXPECT_EQ(State(other), value);
        }
        EXPECT_EQ(OverrideOf(other, "Greet01"), "");
        EXPECT_EQ(OverrideOf(other, "Happy1"), "");
        EXPECT_EQ(OverrideOf(other, "Wait01"), "");
    }
}

TEST_F(Idle, AnActIgnoresRequestsAndDoesNotResetTheIdleTimer) {
    GameObject* npc = Make(0);
    auto* animator = npc->GetComponent<NPCAnimator>();
    animator->SetNpcActStatus(1);
    app.RunFor(5);
    // Read right before the request with no step in between, so the two floats can be compared
    // exactly.
    const float timer = animator->selfChatTimer;
    animator->SetAnimator("state", 5);
    EXPECT_EQ(State(npc), 0);
    EXPECT_EQ(animator->selfChatTimer, timer);
    EXPECT_EQ(OverrideOf(npc, "Happy1"), "");
}

TEST_F(Idle, AnEmptyClipFolderLogsAndLeavesTheController) {
    GameObject* npc = Make(0);
    // Kept to compare identity: the same controller object must still be in place after the failed
    // swap.
    auto before = npc->GetComponent<engine::Animator>()->runtimeAnimatorController();
    engine::LogCapture log;
    npc->GetComponent<NPCAnimator>()->ReplaceAnimationClip("Wait", "Animation/Female/Nothing");
    EXPECT_EQ(log.Count("No animation clips found in directory: Animation/Female/Nothing"), 1);
    EXPECT_EQ(npc->GetComponent<engine::Animator>()->runtimeAnimatorController(), before);
}

TEST_F(Idle, AClipSwapKeepsTheControllerTheAnimatorWasGivenSinceItStarted) {
    GameObject* npc = Make(0);
    // Make has already stepped the animator, so this controller arrives after it started. The swap
    // must wrap this one and not the one present at the start.
    EXPECT_EQ(GlobalNPCScript::UpdateNPCAnimator(npc, "Dance/Act_Default_Male"), "Dance/Act_Default_Male");
    npc->GetComponent<NPCAnimator>()->SetAnimator("state", 3);
    auto controller = std::dynamic_pointer_cast<engine::AnimatorOverrideController>(
        npc->GetComponent<engine::Animator>()->runtimeAnimatorController());
    ASSERT_TRUE(controller);
    ASSERT_TRUE(controller->runtimeAnimatorController());
    EXPECT_EQ(controller->runtimeAnimatorController()->name, "Act_Default_Male");
    EXPECT_NE(OverrideOf(npc, "Wait01"), "");
    EXPECT_EQ(State(npc), 3);
}

TEST_F(Idle, ControllersForAnObjectWithoutAnAnimator) {
    auto* bare = GameObject::Create("bare");
    EXPECT_EQ(GlobalNPCScript::UpdateNPCDefaultAnimator(bare), "Dance/Act_Default_Male");
    EXPECT_EQ(GlobalNPCScript::UpdateNPCDefaultAnimator(nullptr), "Dance/Act_Default_Male");
    EXPECT_EQ(GlobalNPCScript::UpdateNPCAnimator(bare, "Animation/Female/Controller/Sample_Sleep01"),
              "Animation/Female/Controller/Sample_Sleep01");
    auto* npc = bare->AddComponent<NPCAnimator>();
    // Without an Animator the answer is -1, which stays distinct from the idle state 0.
    EXPECT_EQ(npc->GetAnimator("state"), -1);
}

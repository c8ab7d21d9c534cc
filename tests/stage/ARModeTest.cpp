/*
 * Drives ARModeController through entering AR, tracking a picture, losing it and leaving, and
 * checks where the characters, the canvas and the scene objects end up. A Rig builds the scene in
 * memory, and the tests play the tracker by setting the observer's status by hand. Entering hides
 * the characters, the first good status attaches them to the picture, and leaving puts them back
 * under the stage. The mode flag and the character lists are statics that outlive a test, so the
 * Rig resets them before and after.
 */
#include "stage/ARModeController.h"

#include <gtest/gtest.h>

#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "engine/Debug.h"
#include "engine/SkinnedMeshRenderer.h"

namespace {

using engine::GameObject;
using engine::TargetStatus;
using engine::Vector3;

// The TestApp member is declared first, so it exists before the constructor body creates objects
// and is still alive while the destructor body resets the statics.
struct Rig {
    TestApp app;
    ARModeController* ar = nullptr;
    engine::ImageTargetObserver* observer = nullptr;
    GameObject* target = nullptr;
    GameObject* stage = nullptr;
    GameObject* npc = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    engine::Canvas* canvas = nullptr;

    Rig() {
        GlobalNPCScript::ResetStatics();
        ARModeState::isARMode = false;
        stage = GameObject::Create("Stage");
        // The yaw of 30 is not a default value, so a rotation lost on the way to the picture or
        // back would show.
        auto make = [&](const char* name, Vector3 at) {
            GameObject* o = GameObject::Create(name, stage->transform());
            o->transform()->SetPosition(at);
            o->transform()->SetEulerAngles({0, 30, 0});
            return o;
        };
        npc = make("Npc", {0, 0, 2});
        left = make("Left", {-2, 0, 2});
        right = make("Right", {2, 0, 2});
        GlobalNPCScript::chattingNPC = npc;
        GlobalNPCScript::exChatingNpcDictionary[1] = left;
        GlobalNPCScript::exChatingNpcDictionary[2] = right;
        target = GameObject::Create("ImageTarget");
        // Placed away from the origin so that a local position of zero under the picture differs
        // from a world position of zero.
        target->transform()->SetPosition({5, 0, 5});
        observer = target->AddComponent<engine::ImageTargetObserver>();
        GameObject* host = GameObject::Create("ARMode");
        ar = host->AddComponent<ARModeController>();
        ar->arRoot = GameObject::Create("ARRoot");
        ar->arRoot->SetActive(false);
        ar->arCamera = ar->arRoot->AddComponent<engine::Camera>();
        ar->_arPanel = GameObject::Create("ARPanel");
        ar->_arPanel->SetActive(false);
        // The null entry, like the one in canvasList, makes entering and leaving pass over an
        // empty slot.
        ar->normalObjects = {GameObject::Create("Scene"), nullptr};
        canvas = GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
        ar->canvasList = {canvas, nullptr};
        ar->imageTargetObjects = {target};
        app.Step(0.02);
    }
    ~Rig() {
        GlobalNPCScript::ResetStatics();
        ARModeState::isARMode = false;
    }
};

}  // namespace

TEST(ARMode, TheCharactersStandOnTheFirstTrackedPictureAndGoBackWhenItEnds) {
    Rig rig;
    rig.ar->ToggleARMode();
    EXPECT_TRUE(ARModeState::isARMode);
    EXPECT_TRUE(rig.ar->_arPanel->activeSelf());
    EXPECT_TRUE(rig.ar->arRoot->activeSelf());
    EXPECT_FALSE(rig.ar->normalObjects[0]->activeSelf());
    EXPECT_EQ(rig.canvas->renderMode, engine::Canvas::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(rig.canvas->worldCamera.get(), rig.ar->arCamera.get());
    EXPECT_FLOAT_EQ(rig.canvas->planeDistance, 1.0f);
    EXPECT_FALSE(rig.npc->activeSelf());  // hidden until the picture is seen

    engine::LogCapture log;
    // LIMITED counts as not yet seen: nothing attaches and the characters stay hidden.
    rig.observer->SetStatus(TargetStatus::LIMITED);
    EXPECT_FALSE(rig.ar->hasAttached);
    EXPECT_FALSE(rig.npc->activeSelf());
    rig.observer->SetStatus(TargetStatus::TRACKED);
    EXPECT_EQ(log.Count("[ARModeController] ImageTarget 状态变化: TRACKED, 来自: ImageTarget"), 1);
    EXPECT_TRUE(rig.ar->hasAttached);
    EXPECT_FALSE(rig.ar->_arPanel->activeSelf());
    EXPECT_TRUE(rig.npc->activeSelf());
    EXPECT_EQ(rig.npc->transform()->parent(), rig.target->transform());
    EXPECT_EQ(rig.npc->transform()->localPosition(), Vector3(0, 0, 0));
    // Dictionary key 1 goes one unit to the left of the main character and key 2 one to the right,
    // whatever their distance on the stage was (2 here).
    EXPECT_EQ(rig.left->transform()->localPosition(), Vector3(-1, 0, 0));
    EXPECT_EQ(rig.right->transform()->localPosition(), Vector3(1, 0, 0));
    EXPECT_NEAR(rig.npc->transform()->eulerAngles().y, 30, 1e-3);

    // Losing and finding the picture again does not attach twice; a second entry keeps the saves.
    rig.target->transform()->SetPosition({9, 0, 9});
    rig.observer->SetStatus(TargetStatus::NO_POSE);
    rig.observer->SetStatus(TargetStatus::EXTENDED_TRACKED);
    // Entering again while attached must not save the transforms anew: the saved parent would then
    // be the picture, and leaving could not find the stage.
    rig.ar->EnterARMode();
    EXPECT_EQ(rig.npc->transform()->localPosition(), Vector3(0, 0, 0));

    rig.ar->ToggleARMode();
    EXPECT_FALSE(ARModeState::isARMode);
    EXPECT_EQ(rig.npc->transform()->parent(), rig.stage->transform());
    EXPECT_EQ(rig.npc->transform()->position(), Vector3(0, 0, 2));
    EXPECT_EQ(rig.left->transform()->position(), Vector3(-2, 0, 2));
    EXPECT_EQ(rig.right->transform()->position(), Vector3(2, 0, 2));
    EXPECT_NEAR(rig.right->transform()->eulerAngles().y, 30, 1e-3);
    EXPECT_TRUE(rig.npc->activeSelf());
    // Leaving also moves the picture object itself to the origin, from (9, 0, 9).
    EXPECT_EQ(rig.target->transform()->position(), Vector3(0, 0, 0));
    EXPECT_EQ(rig.canvas->renderMode, engine::Canvas::RenderMode::ScreenSpaceOverlay);
    EXPECT_FALSE(rig.canvas->worldCamera);
    EXPECT_TRUE(rig.ar->normalObjects[0]->activeSelf());
}

// ExitARMode restores parents and positions but not visibility; in the test above, leaving through
// ToggleARMode shows the characters again.
TEST(ARMode, ExitAloneLeavesTheCharactersHiddenAndAnotherPeriodAttachesAgain) {
    Rig rig;
    rig.ar->EnterARMode();
    rig.observer->SetStatus(TargetStatus::TRACKED);
    rig.ar->ExitARMode();
    EXPECT_EQ(rig.npc->transform()->position(), Vector3(0, 0, 2));
    EXPECT_FALSE(rig.npc->activeSelf());
    rig.observer->SetStatus(TargetStatus::NO_POSE);
    rig.observer->SetStatus(TargetStatus::TRACKED);  // outside AR: ignored
    EXPECT_EQ(rig.npc->transform()->parent(), rig.stage->transform());
    rig.ar->EnterARMode();
    // The status was left at TRACKED, so it drops to NO_POSE first to make the next TRACKED a real
    // change.
    rig.observer->SetStatus(TargetStatus::NO_POSE);
    rig.observer->SetStatus(TargetStatus::TRACKED);
    EXPECT_EQ(rig.npc->transform()->parent(), rig.target->transform());
    // The dictionary is not touched here, so leaving has to get past a destroyed character and
    // still restore the main one.
    engine::Object::DestroyImmediate(rig.left);  // destroyed while attached: skipped
    rig.ar->ExitARMode();
    EXPECT_EQ(rig.npc->transform()->parent(), rig.stage->transform());
}

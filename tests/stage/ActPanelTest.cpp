/*
 * Clicks through the action panel, the perspective menu and two small camera and microphone
 * helpers, and checks the resulting controllers, transforms and flags. The panel acts on either
 * the character or the camera body, depending on which of two toggles is on, and posing the camera
 * body also changes the perspective through PerspectScript. Panel tests share a Rig that wires the
 * panel by hand and must run a frame through Start() before clicking, because that frame selects
 * the first toggle. Movement checks depend on the frame time, as a click moves things by a speed
 * times that time. The orbit centre is a static that the buttons change, so the Rig restores it.
 */
#include "stage/NpcActPanelScript.h"

#include <gtest/gtest.h>

#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"
#include "stage/CameraRotate.h"
#include "stage/PerspectScript.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Frame length in seconds; the expected distances and angles below are a speed times this value.
constexpr double kDt = 0.1;

// The object must already have an Animator, because the pointer is used without a check; its
// controller may be null.
std::string ControllerOf(GameObject* object) {
    auto* animator = object->GetComponent<engine::Animator>();
    auto& controller = animator->runtimeAnimatorController();
    return controller ? controller->name : "";
}

engine::Button* MakeButton(const std::string& name, GameObject* parent = nullptr) {
    return GameObject::Create(name, parent ? parent->transform() : nullptr)->AddComponent<engine::Button>();
}

// Character and camera body both get an Animator, since poses go to whichever of them the toggles
// select.
struct Rig {
    TestApp app;
    GameObject* npc = nullptr;
    GameObject* body = nullptr;
    GameObject* cam = nullptr;
    CameraRotate* orbit = nullptr;
    FirstPersonCamera* first = nullptr;
    PerspectScript* persp = nullptr;
    NpcActPanelScript* panel = nullptr;
    ChatSample* hub = nullptr;
    engine::Toggle* npcToggle = nullptr;
    engine::Toggle* cameraToggle = nullptr;
    GameObject* list = nullptr;

    Rig() {
        GlobalNPCScript::ResetStatics();
        CameraRotate::sCameraRotateCenter = 1.3f;
        npc = GameObject::Create("Npc");
        npc->AddComponent<engine::Animator>();
        GlobalNPCScript::chattingNPC = npc;
        body = GameObject::Create("CameraBody");
        body->AddComponent<engine::Animator>();
        cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<engine::Camera>();
        orbit = cam->AddComponent<CameraRotate>();
        first = cam->AddComponent<FirstPersonCamera>();
        // The orbit and the first-person script sit on the same camera, so one of them starts
        // disabled to leave a single driver.
        first->SetEnabled(false);

        // The scope lives until the constructor ends, so it spans all the wiring of the panel, the
        // toggles and the perspective script below.
        engine::BuildScope scope;
        GameObject* perspButton = GameObject::Create("PerspButton");
        perspButton->AddComponent<engine::Image>();
        perspButton->AddComponent<engine::Button>();
        persp = perspButton->AddComponent<PerspectScript>();
        persp->_mainCamera = cam;
        persp->_tipText = GameObject::Create("Tip")->AddComponent<engine::Text>();
        persp->_selectItemPanel = GameObject::Create("Menu");

        hub = GameObject::Create("ChatAgent")->AddComponent<ChatSample>();
        GameObject* group = GameObject::Create("Toggles");
        auto* toggles = group->AddComponent<engine::ToggleGroup>();
        // Created before CameraToggle and so the first child of the group, which makes the
        // character the initial choice.
        npcToggle = GameObject::Create("NPCToggle", group->transform())->AddComponent<engine::Toggle>();
        cameraToggle = GameObject::Create("CameraToggle", group->transform())->AddComponent<engine::Toggle>();
        npcToggle->SetGroup(toggles);
        cameraToggle->SetGroup(toggles);
        auto* controller = group->AddComponent<ToggleGroupController>();
        controller->toggleGroup = toggles;

        GameObject* actPanel = GameObject::Create("ActPanel");
        panel = actPanel->AddComponent<NpcActPanelScript>();
        panel->_chatSample = hub;
        panel->_cameraBody = body;
        panel->toggleGroupController = controller;
        panel->perspectScript = persp;
        panel->_standButton = MakeButton("Stand", actPanel);
        panel->_sitButton = MakeButton("Sit", actPanel);
        panel->_upButton = MakeButton("Up", actPanel);
        panel->_downButton = MakeButton("Down", actPanel);
        panel->_forwardButton = MakeButton("Forward", actPanel);
        panel->_cameraUpButton = MakeButton("CameraUp", actPanel);
        panel->_scaleUpButton = MakeButton("ScaleUp", actPanel);
        panel->_scaleDownButton = MakeButton("ScaleDown", actPanel);
        panel->_rotationRButton = MakeButton("RotR", actPanel);
        panel->_switchButton = MakeButton("Switch", actPanel);
        panel->joyStickPanel = GameObject::Create("JoyPanel", actPanel->transform());
        panel->directionPanel = GameObject::Create("DirPanel", actPanel->transform());
        // The joystick starts visible and the direction buttons hidden; the switch test relies on
        // this starting state.
        panel->directionPanel->SetActive(false);
        panel->joystick = panel->joyStickPanel->AddComponent<engine::Joystick>();
        list = GameObject::Create("List", actPanel->transform());
        // The template is itself a child of the list, so it stays at index 0 and is counted in
        // childCount.
        GameObject* item = GameObject::Create("Item", list->transform());
        item->AddComponent<engine::Button>();
        // The child must be called "Text", since the pose test looks the label up by that name.
        GameObject::Create("Text", item->transform())->AddComponent<engine::Text>();
        panel->itemPrefab = item;
        panel->layoutGroup = list;
    }
    ~Rig() {
        GlobalNPCScript::ResetStatics();
        CameraRotate::sCameraRotateCenter = 1.3f;
    }
    void Start() { app.Step(kDt); }
    // Index 0 is the reset template and index n is pose n, so entry numbers match the pose
    // numbers.
    GameObject* Entry(int i) { return list->transform()->GetChild(i)->gameObject(); }
    void Click(engine::Button* b) {
        b->Click();
    }
};

}  // namespace

// Labels show the plain number while the controller name pads it to two digits: entry 9 reads "9"
// but loads Sample_Idle09.
TEST(ActPanel, PoseEntriesLoadTheirTwoDigitPathsAndTheTemplateResets) {
    Rig rig;
    rig.Start();  // the group selects its first toggle: the character
    ASSERT_TRUE(rig.panel->isNpcToggleSelect());
    rig.panel->_standButton->Click();
    ASSERT_EQ(rig.list->transform()->childCount(), 13);  // the reset template and 1..12
    struct Case { int entry; const char* text; const char* controller; };
    // 9 and 10 lie on both sides of the change from one digit to two, where padding could go
    // wrong.
    for (const Case& c : {Case{9, "9", "Sample_Idle09"}, Case{10, "10", "Sample_Idle10"}, Case{1, "1", "Sample_Idle01"}}) {
        GameObject* entry = rig.Entry(c.entry);
        EXPECT_EQ(entry->transform()->Find("Text")->gameObject()->GetComponent<engine::Text>()->text, c.text);
        entry->GetComponent<engine::Button>()->Click();
        EXPECT_EQ(ControllerOf(rig.npc), c.controller);
        EXPECT_EQ(rig.hub->_npcActStatus, 0);
    }
    rig.panel->_sitButton->Click();
    // Unlike the first build, this one replaces twelve old entries, so a frame passes before
    // counting. Six remain: the template and five sitting poses.
    rig.app.Step(kDt);
    ASSERT_EQ(rig.list->transform()->childCount(), 6);
    rig.Entry(5)->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(ControllerOf(rig.npc), "Sample_Sit05");
    // The hub's status follows the kind of pose: 0 after a standing pose, 1 after a sitting one,
    // and 0 again after the reset.
    EXPECT_EQ(rig.hub->_npcActStatus, 1);
    rig.Entry(0)->GetComponent<engine::Button>()->Click();  // reset
    EXPECT_EQ(ControllerOf(rig.npc), "Act_Default");
    EXPECT_EQ(rig.hub->_npcActStatus, 0);
    EXPECT_TRUE(rig.orbit->isOrbit());
}

// The same list entries now act on the camera body. A pose forces first person, which turns the
// orbit off and the first-person script on; the reset undoes both and chooses free look rather
// than the round orbit.
TEST(ActPanel, TheCameraBodyPosesInFirstPersonAndResetsToFreeLook) {
    Rig rig;
    rig.Start();
    rig.cameraToggle->Click();
    EXPECT_TRUE(rig.orbit->_isFreeEnable);  // choosing the camera body: free view
    rig.panel->_standButton->Click();
    rig.Entry(3)->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(ControllerOf(rig.body), "Sample_Idle03");
    EXPECT_EQ(rig.persp->_mode, PerspectScript::MODE_PERSP_FIRST);
    EXPECT_FALSE(rig.orbit->enabled());
    EXPECT_TRUE(rig.first->enabled());
    rig.Entry(0)->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(ControllerOf(rig.body), "Act_Default");
    EXPECT_TRUE(rig.orbit->enabled());
    EXPECT_TRUE(rig.orbit->_isFreeEnable);
    EXPECT_EQ(rig.persp->_tipText->text, "自由视角");
}

// One click changes two values with separate limits: the body height stays within -1 to 10 and the
// orbit centre within -2 to 10.
TEST(ActPanel, CameraBodyStepsMoveItsHeightWithinLimitsAndTheOrbitCentreOnItsOwnRange) {
    Rig rig;
    rig.Start();
    rig.cameraToggle->Click();
    rig.app.Step(kDt);  // Time::deltaTime is now kDt
    rig.panel->_upButton->Click();  // +10 * 0.1 = 1
    EXPECT_NEAR(rig.body->transform()->position().y, 1.0f, 1e-4f);
    // The same step of 1 is added to the starting centre: 1.3 + 1 = 2.3.
    EXPECT_NEAR(CameraRotate::sCameraRotateCenter, 2.3f, 1e-4f);
    // Enough clicks to pass the top from 1 and from 2.3; both values stop at 10 instead of running
    // on.
    for (int i = 0; i < 12; ++i) rig.panel->_cameraUpButton->Click();
    EXPECT_FLOAT_EQ(rig.body->transform()->position().y, 10.0f);
    EXPECT_FLOAT_EQ(CameraRotate::sCameraRotateCenter, 10.0f);
    // From 10 the body has 11 units to fall and the centre 12, so fifteen clicks bring both to
    // their different lower limits.
    for (int i = 0; i < 15; ++i) rig.panel->_downButton->Click();
    EXPECT_FLOAT_EQ(rig.body->transform()->position().y, -1.0f);
    EXPECT_FLOAT_EQ(CameraRotate::sCameraRotateCenter, -2.0f);
    // Each click moves 3 * 0.1 = 0.3, so forty reach 12, beyond the height limit of 10, which
    // shows that the clamp does not apply to z.
    for (int i = 0; i < 40; ++i) rig.panel->_forwardButton->Click();  // no limit along the floor
    EXPECT_NEAR(rig.body->transform()->position().z, 40 * 3 * 0.1f, 1e-3f);
    EXPECT_FLOAT_EQ(rig.body->transform()->position().y, -1.0f);
}

// No toggle is clicked here, so the buttons act on the character, the initial choice.
TEST(ActPanel, ScaleStopsAtItsLimitsAndTurnsAreAboutTheUpAxis) {
    Rig rig;
    rig.Start();
    // A second frame, so that the clicks see kDt as the frame time, as in the height test.
    rig.app.Step(kDt);
    // More clicks than needed in either direction, so the exact comparisons with 0.5 and 10 test
    // the clamp and not the size of a step.
    for (int i = 0; i < 20; ++i) rig.panel->_scaleDownButton->Click();
    EXPECT_EQ(rig.npc->transform()->localScale(), Vector3(0.5f, 0.5f, 0.5f));
    for (int i = 0; i < 300; ++i) rig.panel->_scaleUpButton->Click();
    EXPECT_EQ(rig.npc->transform()->localScale(), Vector3(10, 10, 10));
    rig.panel->_rotationRButton->Click();  // 1000 * 0.1 = 100 degrees
    EXPECT_NEAR(rig.npc->transform()->eulerAngles().y, 100.0f, 1e-2f);
}

// Walking replaces the character's controller, and the end of a walk sets the default one. The
// panel must therefore do this on the change from walking to idle, not on every idle frame.
TEST(ActPanel, TheJoystickWalksTheCharacterAndTheReleaseOrClosingThePanelEndsTheWalk) {
    Rig rig;
    rig.Start();
    // A sitting pose is set directly, and the frame after it has no joystick input; resetting on
    // every idle frame would wipe the pose.
    rig.npc->GetComponent<engine::Animator>()->SetRuntimeAnimatorController(
        engine::Resources::Load<engine::RuntimeAnimatorController>("Animation/Female/Controller/Sample_Sit02"));
    rig.app.Step(kDt);
    EXPECT_EQ(ControllerOf(rig.npc), "Sample_Sit02");  // never walked: kept
    rig.panel->joystick->SetInput(0, 1);  // the camera looks along +Z
    rig.app.Step(kDt);
    EXPECT_TRUE(GlobalNPCScript::isNpcMoving);
    EXPECT_EQ(ControllerOf(rig.npc), "Sample_Walk01");
    // One frame of 0.1 s moves the character 0.05, a speed of 0.5 units per second.
    EXPECT_NEAR(rig.npc->transform()->position().z, 0.05f, 1e-4f);
    rig.panel->joystick->Release();
    rig.app.Step(kDt);
    EXPECT_FALSE(GlobalNPCScript::isNpcMoving);
    EXPECT_EQ(ControllerOf(rig.npc), "Act_Default");

    rig.panel->joystick->SetInput(1, 0);
    rig.app.Step(kDt);
    // Stops the test if no walk is under way, as the checks after closing would then prove
    // nothing.
    ASSERT_TRUE(GlobalNPCScript::isNpcMoving);
    // No frame runs between hiding the panel and the checks, so the walk has to end as part of the
    // deactivation itself; the per-frame update would come too late.
    rig.panel->gameObject()->SetActive(false);  // closed mid-walk
    EXPECT_FALSE(GlobalNPCScript::isNpcMoving);
    EXPECT_EQ(ControllerOf(rig.npc), "Act_Default");
}

// Each click swaps the two panels, so one is shown while the other is hidden, and two clicks
// restore the start.
TEST(ActPanel, TheSwitchButtonShowsTheJoystickOrTheDirectionButtons) {
    Rig rig;
    rig.Start();
    rig.panel->_switchButton->Click();
    EXPECT_FALSE(rig.panel->joyStickPanel->activeSelf());
    EXPECT_TRUE(rig.panel->directionPanel->activeSelf());
    rig.panel->_switchButton->Click();
    EXPECT_TRUE(rig.panel->joyStickPanel->activeSelf());
    EXPECT_FALSE(rig.panel->directionPanel->activeSelf());
}

// The rows run one after another on the same Rig, so each switch has to set its whole state
// whatever the previous one left behind.
TEST(Perspective, EachSwitchSetsTheCameraComponentsTheTipAndTheMode) {
    Rig rig;
    rig.Start();
    // fn is a member function pointer, called on the Rig's script; orbitOn and firstOn are the
    // enabled states, rotate and free the orbit's flags.
    struct Case {
        void (PerspectScript::*fn)();
        bool orbitOn, firstOn, rotate, free;
        const char* tip;
        int mode;
    };
    // Free and round view share mode 0 and differ only in the orbit's flags and the tip; the fixed
    // view has 1 and first person 2.
    const Case cases[] = {
        {&PerspectScript::SwitchToPerspFreeMode, true, false, false, true, "自由视角", 0},
        {&PerspectScript::SwitchToPerspRoundMode, true, false, true, false, "环绕视角", 0},
        {&PerspectScript::SwitchToPerspFixMode, true, false, false, false, "锁定视角", 1},
        {&PerspectScript::SwitchToPerspFirstMode, false, true, false, false, "人称视角", 2},
    };
    for (const Case& c : cases) {
        // Opened again for each row, otherwise only the first switch would be seen to close the
        // menu.
        rig.persp->_selectItemPanel->SetActive(true);
        (rig.persp->*c.fn)();
        EXPECT_FALSE(rig.persp->_selectItemPanel->activeSelf());
        EXPECT_EQ(rig.orbit->enabled(), c.orbitOn) << c.tip;
        EXPECT_EQ(rig.first->enabled(), c.firstOn) << c.tip;
        // The flags steer the orbit script, so they are not compared for first person, where that
        // script is disabled.
        if (c.orbitOn) {
            EXPECT_EQ(rig.orbit->_isRotateEnable, c.rotate) << c.tip;
            EXPECT_EQ(rig.orbit->_isFreeEnable, c.free) << c.tip;
        }
        EXPECT_EQ(rig.persp->_tipText->text, c.tip);
        EXPECT_EQ(rig.persp->_mode, c.mode);
    }
    auto* button = rig.persp->GetComponent<engine::Button>();
    button->Click();
    EXPECT_TRUE(rig.persp->_selectItemPanel->activeSelf());
    rig.persp->EnableSwitchButton(false);
    button->Click();
    EXPECT_TRUE(rig.persp->_selectItemPanel->activeSelf());  // disabled: no toggle
}

// A click turns the roll by -90 degrees, read back as 270, 180, 90 and 0, while pitch 10 and yaw
// 30 stay as they were.
TEST(RotateCamera, FourClicksComeBackToRollZeroAndDisablingResetsOnlyTheRoll) {
    TestApp app;
    GameObject* cam = GameObject::Create("Cam");
    cam->transform()->SetEulerAngles({10, 30, 0});
    GameObject* button = GameObject::Create("Roll");
    auto* click = button->AddComponent<engine::Button>();
    auto* roll = button->AddComponent<RotateCamera>();
    roll->mainCamera = cam;
    app.Step(kDt);
    const float expected[] = {270, 180, 90, 0};
    for (float r : expected) {
        click->Click();
        Vector3 e = cam->transform()->eulerAngles();
        EXPECT_NEAR(e.z, r, 1e-2f);
        EXPECT_NEAR(e.x, 10, 1e-2f);
        EXPECT_NEAR(e.y, 30, 1e-2f);
    }
    EXPECT_EQ(roll->currentRotationState, 0);
    click->Click();
    // Disabling levels the camera but keeps the step counter. One click has been counted, so after
    // enabling again the next click is the second step and gives 180, not 270.
    roll->SetEnabled(false);
    EXPECT_NEAR(cam->transform()->eulerAngles().z, 0, 1e-2f);
    roll->SetEnabled(true);
    click->Click();
    EXPECT_NEAR(cam->transform()->eulerAngles().z, 180, 1e-2f);
}

TEST(MicrophoneFollow, SitsAtTheHandWithAnUnrotatedOffsetAndARotationInTheHandFrame) {
    TestApp app;
    GameObject* hand = GameObject::Create("Hand");
    hand->transform()->SetPosition({1, 1, 0});
    hand->transform()->SetEulerAngles({0, 90, 0});
    auto* mic = GameObject::Create("Mic")->AddComponent<MicrophoneFollow>();
    mic->handBone = hand->transform();
    mic->positionOffset = {0, 0, 0.1f};
    mic->rotationOffset = {90, 0, 0};
    app.Step(kDt);
    // The offset is added along the world axes: (1, 1, 0) + (0, 0, 0.1). Turned with the hand's
    // yaw of 90 it would point along x and give (1.1, 1, 0).
    EXPECT_EQ(mic->transform()->position(), Vector3(1, 1, 0.1f));
    // The order matters: hand rotation first, then the offset, which applies the offset in the
    // hand's own frame.
    EXPECT_TRUE(mic->transform()->rotation() ==
                engine::Quaternion::Euler(0, 90, 0) * engine::Quaternion::Euler(90, 0, 0));
}

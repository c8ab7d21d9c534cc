/*
 * Feeds simulated touches, mouse buttons and OS pointer states to the desk pet and checks the
 * pats, mode switches, panels and events that follow. Rig builds a camera, a character with a
 * collider and a chat hub whose model is a RecordingLLM, so a pat shows up as a recorded post.
 * Tests advance the app in short steps, which lets them place presses just inside or outside the
 * 500 ms window. The mode flag and the chatting character are static and outlive a test, so Rig
 * resets them when it is built and when it is destroyed.
 */
#include "stage/DeskPet.h"

#include <gtest/gtest.h>

#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "character/NPCClick.h"
#include "chat/LLM.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/Desktop.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "shell/GlobalConstants.h"
#include "stage/DeskPetMouseController.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::Vector3;

// Keeps the text and type of each post and never calls the callback, so no answer comes back and a
// turn doesn't end by itself.
struct RecordingLLM : LLM {
    std::vector<std::pair<std::string, int>> posts;
    void PostMsg(const std::string& msg, int, int type, TextCallback) override { posts.emplace_back(msg, type); }
};

// The app is the first member, so it exists before the constructor body creates objects and is
// destroyed after the other members.
struct Rig {
    TestApp app;
    GameObject* npc = nullptr;
    GameObject* cameraObject = nullptr;
    ChatSample* hub = nullptr;
    RecordingLLM* llm = nullptr;
    DeskPetMouseController* pet = nullptr;
    GameObject* portrait = nullptr;
    Vector3 onNpc, offNpc{5, 5, 0};
    std::shared_ptr<engine::IDesktopPointer::Fed> os = std::make_shared<engine::IDesktopPointer::Fed>();
    std::shared_ptr<engine::IDesktopWindow::Recording> window = std::make_shared<engine::IDesktopWindow::Recording>();

    Rig() {
        GlobalNPCScript::ResetStatics();
        StageModeFlags::s_isDeskPetMode = false;
        engine::Services::Set<engine::IDesktopPointer>(os);
        engine::Services::Set<engine::IDesktopWindow>(window);
        cameraObject = GameObject::Create("Main Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->transform()->SetPosition({0, 1, -3});
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        npc = GameObject::Create("Npc");
        npc->tag = "NPC";
        // The box is 1 by 2 by 1 around (0, 1, 0), so y runs from 0 to 2. The camera is level with
        // its centre, 3 units away, and onNpc is that centre projected to the screen.
        npc->AddComponent<engine::BoxCollider>()->size = {1, 2, 1};
        npc->transform()->SetPosition({0, 1, 0});
        GlobalNPCScript::chattingNPC = npc;
        GameObject* agent = GameObject::Create("ChatAgent");
        hub = agent->AddComponent<ChatSample>();
        llm = agent->AddComponent<RecordingLLM>();
        hub->m_ChatSettings.m_ChatModel = llm;
        portrait = GameObject::Create("ChatCanvasPortrait");
        portrait->SetActive(false);
        pet = GameObject::Create("DeskPet")->AddComponent<DeskPetMouseController>();
        pet->chatSample = hub;
        pet->chatCanvasPortrait = portrait;
        onNpc = camera->WorldToScreenPoint({0, 1, 0});
        app.Step(0.02);
    }
    ~Rig() {
        GlobalNPCScript::ResetStatics();
        StageModeFlags::s_isDeskPetMode = false;
    }
    // A tap at `at` after `waitMs` of quiet.
    void Tap(double waitMs, Vector3 at) {
        // The frame that carries the press lasts 20 ms itself: for 400 the app runs 380 ms, then
        // the press step brings the gap to 400. waitMs therefore has to be above 20.
        app.RunFor(waitMs / 1000.0 - 0.02);
        Input::BeginTouch(0, {at.x, at.y});
        app.Step(0.02);
        Input::EndTouch(0);
        // The recording model never answers, and presses made while this is true aren't counted.
        hub->isChatting = false;  // the turn answered at once
    }
    int pats() const { return static_cast<int>(llm->posts.size()); }
};

}  // namespace

// The presses come 400, 300 and 800 ms apart. The first two gaps each give a pat, so a third quick
// tap pats again without needing a new pair; after 800 ms the count restarts at 1.
TEST(DeskPetPat, TwoTapsWithin500MsPatAndTheWindowRunsOnTheEngineClock) {
    Rig rig;
    rig.Tap(1000, rig.onNpc);
    rig.Tap(400, rig.onNpc);
    EXPECT_EQ(rig.pats(), 1);
    EXPECT_EQ(rig.llm->posts.back(), (std::pair<std::string, int>{"(我摸了摸你)", 1}));
    rig.Tap(300, rig.onNpc);
    EXPECT_EQ(rig.pats(), 2);
    rig.Tap(800, rig.onNpc);
    EXPECT_EQ(rig.pats(), 2);
    EXPECT_EQ(rig.pet->_leftDownCountPet, 1);
}

TEST(DeskPetPat, ATurnOrAMissStillMovesThePressTimeAndTheSettingCanForbidThePat) {
    Rig rig;
    rig.Tap(1000, rig.onNpc);
    rig.Tap(300, rig.offNpc);  // a miss refreshes the time
    rig.Tap(300, rig.onNpc);   // 600 ms after the first tap on her, 300 after the miss
    EXPECT_EQ(rig.pats(), 1);

    Rig busy;
    busy.Tap(1000, busy.onNpc);
    busy.hub->isChatting = true;
    busy.app.RunFor(0.2);
    // The press is made by hand because Tap would clear isChatting.
    Input::BeginTouch(0, {busy.onNpc.x, busy.onNpc.y});
    busy.app.Step(0.02);
    Input::EndTouch(0);
    EXPECT_EQ(busy.pet->_leftDownCountPet, 1);  // not counted while a turn runs
    busy.hub->isChatting = false;
    // This press is 300 ms after the one during the turn but 520 ms after the counted one (200 +
    // 20 + 300), so the pat depends on the ignored press having moved the time.
    busy.Tap(300, busy.onNpc);
    EXPECT_EQ(busy.pats(), 1);  // within 500 ms of the press made during the turn

    Rig off;
    // The setting blocks only the post: three presses 200 ms apart still bring the count to 3.
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_APP_SETTING_NPC_TOUCH_INTERACT, 0);
    off.Tap(1000, off.onNpc);
    off.Tap(200, off.onNpc);
    off.Tap(200, off.onNpc);
    EXPECT_EQ(off.pats(), 0);
    EXPECT_EQ(off.pet->_leftDownCountPet, 3);
}

TEST(DeskPetPat, TheMouseDoubleClickPatsToo) {
    Rig rig;
    Input::MoveMouse(rig.onNpc);
    for (int i = 0; i < 2; ++i) {
        // One round takes 100 + 20 + 20 ms, so the two presses are 140 ms apart.
        rig.app.RunFor(0.1);
        Input::PressMouseButton(0);
        rig.app.Step(0.02);
        Input::ReleaseMouseButton(0);
        rig.app.Step(0.02);
    }
    EXPECT_EQ(rig.pats(), 1);
}

TEST(DeskPetMode, SwitchingHidesTheSceneAndBloomAndLeavingHonoursTheLightSetting) {
    TestApp app;
    auto window = std::make_shared<engine::IDesktopWindow::Recording>();
    engine::Services::Set<engine::IDesktopWindow>(window);
    GameObject* cam = GameObject::Create("Main Camera");
    auto* camera = cam->AddComponent<engine::Camera>();
    auto* bloom = cam->AddComponent<Bloom>();
    cam->AddComponent<BackGroundSet>();
    auto* flags = cam->AddComponent<CameraClearFlagController>();
    flags->sceneObj = GameObject::Create("Scene");
    flags->chatCanvas = GameObject::Create("ChatCanvas");
    flags->chatCanvasPortrait = GameObject::Create("ChatCanvasPortrait");
    app.Step(0.02);
    engine::LogCapture log;
    flags->SetDeskPetMode(true);
    EXPECT_TRUE(StageModeFlags::s_isDeskPetMode);
    EXPECT_EQ(log.Count("SetDeskPetMode isDeskPetMode=True"), 1);
    EXPECT_EQ(camera->clearFlags, engine::CameraClearFlags::SolidColor);
    EXPECT_FALSE(flags->sceneObj->activeSelf());
    EXPECT_FALSE(flags->chatCanvas->activeSelf());
    EXPECT_FALSE(bloom->enabled());
    EXPECT_TRUE(window->deskPet);
    flags->InverseDeskPetMode();
    EXPECT_FALSE(StageModeFlags::s_isDeskPetMode);
    EXPECT_TRUE(flags->sceneObj->activeSelf());
    EXPECT_TRUE(flags->chatCanvas->activeSelf());
    EXPECT_FALSE(flags->chatCanvasPortrait->activeSelf());
    EXPECT_TRUE(bloom->enabled());
    EXPECT_FALSE(window->deskPet);
    // Bloom was on before this second switch, so it can end up off only if leaving the mode reads
    // the setting instead of restoring the earlier state.
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_APP_SETTING_DISPLAY_LIGHT, 0);
    flags->SetDeskPetMode(true);
    flags->SetDeskPetMode(false);
    EXPECT_FALSE(bloom->enabled());  // the light setting is off
    // The flag is static, and failed EXPECTs don't end the test, so the next test still starts
    // with it false.
    StageModeFlags::s_isDeskPetMode = false;
}

TEST(DeskPetMode, TheButtonHidesItselfOnThePhoneAndThePortraitPanelEndsTheLiveRoomOnlyWhenShown) {
    TestApp app;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->AddComponent<engine::Camera>();
    auto* flags = cam->AddComponent<CameraClearFlagController>();
    GameObject* b = GameObject::Create("DeskPetButton");
    b->AddComponent<engine::Button>();
    b->AddComponent<engine::Image>();
    b->AddComponent<DeskPetBtnScript>()->cameraClearFlagController = flags;
    app.Step(0.02);
    EXPECT_FALSE(b->activeSelf());

    GameObject* side = GameObject::Create("PortraitFunctionPanel");
    auto* panel = side->AddComponent<PortraitFunctionPanelScript>();
    panel->cameraClearFlagController = flags;
    panel->livePanel = GameObject::Create("LivePanel");
    panel->chatPanelPortrait = GameObject::Create("ChatPanelPortrait");
    int logouts = 0;
    panel->liveLogout = [&] { ++logouts; };
    panel->livePanel->SetActive(false);
    // The live panel is already hidden, so this must not log out.
    panel->HideLivePanel();
    EXPECT_EQ(logouts, 0);
    panel->ShowLivePanel();
    EXPECT_TRUE(panel->chatPanelPortrait->activeSelf());
    EXPECT_FALSE(side->activeSelf());
    panel->HideChattingPanelPortrait();
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(panel->livePanel->activeSelf());
    EXPECT_TRUE(side->activeSelf());
    panel->BackToFullMode();  // applies the full state even when already off
    EXPECT_FALSE(StageModeFlags::s_isDeskPetMode);
}

TEST(DeskPetMode, TheOsPointerClicksDragsAndRightClicksTheCharacter) {
    Rig rig;
    rig.npc->name = "Extra";
    auto* click = GameObject::Create("Click")->AddComponent<NPCClick>();
    rig.pet->npcClick = click;
    // Clears what Rig set, so the check after the right click can't pass on a leftover value.
    GlobalNPCScript::chattingNPC = nullptr;
    StageModeFlags::s_isDeskPetMode = true;
    std::vector<std::string> events;
    rig.pet->MouseKeyClickEvent.Add([&](MouseKey k) { events.push_back("click" + std::to_string(int(k))); });
    rig.pet->MouseDragEvent.Add([&](MouseKey k, Vector3) { events.push_back("drag" + std::to_string(int(k))); });
    Input::MoveMouse(rig.onNpc);
    rig.app.Step(0.02);
    EXPECT_FALSE(rig.window->mouseThrough);  // over the character
    // Left press and release on the spot: a click.
    rig.os->held[1] = true;
    // Held buttons are a state read once per step; a press and release without a step between them
    // would go unseen.
    rig.app.Step(0.02);
    rig.os->held[1] = false;
    rig.app.Step(0.02);
    EXPECT_EQ(events, std::vector<std::string>{"click1"});
    // A press, a move and a release: drags, the window follows, no click.
    events.clear();
    rig.os->held[1] = true;
    // This press comes two steps, 40 ms, after the first one, so it also completes the double
    // click that the portrait check below relies on.
    rig.app.Step(0.02);
    rig.os->cursorX = 300;
    rig.os->cursorY = 200;
    // Both pointers move: the engine's by 3 pixels, still over the character, and the OS cursor,
    // whose x the window takes over.
    Input::MoveMouse(rig.onNpc + Vector3(3, 0, 0));
    rig.app.Step(0.02);
    EXPECT_TRUE(rig.pet->_hasDragged);
    EXPECT_EQ(rig.window->x, 300);
    rig.os->held[1] = false;
    rig.app.Step(0.02);
    EXPECT_EQ(events, std::vector<std::string>{"drag1"});
    EXPECT_FALSE(rig.pet->_hasDragged);
    EXPECT_TRUE(rig.portrait->activeSelf());  // the second left press within 500 ms: a double click
    // A right click makes the character current and toggles the portrait canvas.
    rig.os->held[2] = true;
    rig.app.Step(0.02);
    rig.os->held[2] = false;
    rig.app.Step(0.02);
    EXPECT_EQ(GlobalNPCScript::chattingNPC.get(), rig.npc);
    // The double click had shown the portrait canvas, so the toggle hides it.
    EXPECT_FALSE(rig.portrait->activeSelf());
    Input::MoveMouse(rig.offNpc);
    rig.app.Step(0.02);
    EXPECT_TRUE(rig.window->mouseThrough);
}

TEST(DeskPetEvents, SubscribersAddedFromManyThreadsAreAllKept) {
    AtomicEvent<int> event;
    std::vector<std::thread> threads;
    std::atomic<int> sum{0};
    // Eight threads add 50 handlers each, so a lost update would leave the size below 400. The
    // joins come before the size is read, and Invoke(1) then adds 1 per handler.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) event.Add([&](int v) { sum += v; });
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(event.size(), 400u);
    event.Invoke(1);
    EXPECT_EQ(sum, 400);
    // Add returns the id that Remove takes: the size goes from 400 to 401 and back.
    const int id = event.Add([](int) {});
    event.Remove(id);
    EXPECT_EQ(event.size(), 400u);
}

/*
 * Drives the chat panel, the input switch, screen rotation and the voice label with clicks and
 * simulated time, then checks what they show and store. The panel and rotation tests build a
 * PanelRig, which clears the shared mode flags and wires an inactive panel; a test prepares its
 * data and then calls Open to start it. The input switch and voice label need only a plain
 * TestApp. Much of the behaviour hangs on static flags that outlive a single test, so a test that
 * turns a mode on turns it off again.
 */
#include <gtest/gtest.h>

#include "CallRig.h"
#include "character/GlobalNPCScript.h"
#include "character/NPCProperty.h"
#include "character/NPCVoiceScript.h"
#include "character/VoiceQuickPanelScript.h"
#include "chat/ChatPanelScipt.h"
#include "chat/InputTypeController.h"
#include "chat/StageServices.h"
#include "engine/Image.h"
#include "engine/Screen.h"
#include "engine/Sprite.h"
#include "engine/Toast.h"
#include "shell/GlobalValue.h"

using engine::GameObject;

namespace {

// Adds a chat panel to the hub, character and server that CallRig provides. The pointers kept here
// let tests look at objects that the panel shows, hides or fills in.
struct PanelRig : CallRig {
    ChatPanelScipt* panel = nullptr;
    GameObject* npcPanel = nullptr;
    GameObject* captureCanvas = nullptr;
    engine::Text* nameLabel = nullptr;

    PanelRig() {
        // These flags are static and keep their values between tests in one process. Clearing them
        // here starts every rig in the ordinary mode, whatever ran before.
        StageModeFlags::s_isDeskPetMode = false;
        ARModeState::isARMode = false;
        GlobalValue::isDramaMode = false;
        GlobalValue::isCaptureMode = false;
        engine::BuildScope scope;
        auto* go = GameObject::Create("ChatPanelLandscape");
        // Switched off before the component is added, so the panel does not start until Open.
        // Tests use that gap to set the greeting and empty the recorded states.
        go->SetActive(false);
        panel = go->AddComponent<ChatPanelScipt>();
        panel->isChatPanelPortrait = true;  // stays as it is when it starts
        panel->chatSample = hub;
        panel->voiceButton = GameObject::Create("Voice", go->transform())->AddComponent<engine::Button>();
        // The on and off icons are swapped on this image, which sits on the button's own object.
        panel->voiceButton->gameObject()->AddComponent<engine::Image>();
        // Two separate sprite objects, because the tests tell the icons apart by comparing
        // pointers.
        panel->voiceEnableIcon = std::make_shared<engine::Sprite>();
        panel->voiceDisableIcon = std::make_shared<engine::Sprite>();
        panel->exitButton = GameObject::Create("Exit", go->transform())->AddComponent<engine::Button>();
        panel->captureButton = GameObject::Create("Capture", go->transform())->AddComponent<engine::Button>();
        npcPanel = GameObject::Create("NpcPanel");
        panel->npcPanel = npcPanel;
        captureCanvas = GameObject::Create("CaptureCanvas");
        captureCanvas->SetActive(false);
        panel->captureCanvas = captureCanvas;
        // The label is not handed to the panel through a field, yet the panel is expected to fill
        // it. The object names and their nesting are the only link, so renaming or moving one of
        // them would leave the name empty.
        auto* settings = GameObject::Create("SettingGUI", go->transform());
        auto* info = GameObject::Create("ChatInfo", settings->transform());
        auto* box = GameObject::Create("Panel", info->transform());
        nameLabel = GameObject::Create("Name", box->transform())->AddComponent<engine::Text>();
    }
    // Activates the panel and runs one 0.02 s frame, so that its start-up work is done before the
    // checks.
    void Open() {
        panel->gameObject()->SetActive(true);
        app.Step(0.02);
    }
};

}  // namespace

TEST(ChatPanel, TheGreetingIsSpokenAndTypedWithTheGreetingStateAndNeverEndsATurn) {
    PanelRig rig;
    rig.Answer("", "嗯");
    rig.env.npcs->properties[rig.npc].calluser = "欢迎回来";
    // Emptied so that the list holds only the states that opening the panel adds.
    rig.env.npcs->states.clear();
    // Set by hand with no real turn behind it. If the end of the greeting were treated as the end
    // of a turn, the flag would drop to false and the later check would catch it.
    rig.hub->isChatting = true;  // a turn already runs
    rig.Open();
    EXPECT_FALSE(rig.npcPanel->activeSelf());
    EXPECT_EQ(rig.nameLabel->text, "Mio");
    // The speech request goes out over later frames, so the test waits for it instead of counting
    // steps. ASSERT stops here if it never comes, since the next line reads that request.
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(kTtsPath) == 1; }));
    EXPECT_EQ(rig.server.Last(kTtsPath).Json()->at("text"), "欢迎回来");
    // The text is typed out bit by bit, so the wait is for the bubble to equal the whole greeting.
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.bubble->text == "欢迎回来"; }));
    EXPECT_EQ(rig.env.npcs->states, std::vector<int>{10});
    EXPECT_TRUE(rig.hub->isChatting);  // the greeting did not end the running turn
    // The greeting state 10 gives way to 0 after about two seconds; 2.1 s is enough to pass that
    // point.
    rig.app.RunFor(2.1);
    EXPECT_EQ(rig.env.npcs->states, (std::vector<int>{10, 0}));
    rig.panel->gameObject()->SetActive(false);
    // Only the last entry is checked: closing the panel must leave the character in state 0,
    // whether or not it adds another 0.
    EXPECT_EQ(rig.env.npcs->states.back(), 0);
}

TEST(ChatPanel, WithoutAGreetingTextOnlyTheGreetingStatePlays) {
    PanelRig rig;
    rig.Answer("", "嗯");
    rig.env.npcs->states.clear();
    rig.Open();
    EXPECT_EQ(rig.env.npcs->states, std::vector<int>{10});
    // Brackets the two-second greeting from both sides. Open used 0.02 s, so this reaches 1.92 s
    // with the state still 10; the further 0.2 s reaches 2.12 s, and the 0 has been added.
    rig.app.RunFor(1.9);
    EXPECT_EQ(rig.env.npcs->states, std::vector<int>{10});
    rig.app.RunFor(0.2);
    EXPECT_EQ(rig.env.npcs->states, (std::vector<int>{10, 0}));
    // The state plays without a greeting text, but no speech is requested for it.
    EXPECT_EQ(rig.server.Count(kTtsPath), 0);
}

TEST(ChatPanel, VoiceExitAndCaptureButtonsAndTheirRefusals) {
    PanelRig rig;
    rig.Open();
    // The flag is static, so it is set explicitly to make the first click always the one that
    // switches voice off.
    ChatPanelScipt::isChatVoiceEnable = true;
    rig.panel->voiceButton->Click();
    EXPECT_FALSE(ChatPanelScipt::isChatVoiceEnable);
    EXPECT_EQ(rig.panel->voiceButton->GetComponent<engine::Image>()->sprite, rig.panel->voiceDisableIcon);
    rig.panel->voiceButton->Click();
    EXPECT_TRUE(ChatPanelScipt::isChatVoiceEnable);
    EXPECT_EQ(rig.panel->voiceButton->GetComponent<engine::Image>()->sprite, rig.panel->voiceEnableIcon);

    // The mode is looked at on each click, not once at start-up: the same button refuses with a
    // toast and then works as soon as the flag is cleared.
    ARModeState::isARMode = true;
    rig.panel->captureButton->Click();
    EXPECT_EQ(engine::Toast::Last(), "当前为AR模式，无法使用该功能...");
    EXPECT_FALSE(rig.captureCanvas->activeSelf());
    ARModeState::isARMode = false;
    rig.panel->captureButton->Click();
    EXPECT_TRUE(rig.captureCanvas->activeSelf());

    // In this mode the exit click changes nothing. The second click closes the panel and also
    // brings back npcPanel, which opening had hidden.
    StageModeFlags::s_isDeskPetMode = true;
    rig.panel->exitButton->Click();
    EXPECT_TRUE(rig.panel->gameObject()->activeSelf());
    StageModeFlags::s_isDeskPetMode = false;
    rig.panel->exitButton->Click();
    EXPECT_FALSE(rig.panel->gameObject()->activeSelf());
    EXPECT_TRUE(rig.npcPanel->activeSelf());
}

TEST(ChatPanel, TheInputSwitchTogglesBetweenTypingAndPushToTalk) {
    TestApp app;
    // Held by pointer so that it can be ended midway while the objects built inside it stay in
    // reach as locals.
    engine::BuildScope* scope = new engine::BuildScope;
    auto* controller = GameObject::Create("InputType")->AddComponent<InputTypeController>();
    auto* go = GameObject::Create("Switch");
    auto* button = go->AddComponent<engine::Button>();
    auto* image = go->AddComponent<engine::Image>();
    auto* btn = go->AddComponent<InputTypeBtnScript>();
    btn->inputTypeController = controller;
    btn->textInputSprite = std::make_shared<engine::Sprite>();
    btn->voiceInputSprite = std::make_shared<engine::Sprite>();
    btn->secondImage = GameObject::Create("Second")->AddComponent<engine::Image>();
    btn->inputField = GameObject::Create("Input")->AddComponent<engine::InputField>();
    btn->commitPanel = GameObject::Create("Commit");
    btn->recordPanel = GameObject::Create("Record");
    // Ends the build before the first step, so the switch starts with all its fields set.
    delete scope;
    app.Step(0.02);
    EXPECT_FALSE(btn->recordPanel->activeSelf());
    EXPECT_EQ(image->sprite, btn->textInputSprite);
    button->Click();
    EXPECT_EQ(controller->GetInputType(), InputTypeController::INPUTTYPE_VOICE);
    EXPECT_FALSE(btn->inputField->interactable);
    EXPECT_FALSE(btn->commitPanel->activeSelf());
    EXPECT_TRUE(btn->recordPanel->activeSelf());
    // The two images always show opposite sprites: the button's own image has the current input
    // type, the second image the other one.
    EXPECT_EQ(image->sprite, btn->voiceInputSprite);
    EXPECT_EQ(btn->secondImage->sprite, btn->textInputSprite);
    button->Click();
    EXPECT_EQ(controller->GetInputType(), InputTypeController::INPUTTYPE_TEXT);
    EXPECT_TRUE(btn->inputField->interactable);
    EXPECT_TRUE(btn->commitPanel->activeSelf());
    EXPECT_FALSE(btn->recordPanel->activeSelf());
    controller->ChangeInputType(1);  // does nothing
    EXPECT_EQ(controller->GetInputType(), InputTypeController::INPUTTYPE_TEXT);
}

TEST(ChatPanel, TheScreenSwitchFollowsTheCallDramaAndCaptureModes) {
    PanelRig rig;
    // Stands in for a running call, so turning to portrait must show TalkPanel instead of
    // ChatPanel.
    VadPlugin::isVading = true;
    rig.rotate->SetPortrait();
    EXPECT_EQ(engine::Screen::width, 1080);
    EXPECT_TRUE(rig.PortraitChild("TalkPanel")->activeSelf());
    EXPECT_FALSE(rig.PortraitChild("ChatPanel")->activeSelf());
    rig.rotate->SetLandscape();  // during the call: the hidden portrait canvas keeps its call screen
    EXPECT_FALSE(rig.portraitCanvas->activeSelf());
    EXPECT_TRUE(rig.PortraitChild("TalkPanel")->activeSelf());
    VadPlugin::isVading = false;

    GlobalValue::isDramaMode = true;
    // AutoRotate flips to the other orientation. The drama flag blocks it with a toast and the
    // screen stays in landscape; once cleared, the same call turns to portrait, now with ChatPanel
    // because no call is running.
    rig.rotate->AutoRotate();
    EXPECT_EQ(engine::Toast::Last(), "挑战模式无法转屏");
    EXPECT_EQ(engine::Screen::orientation, engine::ScreenOrientation::LandscapeLeft);
    GlobalValue::isDramaMode = false;
    rig.rotate->AutoRotate();
    EXPECT_EQ(engine::Screen::orientation, engine::ScreenOrientation::Portrait);
    EXPECT_TRUE(rig.PortraitChild("ChatPanel")->activeSelf());

    GlobalValue::isCaptureMode = true;
    // Capture mode blocks even a direct request for landscape, so the portrait canvas stays up.
    rig.rotate->SetLandscape();
    EXPECT_EQ(engine::Screen::orientation, engine::ScreenOrientation::Portrait);
    EXPECT_TRUE(rig.portraitCanvas->activeSelf());
    GlobalValue::isCaptureMode = false;
}

TEST(ChatPanel, TheVoiceLabelShowsTheCatalogueEntryOfTheCurrentVoice) {
    TestApp app;
    GlobalNPCScript::ResetStatics();
    auto* npc = GameObject::Create("Npc");
    auto* property = npc->AddComponent<NPCProperty>();
    property->voiceid = 12;
    GlobalNPCScript::chattingNPC = npc;
    auto* label = GameObject::Create("VoiceQuickPanel")->AddComponent<VoiceQuickPanelScript>();
    label->voiceText = GameObject::Create("VoiceText")->AddComponent<engine::Text>();
    // A recognisable text to start from, so an untouched label can be told from one that was
    // emptied.
    label->voiceText->text = "—";
    NPCVoiceScript::sNPCVoiceArray.reset();
    label->refreshVoiceText();
    EXPECT_EQ(label->voiceText->text, "—");  // no catalogue yet
    // The label puts the second, fourth and third values of the matching row together with dashes.
    // Id 12 picks the second row, giving 女-粤语-小美.
    NPCVoiceScript::sNPCVoiceArray = std::make_shared<NPCVoiceArray>(
        NPCVoiceArray{{{11, "男", "温柔", "中文"}, {12, "女", "小美", "粤语"}}});
    label->refreshVoiceText();
    EXPECT_EQ(label->voiceText->text, "女-粤语-小美");
    property->voiceid = 99;
    label->refreshVoiceText();
    EXPECT_EQ(label->voiceText->text, "女-粤语-小美");  // unknown id: unchanged

    // With the setting at 0 the panel switches its own object off during its first frame.
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_APP_SETTING_NPC_AUDIO_QUICK, 0);
    auto* hidden = GameObject::Create("Hidden")->AddComponent<VoiceQuickPanelScript>();
    app.Step(0.02);
    EXPECT_FALSE(hidden->gameObject()->activeSelf());
    // Both the catalogue and the chatting character are static and would outlive this test's app,
    // so they are emptied before it goes.
    NPCVoiceScript::sNPCVoiceArray.reset();
    GlobalNPCScript::ResetStatics();
}

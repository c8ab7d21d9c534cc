/*
 * Drives two chat panels with the same life cycle: Start wires the buttons, OnEnable requests the
 * spoken greeting and fills in the name, and OnDisable puts the animator back to state 0. Greet
 * and the label and icon helpers serve both classes. ChatPanelScipt finds its character through
 * ChatNpcServices, ChatPanelScipt2D through GlobalNPCScript's static selection. Speech arrives
 * later by callback, so the callbacks hold a Ref and test it before use.
 */
#include "chat/ChatPanelScipt.h"

#include "character/NPCProperty.h"
#include "chat/ChatNpcServices.h"
#include "chat/StageServices.h"
#include "engine/Services.h"
#include "engine/Toast.h"
#include "engine/Transform.h"

namespace {

void SetNameLabel(engine::GameObject* panel, const std::string& name) {
    if (engine::Transform* label = panel->transform()->Find("SettingGUI/ChatInfo/Panel/Name"))
        if (auto* text = label->gameObject()->GetComponent<engine::Text>()) text->text = name;
}

void ShowIcon(engine::Button* button, const std::shared_ptr<engine::Sprite>& icon) {
    if (!button) return;
    if (auto* image = button->GetComponent<engine::Image>()) image->sprite = icon;
}

// Speaks the greeting and types it, without ending a turn: the greeting starts none, and a turn
// may begin while it plays.
void Greet(engine::Ref<ChatSample> hub, const std::string& greeting, std::function<void()> sayHi) {
    // An empty greeting skips speech and runs sayHi at once. Otherwise sayHi waits for the speech
    // callback and runs even when no clip came back, while voice and typed text need both a live
    // hub and a clip.
    if (!hub) return;
    if (greeting.empty()) {
        sayHi();
        return;
    }
    hub->SpeakText(greeting, [hub, sayHi](std::shared_ptr<engine::AudioClip> clip, const std::string& text) {
        sayHi();
        if (!hub || !clip) return;
        hub->PlayVoiceNoType(clip);
        // This overload paces the text at 0.05 seconds per character instead of by the clip's
        // length, so 40 characters take about 2 seconds.
        hub->StartTypeWords(text, "", false);
    });
}

}  // namespace

// ---- ChatPanelScipt ----

void ChatPanelScipt::Start() {
    engine::Ref<ChatPanelScipt> self(this);
    if (exitButton) exitButton->onClick.AddListener([self] { if (self) self->ExitButtonClick(); });
    if (voiceButton) voiceButton->onClick.AddListener([self] { if (self) self->VoiceButtonClick(); });
    if (captureButton) captureButton->onClick.AddListener([self] { if (self) self->CaptureButtonClick(); });
    // Hidden only after the listeners are attached; a portrait panel keeps the active state it
    // has.
    if (!isChatPanelPortrait) gameObject()->SetActive(false);
}

void ChatPanelScipt::OnEnable() {
    // Done before the character check, so the character panel is hidden even when there is no
    // current character.
    if (npcPanel) npcPanel->SetActive(false);
    ChatNpcServices& npcs = engine::Services::Get<ChatNpcServices>();
    engine::GameObject* npc = npcs.chattingNPC();
    if (!engine::IsAlive(npc)) return;
    auto record = npcs.GetNpcProperty(npc);
    engine::Ref<ChatPanelScipt> self(this);
    Greet(chatSample, record ? record->calluser : "", [self] { if (self) self->sayHi(); });
    std::string name = record ? record->name : "";
    // The record's name is the fallback; with a GlobalNPCScript its refreshed names text replaces
    // it.
    if (_globalNPCScript) name = _globalNPCScript->RefreshChatNpcNamesText();
    SetNameLabel(gameObject(), name);
}

void ChatPanelScipt::OnDisable() {
    if (chatSample) chatSample->SetAnimator("state", 0);
}

void ChatPanelScipt::sayHi() {
    if (chatSample) chatSample->SetAnimator("state", 10);
    // The greeting's clip can arrive after the panel was closed, and the check keeps a coroutine
    // from being started on an inactive object. On an active panel, state 10 is held for 2 seconds
    // and then returns to 0.
    if (gameObject()->activeInHierarchy()) StartCoroutine(ResetAnimatorLater());
}

engine::Routine ChatPanelScipt::ResetAnimatorLater() {
    co_await engine::WaitForSeconds{2.0f};
    ResetAnimator();
}

void ChatPanelScipt::ResetAnimator() {
    if (chatSample) chatSample->SetAnimator("state", 0);
}

void ChatPanelScipt::ExitButtonClick() {
    // In desk-pet mode the panel stays open, so the exit button is ignored.
    if (StageModeFlags::s_isDeskPetMode) return;
    gameObject()->SetActive(false);
    if (npcPanel) npcPanel->SetActive(true);
}

void ChatPanelScipt::VoiceButtonClick() {
    isChatVoiceEnable = !isChatVoiceEnable;
    ShowIcon(voiceButton.get(), isChatVoiceEnable ? voiceEnableIcon : voiceDisableIcon);
}

void ChatPanelScipt::CaptureButtonClick() {
    if (ARModeState::isARMode) {
        engine::Toast::Show("当前为AR模式，无法使用该功能...");
        return;
    }
    if (captureCanvas) captureCanvas->SetActive(true);
}

// ---- ChatPanelScipt2D ----

void ChatPanelScipt2D::Start() {
    engine::Ref<ChatPanelScipt2D> self(this);
    if (exitButton) exitButton->onClick.AddListener([self] { if (self) self->ExitButtonClick(); });
    if (voiceButton) voiceButton->onClick.AddListener([self] { if (self) self->VoiceButtonClick(); });
    if (!isChatPanelPortrait) gameObject()->SetActive(false);
}

void ChatPanelScipt2D::OnEnable() {
    // Without a selected record the panel opens with no greeting and leaves its name labels as
    // they were.
    NPCProperty* record = GlobalNPCScript::_selectNpcProperty.get();
    if (!record) return;
    engine::Ref<ChatPanelScipt2D> self(this);
    Greet(chatSample, record->calluser, [self] { if (self) self->sayHi(); });
    if (npcInfoNameText) npcInfoNameText->text = record->name;
    SetNameLabel(gameObject(), record->name);
}

void ChatPanelScipt2D::OnDisable() {
    if (chatSample) chatSample->SetAnimator("state", 0);
}

void ChatPanelScipt2D::sayHi() {
    if (chatSample) chatSample->SetAnimator("state", 10);
    if (gameObject()->activeInHierarchy()) StartCoroutine(ResetAnimatorLater());
}

engine::Routine ChatPanelScipt2D::ResetAnimatorLater() {
    co_await engine::WaitForSeconds{2.0f};
    ResetAnimator();
}

void ChatPanelScipt2D::ResetAnimator() {
    if (chatSample) chatSample->SetAnimator("state", 0);
}

void ChatPanelScipt2D::ExitButtonClick() {
    if (StageModeFlags::s_isDeskPetMode) return;
    GlobalNPCScript::chattingNPC = nullptr;
    gameObject()->SetActive(false);
}

void ChatPanelScipt2D::VoiceButtonClick() {
    isChatVoiceEnable = !isChatVoiceEnable;
    ShowIcon(voiceButton.get(), isChatVoiceEnable ? voiceEnableIcon : voiceDisableIcon);
}

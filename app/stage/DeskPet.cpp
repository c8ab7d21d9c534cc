/*
 * Switches the app between its normal view and desk-pet mode and keeps the related buttons and
 * panels in step. A button flips the mode through the camera controller, which sets the shared
 * flag, the camera background, the window layer, the visible scene objects and the bloom. Window
 * calls end in the registered desktop window service, with position and size also recorded on the
 * component. The portrait panel swaps places with the portrait chat panel and logs out of a live
 * room before closing it.
 */
#include "stage/DeskPet.h"

#include "character/GlobalNPCScript.h"
#include "engine/Debug.h"
#include "engine/Desktop.h"
#include "engine/Image.h"
#include "engine/PlayerPrefs.h"
#include "engine/Services.h"
#include "shell/GlobalConstants.h"

namespace {

// Looked up on each call and not cached, so the service has to be registered before the first
// window call.
engine::IDesktopWindow& Window() { return engine::Services::Get<engine::IDesktopWindow>(); }

}  // namespace

// ---- BackGroundSet

void BackGroundSet::SetDeskPet(int width, int height) {
    // Remembered so that the controller can enter the mode again with the size last used.
    currentW = width;
    currentH = height;
    isWindowTransparent = true;
    Window().SetDeskPet(width, height);
}

void BackGroundSet::DisableDeskPet() {
    isWindowTransparent = false;
    Window().DisableDeskPet();
}

void BackGroundSet::SetMouseThrough(bool enable) { Window().SetMouseThrough(enable); }
void BackGroundSet::ScaleWindow(float scale) { Window().ScaleWindow(scale); }

void BackGroundSet::SetWindowPos(int x, int y) {
    currentX = x;
    currentY = y;
    Window().SetWindowPos(x, y);
}

void BackGroundSet::MoveWindowPos(int x, int y) {
    // The offsets are added to the recorded position: from (100, 50), a move by (5, -3) records
    // (105, 47). The window itself receives just the offset.
    currentX += x;
    currentY += y;
    Window().MoveWindowPos(x, y);
}

// ---- Bloom

void Bloom::Awake() { bloomShader = engine::Shader::Find(m_bloomShaderID); }

void Bloom::Start() {
    // The default of 1 leaves the bloom on for a user who has never touched the setting; only a
    // stored 0 turns it off here.
    if (engine::PlayerPrefs::GetInt(GlobalConstants::KEY_APP_SETTING_DISPLAY_LIGHT, 1) == 0) SetEnabled(false);
}

// ---- CameraClearFlagController

void CameraClearFlagController::Start() {
    // References already assigned are kept; the fallback looks on this same object.
    if (!mainCamera) mainCamera = GetComponent<engine::Camera>();
    if (!backGroundSet) backGroundSet = GetComponent<BackGroundSet>();
}

void CameraClearFlagController::SetDeskPetMode(bool isDeskPetMode) {
    // Set before anything else, since the button's Tint and InverseDeskPetMode read this flag to
    // learn the mode.
    s_isDeskPetMode = isDeskPetMode;
    engine::Debug::Log(std::string("SetDeskPetMode isDeskPetMode=") + (isDeskPetMode ? "True" : "False"));
    if (isDeskPetMode) {
        if (mainCamera) mainCamera->clearFlags = engine::CameraClearFlags::SolidColor;
        if (backGroundSet) backGroundSet->SetDeskPet(backGroundSet->currentW, backGroundSet->currentH);
        if (sceneObj) sceneObj->SetActive(false);
        if (chatCanvas) chatCanvas->SetActive(false);
    } else {
        if (mainCamera) mainCamera->clearFlags = engine::CameraClearFlags::Skybox;
        if (backGroundSet) backGroundSet->DisableDeskPet();
        if (sceneObj) sceneObj->SetActive(true);
        if (chatCanvas) chatCanvas->SetActive(true);
        // Leaving the mode always closes the portrait chat; entering it doesn't touch that canvas.
        if (chatCanvasPortrait) chatCanvasPortrait->SetActive(false);
    }
    // Leaving the mode brings the bloom back only when the light setting asks for it.
    const bool light = engine::PlayerPrefs::GetInt(GlobalConstants::KEY_APP_SETTING_DISPLAY_LIGHT, 1) == 1;
    // With the light setting at 1, entering switches the bloom off and leaving switches it on;
    // with 0 it stays off both ways. Without a camera the effect is looked up on this object.
    if (Bloom* bloom = mainCamera ? mainCamera->GetComponent<Bloom>() : GetComponent<Bloom>())
        bloom->SetEnabled(!isDeskPetMode && light);
}

void CameraClearFlagController::HideChatCanvasPortrait() {
    if (chatCanvasPortrait) chatCanvasPortrait->SetActive(false);
}

// ---- buttons

void DeskPetBtnScript::Start() {
    // The listener tests this reference on each click, so a click after the component is gone does
    // nothing.
    engine::Ref<DeskPetBtnScript> self(this);
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.AddListener([self] { if (self) self->DeskPetButtonClick(); });
    // Nothing switches desk-pet mode on the phone.
    gameObject()->SetActive(false);
}

void DeskPetBtnScript::OnEnable() { Tint(); }

// Also called from OnEnable, so a button that was hidden while the mode changed shows the right
// colour when it returns.
void DeskPetBtnScript::Tint() {
    if (auto* image = GetComponent<engine::Image>())
        image->color = StageModeFlags::s_isDeskPetMode ? engine::Color(0.91f, 0.77f, 0.34f, 1) : engine::Color(1, 1, 1, 1);
}

void DeskPetBtnScript::DeskPetButtonClick() {
    if (cameraClearFlagController) cameraClearFlagController->InverseDeskPetMode();
    // Has to follow the switch, because the colour is read from the flag that the controller has
    // just changed.
    Tint();
}

void MouseThoughButtonClick::Start() {
    engine::Ref<MouseThoughButtonClick> self(this);
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.AddListener([self] { if (self && self->backGroundSet) self->backGroundSet->SetMouseThrough(true); });
}

// ---- PortraitFunctionPanelScript

void PortraitFunctionPanelScript::BackToFullMode() {
    // The mode is left first, then this panel is shown again.
    if (cameraClearFlagController) cameraClearFlagController->SetDeskPetMode(false);
    Show();
}

void PortraitFunctionPanelScript::ShowChattingPanelPortrait() {
    if (chatSample) chatSample->UpdateNPC(GlobalNPCScript::chattingNPC.get());
    if (chatPanelPortrait) chatPanelPortrait->SetActive(true);
    Hide();
}

void PortraitFunctionPanelScript::HideChattingPanelPortrait() {
    // A live session is ended before the chat panel closes, since the live panel was opened
    // together with it by ShowLivePanel.
    HideLivePanel();
    if (chatSample) chatSample->UpdateNPC(GlobalNPCScript::chattingNPC.get());
    if (chatPanelPortrait) chatPanelPortrait->SetActive(false);
    Show();
}

void PortraitFunctionPanelScript::HideLivePanel() {
    // An inactive panel ends the call here, so calling twice logs out only once.
    if (!livePanel || !livePanel->activeSelf()) return;
    if (liveLogout) liveLogout();
    livePanel->SetActive(false);
}

void PortraitFunctionPanelScript::ShowLivePanel() {
    // Opens the live panel beside the portrait chat; the call below also hides this side panel.
    if (livePanel) livePanel->SetActive(true);
    ShowChattingPanelPortrait();
}

void PortraitFunctionPanelScript::HideChatCanvasPortrait() {
    if (cameraClearFlagController) cameraClearFlagController->HideChatCanvasPortrait();
}

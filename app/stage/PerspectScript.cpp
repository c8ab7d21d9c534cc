/*
 * Switches the main camera between orbiting, free look, a fixed view and first person. Start wires
 * the buttons and loads the pictures; after that, each of the four switch methods closes the
 * selection panel, sets up the camera components if there is a camera, and calls Show to record
 * the result. Picture, tip and mode therefore change even when no camera is assigned.
 */
#include "stage/PerspectScript.h"

#include "shell/GlobalStringResource.h"
#include "stage/CameraRotate.h"
#include "stage/StageSprites.h"

void PerspectScript::Start() {
    // The listeners hold a Ref and test it before use, so a click that finds it empty does
    // nothing.
    engine::Ref<PerspectScript> self(this);
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.AddListener([self] {
            if (self && self->_selectItemPanel) self->_selectItemPanel->SetActive(!self->_selectItemPanel->activeSelf());
        });
    auto bind = [self](engine::Ref<engine::Button>& button, void (PerspectScript::*fn)()) {
        if (button) button->onClick.AddListener([self, fn] { if (self) (self.get()->*fn)(); });
    };
    bind(_perspRoundButton, &PerspectScript::SwitchToPerspRoundMode);
    bind(_perspFreeButton, &PerspectScript::SwitchToPerspFreeMode);
    bind(_perspFixButton, &PerspectScript::SwitchToPerspFixMode);
    bind(_perspFristButton, &PerspectScript::SwitchToPerspFirstMode);
    // Show hands these pictures out later, so a switch made before Start would put an empty sprite
    // on the button.
    _roundSprite = StageSprites::Load("Images/persp_around");
    _freeSprite = StageSprites::Load("Images/persp_free");
    _fixSprite = StageSprites::Load("Images/lock2");
    _firstSprite = StageSprites::Load("Images/persp_first");
}

// Turns one camera component on and the other off, so that the two do not steer the same camera
// together. It dereferences _mainCamera without a test: callers check it first.
void PerspectScript::SetCameras(bool orbitComponent) {
    if (auto* orbit = _mainCamera->GetComponent<CameraRotate>()) orbit->SetEnabled(orbitComponent);
    if (auto* first = _mainCamera->GetComponent<FirstPersonCamera>()) first->SetEnabled(!orbitComponent);
}

void PerspectScript::Show(const std::shared_ptr<engine::Sprite>& sprite, const char* tip, int mode) {
    if (auto* image = GetComponent<engine::Image>()) image->sprite = sprite;
    if (_tipText) _tipText->text = tip;
    _mode = mode;
}

void PerspectScript::SwitchToPerspRoundMode() {
    if (_selectItemPanel) _selectItemPanel->SetActive(false);
    if (_mainCamera) {
        SetCameras(true);
        if (auto* orbit = _mainCamera->GetComponent<CameraRotate>()) orbit->setRotateEnable(true);
    }
    Show(_roundSprite, GlobalStringResource::STRING_TIPS_PERSP_ROUND, MODE_PERSP_FREE);
}

void PerspectScript::SwitchToPerspFreeMode() {
    if (_selectItemPanel) _selectItemPanel->SetActive(false);
    if (_mainCamera) {
        SetCameras(true);
        if (auto* orbit = _mainCamera->GetComponent<CameraRotate>()) orbit->setFreeEnable(true);
    }
    Show(_freeSprite, GlobalStringResource::STRING_TIPS_PERSP_FREE, MODE_PERSP_FREE);
}

void PerspectScript::SwitchToPerspFixMode() {
    if (_selectItemPanel) _selectItemPanel->SetActive(false);
    if (_mainCamera) {
        SetCameras(true);
        // The orbit component stays enabled here and only its rotation is turned off, which is
        // what separates this mode from the round one.
        if (auto* orbit = _mainCamera->GetComponent<CameraRotate>()) orbit->setRotateEnable(false);
    }
    Show(_fixSprite, GlobalStringResource::STRING_TIPS_PERSP_FIX, MODE_PERSP_FIX);
}

void PerspectScript::SwitchToPerspFirstMode() {
    if (_selectItemPanel) _selectItemPanel->SetActive(false);
    if (_mainCamera) SetCameras(false);
    Show(_firstSprite, GlobalStringResource::STRING_TIPS_PERSP_FIRST, MODE_PERSP_FIRST);
}

void PerspectScript::EnableSwitchButton(bool enable) {
    if (auto* button = GetComponent<engine::Button>()) button->interactable = enable;
}

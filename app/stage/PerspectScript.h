/*
 * Declares the selector that sits on the button opening its own choice panel. The fixed and first
 * person switches and the button lock override PerspectScriptBase, so code holding the base can
 * force a view without knowing this class.
 */
#pragma once
// The perspective selector on the main camera: orbit, free look, fixed and first person.
#include <memory>

#include "character/DanceLinks.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MonoBehaviour.h"
#include "engine/Sprite.h"
#include "engine/Text.h"

class PerspectScript : public PerspectScriptBase {
public:
    // The round and the free switch both store this value, so _mode cannot tell them apart; the
    // sprite and the tip can.
    static constexpr int MODE_PERSP_FREE = 0;  // orbit and free look
    static constexpr int MODE_PERSP_FIX = 1;
    static constexpr int MODE_PERSP_FIRST = 2;

    engine::Ref<engine::GameObject> _mainCamera;  // carries CameraRotate and FirstPersonCamera
    engine::Ref<engine::GameObject> _selectItemPanel;
    engine::Ref<engine::Button> _perspRoundButton;
    engine::Ref<engine::Button> _perspFreeButton;
    engine::Ref<engine::Button> _perspFixButton;
    engine::Ref<engine::Button> _perspFristButton;
    engine::Ref<engine::Text> _tipText;
    int _mode = MODE_PERSP_FREE;
    std::shared_ptr<engine::Sprite> _roundSprite, _freeSprite, _fixSprite, _firstSprite;

    void Start() override;

    void SwitchToPerspRoundMode();
    void SwitchToPerspFreeMode();
    void SwitchToPerspFixMode() override;
    void SwitchToPerspFirstMode() override;
    void EnableSwitchButton(bool enable) override;

private:
    // Needs a non-null _mainCamera; true selects CameraRotate, false FirstPersonCamera.
    void SetCameras(bool orbitComponent);
    void Show(const std::shared_ptr<engine::Sprite>& sprite, const char* tip, int mode);
};

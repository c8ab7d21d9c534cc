#pragma once

#include "chat/CameraPreview.h"
#include "chat/RotateScreen.h"
#include "engine/Button.h"
#include "engine/MonoBehaviour.h"
#include "shell/SelectDialog.h"

// The call screen's buttons: hang up, camera preview on and off, next camera.
class TalkFunsPanel : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> _hangupBtn;
    engine::Ref<engine::Button> _cameraBtn;
    engine::Ref<engine::Button> _cameraSwitchBtn;
    engine::Ref<RotateScreen> _rotateScreen;
    engine::Ref<SelectDialog> _selectDialog;
    engine::Ref<CameraPreview> _cameraPreview;

    void Start() override;
    void OnDisable() override;

    void OnHangup();
};

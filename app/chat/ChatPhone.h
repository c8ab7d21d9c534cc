#pragma once

#include "chat/RotateScreen.h"
#include "engine/Button.h"
#include "engine/MonoBehaviour.h"
#include "shell/SelectDialog.h"

class ChatSample;

// The call button: asks for the microphone, confirms, and opens the hands-free call.
class ChatPhone : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> _phoneBtn;
    engine::Ref<SelectDialog> _selectDialog;
    engine::Ref<RotateScreen> _rotateScreen;
    engine::Ref<ChatSample> _chatSample;
    bool isPermissionRequested = false;

    void Start() override;
    void Update() override;

    void OnPhoneClick();
    void ShowCallDialog();
    void OpenAudioChat();
};

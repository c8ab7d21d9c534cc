#pragma once

#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/MonoBehaviour.h"

class ChatSample;

// A compact text-input panel: the typed text reaches the hub as if it had been recognised.
class TextChat : public engine::MonoBehaviour {
public:
    engine::Ref<ChatSample> _chatSample;
    engine::Ref<engine::Button> _sendBtn;
    engine::Ref<engine::InputField> _chatInputField;

    void Start() override;

    void OnSendClicked();
    void OnInputChanged(const std::string& text);
};

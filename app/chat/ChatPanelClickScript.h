#pragma once

#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/MonoBehaviour.h"
#include "engine/Text.h"

class ChatSample;

// On each chat panel: whenever the panel is enabled, hands its input field, reply bubble and send
// button to the chat hub.
class ChatPanelClickScript : public engine::MonoBehaviour {
public:
    engine::Ref<ChatSample> chatSample;
    engine::Ref<engine::InputField> m_InputWord;
    engine::Ref<engine::Text> m_TextBack;
    engine::Ref<engine::Button> m_CommitMsgBtn;

    void OnEnable() override;
};

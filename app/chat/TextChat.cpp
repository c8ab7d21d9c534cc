/*
 * Passes typed text to the hub when the send button is clicked, and shows a typing status while
 * the user edits. Empty input is answered with a toast and never reaches the hub.
 */
#include "chat/TextChat.h"

#include "chat/ChatSample.h"
#include "engine/Toast.h"

void TextChat::Start() {
    engine::Ref<TextChat> self(this);
    if (_sendBtn)
        _sendBtn->onClick.AddListener([self] {
            if (self) self->OnSendClicked();
        });
    if (_chatInputField)
        _chatInputField->onValueChanged.AddListener([self](const std::string& text) {
            if (self) self->OnInputChanged(text);
        });
}

void TextChat::OnSendClicked() {
    std::string text = _chatInputField ? _chatInputField->text() : "";
    if (text.empty()) {
        engine::Toast::Show("发送内容为空");
        return;
    }
    if (_chatSample) _chatSample->DealingTextCallback(text);
    // Cleared without notification; otherwise OnInputChanged could put the typing status back
    // right after sending.
    if (_chatInputField) _chatInputField->SetTextWithoutNotify("");
}

void TextChat::OnInputChanged(const std::string& /*text*/) {
    if (_chatSample && !_chatSample->isChatting) _chatSample->SetTalkMessage("输入中...");
}

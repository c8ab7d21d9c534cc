#include "shell/MessageDialog.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"

void MessageDialog::Start() {
    engine::Debug::Log("SelectDialog Start");
    if (confirmButton) confirmButton->onClick.AddListener([this] { Confirm(); });
}

void MessageDialog::Show(const std::string& message) {
    SetText(message);
    gameObject()->SetActive(true);
}

void MessageDialog::Show(const std::string& message, std::function<void()> callback) {
    SetText(message);
    gameObject()->SetActive(true);
    OnConfirm = std::move(callback);
}

void MessageDialog::Hide() { gameObject()->SetActive(false); }

void MessageDialog::SetText(const std::string& message) {
    if (messageText) messageText->text = message;
}

std::string MessageDialog::GetText() const { return messageText ? messageText->text : ""; }

void MessageDialog::Confirm() {
    engine::Debug::Log("SelectDialog Confirm");
    if (OnConfirm) OnConfirm();
    Hide();
}

#pragma once
// Small scene pieces for the shell's panel tests.

#include <engine/GameObject.h>
#include <engine/InputField.h>
#include <engine/Player.h>
#include <engine/Services.h>
#include <engine/Transform.h>

#include <string>
#include <vector>

#include "shell/SelectDialog.h"

template <class T>
T* AddChild(engine::GameObject* parent, const std::string& name) {
    return engine::GameObject::Create(name, parent ? parent->transform() : nullptr)->AddComponent<T>();
}

// A select dialog with its buttons, message and text input, hidden; call inside a BuildScope.
inline SelectDialog* MakeSelectDialog(engine::GameObject* parent = nullptr) {
    auto* go = engine::GameObject::Create("SelectDialog", parent ? parent->transform() : nullptr);
    auto* dialog = go->AddComponent<SelectDialog>();
    dialog->confirmButton = AddChild<engine::Button>(go, "Confirm");
    dialog->cancelButton = AddChild<engine::Button>(go, "Cancel");
    dialog->messageText = AddChild<engine::Text>(go, "Message");
    auto* input = AddChild<engine::InputField>(go, "CodeInput");
    input->placeholder = AddChild<engine::Text>(input->gameObject(), "Placeholder");
    dialog->codeInputField = input->gameObject();
    go->SetActive(false);
    return dialog;
}

// The user's tap on a dialog button, a frame after it was shown (its Start binds the buttons).
inline void ClickConfirm(engine::Player& player, SelectDialog* dialog) {
    player.Step(0.02);
    dialog->confirmButton->Click();
}
inline void ClickCancel(engine::Player& player, SelectDialog* dialog) {
    player.Step(0.02);
    dialog->cancelButton->Click();
}

inline bool Shown(const SelectDialog* dialog) { return dialog->gameObject()->activeSelf(); }
inline engine::InputField* InputOf(SelectDialog* dialog) {
    return dialog->codeInputField->GetComponent<engine::InputField>();
}

inline std::vector<std::string> OpenedUrls() {
    auto* browser = dynamic_cast<engine::IBrowser::Recorder*>(&engine::Services::Get<engine::IBrowser>());
    return browser ? browser->opened : std::vector<std::string>{};
}

/*
 * Fills, shows and closes two confirmation dialogs. Start connects the buttons once, and each Show
 * replaces the texts and the stored callbacks before activating the object. A click then runs
 * whichever callbacks the latest Show stored. The Show overloads of the first dialog differ in how
 * they treat the input field and the drop-down, while the getters let a confirm callback read what
 * the user entered or chose.
 */
#include "shell/SelectDialog.h"

#include "engine/Debug.h"
#include "engine/InputField.h"

void SelectDialog::Start() {
    engine::Debug::Log("SelectDialog Start");
    // The listener captures this and looks up OnConfirm at click time, so Show can swap callbacks
    // without registering again.
    if (confirmButton) confirmButton->onClick.AddListener([this] { Confirm(); });
    if (cancelButton) cancelButton->onClick.AddListener([this] { Cancel(); });
}

void SelectDialog::Confirm() {
    engine::Debug::Log("SelectDialog Confirm");
    if (OnConfirm) OnConfirm();
}

void SelectDialog::Cancel() {
    engine::Debug::Log("SelectDialog Cancel");
    // The callback runs while the dialog is still active, so it can read the input or the
    // selection before Hide.
    if (OnCancel) OnCancel();
    Hide();
}

void SelectDialog::HideDropdown() {
    if (optionsDropdown) optionsDropdown->gameObject()->SetActive(false);
}

// Changes only the hint shown in the field, not any text typed into it. Does nothing if the object
// has no InputField or the field has no placeholder.
void SelectDialog::SetPlaceholder(const std::string& tips) {
    if (!codeInputField) return;
    auto* input = codeInputField->GetComponent<engine::InputField>();
    if (input && input->placeholder) input->placeholder->text = tips;
}

void SelectDialog::SetInputVisible(bool visible) {
    if (codeInputField) codeInputField->SetActive(visible);
}

// The plain form: both the drop-down and the input field are hidden, whatever an earlier Show left
// visible. The placeholder is left as it was, since the field is not seen.
void SelectDialog::Show(const std::string& message, std::function<void()> onConfirm,
                        std::function<void()> onCancel) {
    HideDropdown();
    SetText(message);
    OnConfirm = std::move(onConfirm);
    OnCancel = std::move(onCancel);
    gameObject()->SetActive(true);
    SetInputVisible(false);
}

// Supplies a default hint and passes everything on to the overload that takes inputTips.
void SelectDialog::Show(const std::string& message, std::function<void()> onConfirm,
                        std::function<void()> onCancel, bool showCodeInputField) {
    Show(message, "请输入...", std::move(onConfirm), std::move(onCancel), showCodeInputField);
}

void SelectDialog::Show(const std::string& message, const std::string& inputTips,
                        std::function<void()> onConfirm, std::function<void()> onCancel,
                        bool showCodeInputField) {
    HideDropdown();
    SetText(message);
    SetPlaceholder(inputTips);
    OnConfirm = std::move(onConfirm);
    OnCancel = std::move(onCancel);
    gameObject()->SetActive(true);
    SetInputVisible(showCodeInputField);
}

// The only overload that can leave the drop-down visible; the others hide it. Options are not
// touched here, so they come from SetDropdownOptions.
void SelectDialog::Show(const std::string& message, const std::string& inputTips,
                        std::function<void()> onConfirm, std::function<void()> onCancel,
                        bool showCodeInputField, bool showDropdown) {
    SetText(message);
    if (codeInputField) {
        SetPlaceholder(inputTips);
        SetInputVisible(showCodeInputField);
    }
    if (optionsDropdown) optionsDropdown->gameObject()->SetActive(showDropdown);
    OnConfirm = std::move(onConfirm);
    OnCancel = std::move(onCancel);
    gameObject()->SetActive(true);
}

void SelectDialog::Hide() { gameObject()->SetActive(false); }

void SelectDialog::SetText(const std::string& message) {
    if (messageText) messageText->text = message;
}

std::string SelectDialog::GetText() const { return messageText ? messageText->text : ""; }

// An empty result can mean a missing field as well as one left blank, so callers cannot tell these
// apart.
std::string SelectDialog::GetInputFiledText() const {
    if (!codeInputField) return "";
    auto* input = codeInputField->GetComponent<engine::InputField>();
    return input ? input->text() : "";
}

void SelectDialog::SetDropdownOptions(const std::vector<std::string>& options) {
    if (!optionsDropdown) return;
    // Cleared first so that the new options replace the old ones instead of joining them.
    optionsDropdown->ClearOptions();
    optionsDropdown->AddOptions(options);
}

std::string SelectDialog::GetSelectedOption() const {
    if (!optionsDropdown || optionsDropdown->options.empty()) return "";
    int v = optionsDropdown->value();
    // The index is checked before use: with three options, only 0 to 2 are read, and -1 or 3 gives
    // an empty string.
    if (v < 0 || v >= static_cast<int>(optionsDropdown->options.size())) return "";
    return optionsDropdown->options[v].text;
}

void SelectDialog2::Start() {
    engine::Debug::Log("SelectDialog Start");
    if (confirmButton) confirmButton->onClick.AddListener([this] { Confirm(); });
    if (cancelButton) cancelButton->onClick.AddListener([this] { Cancel(); });
}

// Every call overwrites both texts and both callbacks, so nothing from the previous question
// remains. Passing an empty callback is allowed: the click then runs nothing, and cancel still
// hides the dialog.
void SelectDialog2::Show(const std::string& title, const std::string& message,
                         std::function<void()> onConfirm, std::function<void()> onCancel) {
    if (titleText) titleText->text = title;
    if (messageText) messageText->text = message;
    OnConfirm = std::move(onConfirm);
    OnCancel = std::move(onCancel);
    gameObject()->SetActive(true);
}

void SelectDialog2::Hide() { gameObject()->SetActive(false); }

void SelectDialog2::Confirm() {
    engine::Debug::Log("SelectDialog Confirm");
    if (OnConfirm) OnConfirm();
}

void SelectDialog2::Cancel() {
    engine::Debug::Log("SelectDialog Cancel");
    if (OnCancel) OnCancel();
    Hide();
}

/*
 * Declares two independent dialogs that work alike: a caller passes texts and callbacks to Show,
 * and the buttons run those callbacks. The first can also collect typed text or a choice from a
 * list, which the caller reads back through its getters. The second has a title instead. Their
 * widget references are tested before use, so a layout may leave some out.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Text.h"

// The shared confirmation dialog, with an optional text input and drop-down. Showing activates
// its object; confirm leaves it open (the callback decides), cancel closes it after its callback.
class SelectDialog : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> confirmButton;
    engine::Ref<engine::Button> cancelButton;
    engine::Ref<engine::Text> messageText;
    // Replaced by each Show and kept after Hide; may be empty.
    std::function<void()> OnConfirm;
    std::function<void()> OnCancel;
    engine::Ref<engine::GameObject> codeInputField;  // holds the dialog's InputField
    // Hidden by every Show except the one that takes showDropdown.
    engine::Ref<engine::Dropdown> optionsDropdown;

    void Start() override;

    void Show(const std::string& message, std::function<void()> onConfirm, std::function<void()> onCancel);
    void Show(const std::string& message, std::function<void()> onConfirm, std::function<void()> onCancel,
              bool showCodeInputField);
    // inputTips becomes the field's placeholder, even when the field itself stays hidden.
    void Show(const std::string& message, const std::string& inputTips, std::function<void()> onConfirm,
              std::function<void()> onCancel, bool showCodeInputField);
    void Show(const std::string& message, const std::string& inputTips, std::function<void()> onConfirm,
              std::function<void()> onCancel, bool showCodeInputField, bool showDropdown);
    // Deactivates the object without running either callback.
    void Hide();

    void SetText(const std::string& message);
    std::string GetText() const;
    std::string GetInputFiledText() const;
    // Replaces the whole list; it does not make the drop-down visible.
    void SetDropdownOptions(const std::vector<std::string>& options);
    // The text of the chosen option, or empty when there is no drop-down, no option or no valid
    // index.
    std::string GetSelectedOption() const;

private:
    void Confirm();
    void Cancel();
    void HideDropdown();
    void SetPlaceholder(const std::string& tips);
    void SetInputVisible(bool visible);
};

// The confirmation dialog with a title.
class SelectDialog2 : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> confirmButton;
    engine::Ref<engine::Button> cancelButton;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> messageText;
    std::function<void()> OnConfirm;
    std::function<void()> OnCancel;

    void Start() override;
    void Show(const std::string& title, const std::string& message, std::function<void()> onConfirm,
              std::function<void()> onCancel);
    void Hide();

private:
    void Confirm();
    void Cancel();
};

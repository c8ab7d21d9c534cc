#pragma once

#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Selectable.h"
#include "engine/Text.h"

namespace engine {

// A one-line text input. Setting the text from code notifies onValueChanged when it changes,
// as typing does; EndEdit is the user leaving the field (or pressing enter).
class InputField : public Selectable {
public:
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    Ref<Text> textComponent;  // mirrors the text when set
    Ref<Text> placeholder;    // drawn while the text is empty
    int characterLimit = 0;   // 0: no limit
    Color caretColor{0.196f, 0.196f, 0.196f, 1.0f};
    Color selectionColor{0.659f, 0.808f, 1.0f, 0.753f};

    const std::string& text() const { return text_; }
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);

    // User actions, for tests and input stand-ins: typing replaces the text and notifies each
    // change; EndEdit reports the finished text.
    void Type(const std::string& value);
    void EndEdit();

    // Editing with the keyboard focus (the event system calls these). Positions are byte
    // offsets into the text, always on character boundaries.
    bool isFocused() const { return focused_; }
    void ActivateInputField();    // takes the focus, caret at the end
    void DeactivateInputField();  // drops the focus (and any composition) without ending the edit
    int caretPosition() const { return caret_; }
    int selectionAnchorPosition() const { return anchor_; }
    void SetCaret(int position, bool extendSelection = false);
    void SelectAll();
    // Replaces the selection by `value` (cut to the character limit) at the caret.
    void Insert(const std::string& value);
    void Backspace();
    void DeleteForward();
    // One character left or right.
    void MoveCaret(int direction, bool extendSelection);
    // Text being composed by an input method, shown at the caret until committed by Insert.
    const std::string& composition() const { return composition_; }
    void SetComposition(const std::string& value) { composition_ = focused_ ? value : std::string(); }
    std::string selectedText() const;

private:
    void Assign(const std::string& value, bool notify);
    void Clamp();
    std::string text_;
    std::string composition_;
    bool focused_ = false;
    int caret_ = 0, anchor_ = 0;
};

}  // namespace engine

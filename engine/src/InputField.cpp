/*
 * Holds a field's UTF-8 text with a caret and a selection anchor, both byte offsets into it. Edits
 * and setters alike build a whole new string and hand it to Assign, which applies the character
 * limit, stores the text, pulls both offsets back into range, then updates the text component and
 * the listeners. Backspace and DeleteForward first select one character if nothing is selected,
 * then insert an empty string over the selection.
 */
#include "engine/InputField.h"

#include <algorithm>

namespace engine {

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cut to at most `limit` characters at a character boundary of the UTF-8 text.
std::string Limit(std::string value, int limit) {
    // A text never has more characters than bytes, so a byte size within the limit needs no scan;
    // a limit of zero or less means no limit. With limit 2, "aéb" (4 bytes) stops at the third
    // lead byte, index 3, and keeps "aé".
    if (limit <= 0 || value.size() <= static_cast<std::size_t>(limit)) return value;
    std::size_t count = 0, i = 0;
    for (; i < value.size(); ++i) {
        if (!IsContinuation(value[i])) {
            if (count == static_cast<std::size_t>(limit)) break;
            ++count;
        }
    }
    value.resize(i);
    return value;
}

std::size_t CharacterCount(const std::string& s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

}  // namespace

void InputField::Assign(const std::string& value, bool notify) {
    std::string next = Limit(value, characterLimit);
    // Compared after the cut, so a text that differs only beyond the limit counts as unchanged and
    // raises no event.
    if (next == text_) return;
    text_ = std::move(next);
    Clamp();
    if (textComponent) textComponent->text = text_;
    if (notify) onValueChanged.Invoke(text_);
}

// An offset inside a multi-byte character moves back to that character's first byte. The end of
// the text is a valid offset too.
void InputField::Clamp() {
    auto fix = [this](int p) {
        p = std::clamp(p, 0, static_cast<int>(text_.size()));
        while (p > 0 && p < static_cast<int>(text_.size()) && IsContinuation(text_[static_cast<std::size_t>(p)])) --p;
        return p;
    };
    caret_ = fix(caret_);
    anchor_ = fix(anchor_);
}

void InputField::SetText(const std::string& value) { Assign(value, true); }
void InputField::SetTextWithoutNotify(const std::string& value) { Assign(value, false); }

void InputField::Type(const std::string& value) {
    if (IsInteractable()) Assign(value, true);
}

void InputField::EndEdit() {
    if (IsInteractable()) onEndEdit.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    focused_ = true;
    caret_ = anchor_ = static_cast<int>(text_.size());
}

void InputField::DeactivateInputField() {
    focused_ = false;
    composition_.clear();
}

void InputField::SetCaret(int position, bool extendSelection) {
    caret_ = position;
    if (!extendSelection) anchor_ = position;
    Clamp();
}

void InputField::SelectAll() {
    anchor_ = 0;
    caret_ = static_cast<int>(text_.size());
}

std::string InputField::selectedText() const {
    const int a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    return text_.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
}

void InputField::Insert(const std::string& value) {
    composition_.clear();
    if (!IsInteractable()) return;
    const int a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
    std::string rest = text_.substr(0, static_cast<std::size_t>(a)) + text_.substr(static_cast<std::size_t>(b));
    std::string add = value;
    if (characterLimit > 0) {
        const std::size_t have = CharacterCount(rest);
        // Limit reads zero as unlimited, so a full field must be caught here. With a limit of 5
        // and 4 characters left outside the selection, "xyz" adds just "x".
        add = have >= static_cast<std::size_t>(characterLimit)
                  ? std::string()
                  : Limit(add, characterLimit - static_cast<int>(have));
    }
    std::string next = rest.substr(0, static_cast<std::size_t>(a)) + add + rest.substr(static_cast<std::size_t>(a));
    // Set before Assign, so that its listeners already find the caret behind the inserted text.
    caret_ = anchor_ = a + static_cast<int>(add.size());
    Assign(next, true);
}

void InputField::Backspace() {
    if (!IsInteractable()) return;
    if (caret_ == anchor_) {
        if (caret_ == 0) return;
        // For "aé" with the caret at 3, p goes from 2, a continuation byte, to 1, and Insert
        // removes bytes 1 and 2.
        int p = caret_ - 1;
        while (p > 0 && IsContinuation(text_[static_cast<std::size_t>(p)])) --p;
        anchor_ = p;
    }
    Insert("");
}

void InputField::DeleteForward() {
    if (!IsInteractable()) return;
    if (caret_ == anchor_) {
        if (caret_ >= static_cast<int>(text_.size())) return;
        int p = caret_ + 1;
        while (p < static_cast<int>(text_.size()) && IsContinuation(text_[static_cast<std::size_t>(p)])) ++p;
        anchor_ = p;
    }
    Insert("");
}

void InputField::MoveCaret(int direction, bool extendSelection) {
    if (!extendSelection && caret_ != anchor_) {
        // A collapsed move lands on the selection's side.
        caret_ = anchor_ = direction < 0 ? std::min(caret_, anchor_) : std::max(caret_, anchor_);
        return;
    }
    int p = caret_;
    if (direction < 0 && p > 0) {
        --p;
        while (p > 0 && IsContinuation(text_[static_cast<std::size_t>(p)])) --p;
    } else if (direction > 0 && p < static_cast<int>(text_.size())) {
        ++p;
        while (p < static_cast<int>(text_.size()) && IsContinuation(text_[static_cast<std::size_t>(p)])) ++p;
    }
    SetCaret(p, extendSelection);
}

}  // namespace engine

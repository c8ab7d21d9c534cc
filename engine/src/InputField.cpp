#include "engine/InputField.h"

namespace engine {

void InputField::Assign(const std::string& value, bool notify) {
    std::string next = value;
    if (characterLimit > 0 && next.size() > static_cast<std::size_t>(characterLimit)) {
        // Cut at a character boundary of the UTF-8 text.
        std::size_t count = 0, i = 0;
        for (; i < next.size(); ++i) {
            if ((static_cast<unsigned char>(next[i]) & 0xC0) != 0x80) {
                if (count == static_cast<std::size_t>(characterLimit)) break;
                ++count;
            }
        }
        next.resize(i);
    }
    if (next == text_) return;
    text_ = std::move(next);
    if (textComponent) textComponent->text = text_;
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(const std::string& value) { Assign(value, true); }
void InputField::SetTextWithoutNotify(const std::string& value) { Assign(value, false); }

void InputField::Type(const std::string& value) {
    if (IsInteractable()) Assign(value, true);
}

void InputField::EndEdit() {
    if (IsInteractable()) onEndEdit.Invoke(text_);
}

}  // namespace engine

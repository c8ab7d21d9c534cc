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
    Ref<Text> placeholder;
    int characterLimit = 0;   // 0: no limit

    const std::string& text() const { return text_; }
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);

    // User actions, for tests and input stand-ins: typing replaces the text and notifies each
    // change; EndEdit reports the finished text.
    void Type(const std::string& value);
    void EndEdit();

private:
    void Assign(const std::string& value, bool notify);
    std::string text_;
};

}  // namespace engine

/*
 * Keeps a dropdown's selected index within its options and mirrors the selected text into the
 * caption.
 */
#include "engine/Dropdown.h"

#include <algorithm>

namespace engine {

void Dropdown::Assign(int value, bool notify) {
    // With three options, 7 becomes 2 and -1 becomes 0; an empty list gives 0.
    int clamped = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    if (clamped == value_) {
        // The option's text may have changed under the same index, so the caption is refreshed,
        // but no event is sent.
        RefreshShownValue();
        return;
    }
    value_ = clamped;
    RefreshShownValue();
    // Comes last, so listeners see the new value and caption.
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetValue(int value) { Assign(value, true); }
void Dropdown::SetValueWithoutNotify(int value) { Assign(value, false); }

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back({t});
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (!captionText) return;
    captionText->text = (value_ >= 0 && value_ < static_cast<int>(options.size())) ? options[value_].text : "";
}

}  // namespace engine

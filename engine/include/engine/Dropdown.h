#pragma once

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Selectable.h"
#include "engine/Text.h"

namespace engine {

class Dropdown : public Selectable {
public:
    struct OptionData {
        std::string text;
    };

    std::vector<OptionData> options;
    Event<int> onValueChanged;
    Ref<Text> captionText;  // shows the selected option's text when set

    int value() const { return value_; }
    // Clamped to the options; notifies when it changes.
    void SetValue(int value);
    void SetValueWithoutNotify(int value);

    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    void RefreshShownValue();

    // The list of options, drawn over the canvas below the dropdown while shown; a tap on an
    // option picks it and closes the list, a tap elsewhere closes it.
    void Show() { if (IsInteractable() && !options.empty()) expanded_ = true; }
    void Hide() { expanded_ = false; }
    bool IsExpanded() const { return expanded_ && isActiveAndEnabled(); }

    // A user's pick of option `index`.
    void Select(int index) { if (IsInteractable()) SetValue(index); }

private:
    void Assign(int value, bool notify);
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace engine

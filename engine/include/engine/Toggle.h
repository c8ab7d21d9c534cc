#pragma once

#include "engine/Event.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "engine/Selectable.h"
#include "engine/ToggleGroup.h"

namespace engine {

class Toggle : public Selectable {
public:
    Event<bool> onValueChanged;
    // The check mark: drawn only while the toggle is on.
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    Ref<ToggleGroup> group() const { return group_; }
    void SetGroup(ToggleGroup* group);

    // A tap: flips the toggle, except that a group that allows no switch-off keeps it on.
    void Click();

private:
    void Set(bool value, bool notify);
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

}  // namespace engine

/*
 * Keeps on/off switches and the groups that let one of them be on at a time. Every state change
 * ends in Toggle::Set, which may refuse it, tells the group, then raises the event. The group
 * answers by switching its other toggles off through the same setters.
 */
#include "engine/Toggle.h"

#include <algorithm>

namespace engine {

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    // A group that needs one toggle on refuses to switch off its last one.
    if (!value && group_ && !group_->allowSwitchOff && isActiveAndEnabled()) {
        bool otherOn = false;
        for (Toggle* t : group_->ActiveToggles())
            if (t != this) otherOn = true;
        if (!otherOn) return;
    }
    // Stored before the group and listeners run, so they see the new state and a repeated Set with
    // the same value returns at the top.
    isOn_ = value;
    if (value && group_) group_->NotifyToggleOn(this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::SetGroup(ToggleGroup* group) {
    if (group_) group_->UnregisterToggle(this);
    group_ = group;
    if (group) {
        group->RegisterToggle(this);
        if (isOn_) group->NotifyToggleOn(this);
    }
}

void Toggle::Click() {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    for (auto& t : toggles_)
        if (t.get() == toggle) return;
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t || t.get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    // Iterates over a copy, because callbacks may register or unregister toggles. Switching a
    // toggle off does not notify the group, so this does not recurse.
    auto snapshot = toggles_;
    for (auto& t : snapshot) {
        if (!t || t.get() == toggle || !t->isOn()) continue;
        // Direct off, bypassing the last-toggle rule: another one is on now.
        bool allow = allowSwitchOff;
        allowSwitchOff = true;
        if (sendCallback) t->SetIsOn(false); else t->SetIsOnWithoutNotify(false);
        allowSwitchOff = allow;
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& t : toggles_)
        if (t && t->isOn()) out.push_back(t.get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool allow = allowSwitchOff;
    allowSwitchOff = true;
    // The rule stays lifted for the whole loop; otherwise the last active toggle would refuse to
    // go off.
    auto snapshot = toggles_;
    for (auto& t : snapshot) {
        if (!t) continue;
        if (sendCallback) t->SetIsOn(false); else t->SetIsOnWithoutNotify(false);
    }
    allowSwitchOff = allow;
}

}  // namespace engine

/*
 * Listens to the toggles below a group and passes on only switches to on, so moving from one
 * toggle to another gives one report. The first selection is reported from Start, so
 * onToggleChanged must be set before then to receive it.
 */
#include "shell/ToggleGroupController.h"

#include "engine/Debug.h"

void ToggleGroupController::Start() {
    if (!toggleGroup) return;
    engine::Ref<ToggleGroupController> self(this);
    for (engine::Toggle* toggle : toggleGroup->gameObject()->GetComponentsInChildren<engine::Toggle>()) {
        engine::Ref<engine::Toggle> ref(toggle);
        toggle->onValueChanged.AddListener([self, ref](bool isOn) {
            if (self && ref) self->OnToggleChanged(ref.get(), isOn);
        });
        if (!selectToggle) selectToggle = toggle;
    }
    if (selectToggle) {
        // A toggle that is already on has no change to announce, so it is reported directly;
        // otherwise switching it on goes through the listener added above.
        if (selectToggle->isOn()) OnToggleChanged(selectToggle.get(), true);
        else selectToggle->SetIsOn(true);
    }
}

void ToggleGroupController::OnToggleChanged(engine::Toggle* toggle, bool isSelected) {
    if (!isSelected || !toggle) return;
    engine::Debug::Log("选中的 Toggle: " + toggle->gameObject()->name);
    selectToggle = toggle;
    if (onToggleChanged) onToggleChanged(toggle);
}

#pragma once
// Keeps which toggle of a group is selected and reports each new selection.
#include <functional>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"

class ToggleGroupController : public engine::MonoBehaviour {
public:
    engine::Ref<engine::ToggleGroup> toggleGroup;  // the toggles below it are managed
    engine::Ref<engine::Toggle> selectToggle;      // may be preset
    std::function<void(engine::Toggle*)> onToggleChanged;

    void Start() override;
    engine::Toggle* GetSelectToggle() const { return selectToggle.get(); }
    void OnToggleChanged(engine::Toggle* toggle, bool isSelected);
};

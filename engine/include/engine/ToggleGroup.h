#pragma once

#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

namespace engine {

class Toggle;

// Keeps at most one of its toggles on.
class ToggleGroup : public MonoBehaviour {
public:
    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Turns every other toggle of the group off (with notification).
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);

private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine

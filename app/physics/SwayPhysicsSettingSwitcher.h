#pragma once

#include <memory>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "physics/SwayPhysicsSetting.h"
#include "physics/SwayRuntimeController.h"

namespace SwayRuntime::Mono {

// Moves every chain of a model to the next linker's settings and restarts its physics.
class SwayPhysicsSettingSwitcher : public engine::MonoBehaviour {
public:
    engine::Ref<SwayRuntimeController> runtimeController;
    std::shared_ptr<SwaySettingLinker> currentLinker;
    std::vector<std::shared_ptr<SwaySettingLinker>> targetLinkers;
    int index = 0;

    void Awake() override;
    // Nothing to apply to without a controller or linkers; an absent linker is skipped.
    void Switch();
};

}  // namespace SwayRuntime::Mono

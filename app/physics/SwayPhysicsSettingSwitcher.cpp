/*
 * Steps a model's chains through targetLinkers, one linker per Switch call, wrapping to the first
 * after the last.
 */
#include "physics/SwayPhysicsSettingSwitcher.h"

#include "engine/GameObject.h"

namespace SwayRuntime::Mono {

void SwayPhysicsSettingSwitcher::Awake() {
    if (!runtimeController) runtimeController = GetComponent<SwayRuntimeController>();
}

void SwayPhysicsSettingSwitcher::Switch() {
    if (!runtimeController || targetLinkers.empty()) return;
    if (index < 0 || index >= static_cast<int>(targetLinkers.size())) index = 0;
    currentLinker = targetLinkers[index];
    if (currentLinker) {
        for (auto& chain : runtimeController->allChain)
            if (chain) chain->SetSwaySetting(currentLinker->GetSetting(chain->keyWord));
        // Reset once, after the loop, so that the restart finds the chains already on their new
        // settings.
        runtimeController->ResetData();
    }
    index = index + 1 >= static_cast<int>(targetLinkers.size()) ? 0 : index + 1;
}

}  // namespace SwayRuntime::Mono

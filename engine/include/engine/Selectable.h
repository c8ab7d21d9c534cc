#pragma once

#include "engine/MonoBehaviour.h"

namespace engine {

// A widget the user can operate. It reacts only while it is active, enabled and interactable,
// and no CanvasGroup above it blocks interaction.
class Selectable : public MonoBehaviour {
public:
    bool interactable = true;

    bool IsInteractable() const;
};

}  // namespace engine

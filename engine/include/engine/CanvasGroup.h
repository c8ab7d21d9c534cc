#pragma once

#include "engine/Component.h"

namespace engine {

// Opacity and interaction switch for a whole UI subtree.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

}  // namespace engine

#pragma once

#include "engine/MonoBehaviour.h"

namespace engine {

// Stacks the active children of its object from the top, each at its own height, `spacing`
// apart and `padding` in from the edges, stretched across the width; with `fitHeight` the
// object's own height follows the stack (a scroll view's content). Runs after the frame's updates,
// so items added during the frame are placed before they are drawn.
class VerticalLayoutGroup : public MonoBehaviour {
public:
    float spacing = 8.0f;
    float padding = 8.0f;
    bool fitHeight = true;

    void LateUpdate() override { Arrange(); }
    void Arrange();
};

}  // namespace engine

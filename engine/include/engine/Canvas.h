#pragma once

#include "engine/MonoBehaviour.h"

namespace engine {

class Canvas : public MonoBehaviour {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;
};

}  // namespace engine

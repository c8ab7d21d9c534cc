#pragma once

#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

namespace engine {

class Canvas : public MonoBehaviour {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;
    // In ScreenSpaceCamera mode: the camera it renders in front of, and how far in front.
    Ref<Camera> worldCamera;
    float planeDistance = 100.0f;
};

}  // namespace engine

#pragma once
// Pointer events for components of UI objects. A behaviour that also derives from one of these
// interfaces gets the event system's calls: drags go to the nearest drag handler (or scroll view)
// above the pressed graphic, enter and exit to the nearest hover handler under the pointer.
#include "engine/Vector2.h"

namespace engine {

class Camera;

struct PointerEventData {
    Vector2 position;       // screen pixels from the bottom left
    Vector2 pressPosition;  // where the press began
    Vector2 delta;          // movement since the last event
    // The camera of the canvas the press landed on; null for overlay canvases.
    Camera* pressEventCamera = nullptr;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData& eventData) = 0;
    virtual void OnEndDrag(const PointerEventData&) {}
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& eventData) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& eventData) = 0;
};

}  // namespace engine

#pragma once

#include "engine/Component.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace engine {

// The layout rectangle of a UI object, with the original engine's anchor semantics. It sits beside
// the object's Transform; its parent rectangle is the nearest RectTransform up the hierarchy,
// or a screen-sized root.
class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};
    Vector2 pivot{0.5f, 0.5f};

    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(const Vector2& value);
    void SetOffsetMax(const Vector2& value);

    // The rectangle in local space, relative to the pivot.
    Rect rect() const;
    // Makes the size along `axis` equal to `size`, keeping the anchors and the pivot position.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    RectTransform* parentRect() const;

    // The pivot's position relative to the parent rectangle's pivot (the screen's lower left at
    // the top); setting it moves the anchored position. Depth is always 0.
    Vector3 localPosition() const;
    void SetLocalPosition(const Vector3& value);
};

class Camera;

struct RectTransformUtility {
    // `screenPoint` in the local space of `rect` (relative to its pivot). Canvases are drawn over
    // the screen, so the camera is not needed and every point converts.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
};

}  // namespace engine

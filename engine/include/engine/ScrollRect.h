#pragma once

#include "engine/Event.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Vector2.h"

namespace engine {

// A scroll view; positions run 0..1 (vertical 1 is the top). When drawn, the content is placed
// from the position (its top at the viewport's top at vertical 1, its bottom at the bottom at 0)
// and clipped to the viewport (or to the scroll view's own rectangle without one). Drags and the
// wheel move the position.
class ScrollRect : public MonoBehaviour {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    Event<Vector2> onValueChanged;
    float scrollSensitivity = 1.0f;

    Vector2 normalizedPosition() const { return position_; }
    float horizontalNormalizedPosition() const { return position_.x; }
    float verticalNormalizedPosition() const { return position_.y; }
    void SetNormalizedPosition(const Vector2& value);
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition({value, position_.y}); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition({position_.x, value}); }

private:
    Vector2 position_{0.0f, 1.0f};
};

}  // namespace engine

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

    // A drag of the content begins and ends (the event system calls these; a derived view may
    // add to them, calling the base).
    virtual void OnBeginDrag() { dragging_ = true; }
    virtual void OnEndDrag() { dragging_ = false; }
    bool dragging() const { return dragging_; }

    // The content's vertical offset from its top position (0 at the top, growing as the list
    // scrolls down), the content's height and the viewport's height.
    float contentAnchoredY() const;
    float contentHeight() const;
    float viewportHeight() const;

protected:
    // After every change of the position, once onValueChanged has run.
    virtual void OnPositionChanged() {}

private:
    Vector2 position_{0.0f, 1.0f};
    bool dragging_ = false;
};

}  // namespace engine

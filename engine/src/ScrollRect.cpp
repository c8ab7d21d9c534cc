/*
 * Keeps a scroll position in 0..1 on both axes and turns the vertical part into a content offset.
 */
#include "engine/ScrollRect.h"

#include <algorithm>

namespace engine {

void ScrollRect::SetNormalizedPosition(const Vector2& value) {
    Vector2 next{std::clamp(value.x, 0.0f, 1.0f), std::clamp(value.y, 0.0f, 1.0f)};
    if (next.x == position_.x && next.y == position_.y) return;
    position_ = next;
    // The position is stored first, so a listener that sets the same value again returns early
    // instead of recursing.
    onValueChanged.Invoke(position_);
    OnPositionChanged();
}

float ScrollRect::contentHeight() const { return content ? content->rect().height : 0.0f; }

float ScrollRect::viewportHeight() const {
    const RectTransform* view = viewport ? viewport.get() : gameObject()->GetComponent<RectTransform>();
    return view ? view->rect().height : 0.0f;
}

float ScrollRect::contentAnchoredY() const {
    // 1 is the top: content 500, viewport 200 and y 0.25 give 0.75 * 300 = 225.
    return (1.0f - position_.y) * std::max(0.0f, contentHeight() - viewportHeight());
}

}  // namespace engine

#include "engine/ScrollRect.h"

#include <algorithm>

namespace engine {

void ScrollRect::SetNormalizedPosition(const Vector2& value) {
    Vector2 next{std::clamp(value.x, 0.0f, 1.0f), std::clamp(value.y, 0.0f, 1.0f)};
    if (next.x == position_.x && next.y == position_.y) return;
    position_ = next;
    onValueChanged.Invoke(position_);
}

}  // namespace engine

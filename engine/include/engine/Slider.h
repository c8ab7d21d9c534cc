#pragma once

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Selectable.h"

namespace engine {

class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Event<float> onValueChanged;
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Direction direction = Direction::LeftToRight;
    // Laid out from the value when drawn: the fill spans from the start to the value, the
    // handle sits at the value.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float value() const { return value_; }
    // Clamped to the range (and rounded with whole numbers); notifies when it changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;

    // A user's drag to `value`.
    void Drag(float value) { if (IsInteractable()) SetValue(value); }

private:
    void Assign(float value, bool notify);
    float value_ = 0.0f;
};

}  // namespace engine

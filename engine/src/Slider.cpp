/*
 * Keeps a value within two bounds, given in either order, and notifies listeners only on a real
 * change.
 */
#include "engine/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::Assign(float value, bool notify) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    float v = std::clamp(value, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    value_ = v;
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) { Assign(value, true); }
void Slider::SetValueWithoutNotify(float value) { Assign(value, false); }

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    // Reversed bounds work too: min 10, max 0 and value 2.5 give -7.5 / -10 = 0.75.
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

}  // namespace engine

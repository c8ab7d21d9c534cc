#pragma once
// The on-screen joystick: a horizontal and a vertical value in -1..1, 0 at rest. The knob is
// moved by a drag on the joystick's own rectangle (the platform's pointer) or from code.
#include <algorithm>

#include "engine/MonoBehaviour.h"
#include "engine/Vector2.h"

namespace engine {

class Joystick : public MonoBehaviour {
public:
    // Knob travel in screen pixels for a full deflection.
    float handleRange = 100.0f;

    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    Vector2 Direction() const { return input_; }

    // Deflects the knob; values beyond the unit circle are brought back onto it.
    void SetInput(float horizontal, float vertical) {
        Vector2 v(horizontal, vertical);
        if (v.magnitude() > 1.0f) v = v.normalized();
        input_ = v;
    }
    void Release() { input_ = Vector2(); }

    // A drag from the press point to `position` (screen pixels).
    void PointerDown(const Vector2& position) { pressAt_ = position; }
    void Drag(const Vector2& position) {
        if (handleRange <= 0) return;
        Vector2 d = (position - pressAt_) / handleRange;
        SetInput(d.x, d.y);
    }
    void PointerUp() { Release(); }

    void OnDisable() override { Release(); }

private:
    Vector2 input_;
    Vector2 pressAt_;
};

}  // namespace engine

#pragma once

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

namespace engine {

class Graphic;

// Tints of a widget's target graphic by its state.
struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;  // seconds
};

// A widget the user can operate. It reacts only while it is active, enabled and interactable,
// and no CanvasGroup above it blocks interaction.
class Selectable : public MonoBehaviour {
public:
    bool interactable = true;
    // Drawn tinted by `colors` for the widget's state (normal, pointer over, pressed, disabled).
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    bool IsInteractable() const;

    // Pointer state, kept by the event system.
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    void SetPointerState(bool inside, bool down) {
        pointerInside_ = inside;
        pointerDown_ = down;
    }
    // The tint for the current state.
    Color CurrentTint() const;

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

}  // namespace engine

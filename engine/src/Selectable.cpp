/*
 * Decides whether a control accepts input, and from that its tint and whether a click fires.
 */
#include "engine/Selectable.h"

#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (Transform* t = transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->interactable) return false;
            // The remaining groups on this object are still checked; only its ancestors are
            // skipped.
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return true;
}

Color Selectable::CurrentTint() const {
    if (!IsInteractable()) return colors.disabledColor;
    // A press dragged off the control falls through to the normal colour.
    if (pointerDown_ && pointerInside_) return colors.pressedColor;
    if (pointerInside_) return colors.highlightedColor;
    return colors.normalColor;
}

void Button::Click() {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace engine

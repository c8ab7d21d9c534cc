/*
 * Narrows the UI-wide hits to graphics on this object or below it, keeping their order and adding
 * them to the caller's list without clearing it.
 */
#include "engine/GraphicRaycaster.h"

#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Transform.h"
#include "engine/UI.h"

namespace engine {

void GraphicRaycaster::Raycast(const Vector2& position, std::vector<RaycastResult>& resultAppendList) const {
    if (!isActiveAndEnabled()) return;
    const Transform* own = transform();
    for (Graphic* g : UI::RaycastAll(position)) {
        for (const Transform* t = g->transform(); t; t = t->parent()) {
            if (t != own) continue;
            resultAppendList.push_back({g->gameObject(), g});
            break;
        }
    }
}

}  // namespace engine

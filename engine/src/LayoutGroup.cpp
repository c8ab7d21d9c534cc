/*
 * Stacks the active children that have a RectTransform from the top down, stretched to the
 * parent's width less the padding, and can fit its own height to them. With padding 10, spacing 5
 * and two children 20 high, they sit at -10 and -35, and the fitted height is 60 - 5 + 10 = 65.
 */
#include "engine/LayoutGroup.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"

namespace engine {

void VerticalLayoutGroup::Arrange() {
    Transform* t = transform();
    float y = padding;
    int placed = 0;
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt) continue;
        // Read before the anchors and sizeDelta below are overwritten.
        const float height = rt->rect().height;
        rt->anchorMin = {0.0f, 1.0f};
        rt->anchorMax = {1.0f, 1.0f};
        rt->pivot = {0.5f, 1.0f};
        rt->sizeDelta = {-2.0f * padding, height};
        rt->anchoredPosition = {0.0f, -y};
        y += height + spacing;
        ++placed;
    }
    if (fitHeight)
        if (auto* own = gameObject()->GetComponent<RectTransform>())
            own->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                           placed ? y - spacing + padding : 2.0f * padding);
}

}  // namespace engine

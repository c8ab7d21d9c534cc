/*
 * Builds the tree of simulated points. A point is created unlinked on a bone's object and joined
 * by AddChild, which keeps both directions of the link in step.
 */
#include "physics/SwayRuntimePoint.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace SwayRuntime::Mono {

SwayRuntimePoint* SwayRuntimePoint::CreateRuntimePoint(engine::Transform* transform, int depth,
                                                       const std::string& keyWord, bool allowCreateAllConstraint) {
    // Callers must handle the null returned when there is no bone.
    if (!transform) return nullptr;
    auto* p = transform->gameObject()->AddComponent<SwayRuntimePoint>();
    p->keyWord = keyWord;
    p->depth = depth;
    p->allowCreateAllConstraint = allowCreateAllConstraint;
    return p;
}

void SwayRuntimePoint::AddChild(SwayRuntimePoint* point) {
    engine::Ref<SwayRuntimePoint> ref(point);
    if (!ref) return;
    // The list stays empty of value until the first valid child arrives.
    if (!childPoints) childPoints.emplace();
    childPoints->push_back(ref);
    point->parent = this;
}

void SwayRuntimePoint::AddChild(const std::vector<SwayRuntimePoint*>& points) {
    for (SwayRuntimePoint* p : points) AddChild(p);
}

void SwayRuntimePoint::Refresh() {
    if (!childPoints) return;
    // Only dead references go; the order of the others is kept.
    std::erase_if(*childPoints, [](const engine::Ref<SwayRuntimePoint>& c) { return !c; });
}

}  // namespace SwayRuntime::Mono

/*
 * Turns changes in activity into Awake, OnEnable, OnDisable and OnDestroy calls. Awake runs once,
 * on first activation; enableState_ then makes enable and disable alternate, and the first enable
 * queues the behaviour in the world's pendingStart list.
 */
#include "engine/MonoBehaviour.h"

#include "World.h"
#include "engine/Routine.h"

namespace engine {

MonoBehaviour::MonoBehaviour() = default;

MonoBehaviour::~MonoBehaviour() {
    StopAllCoroutines();
    Lifecycle::Unregister(this);
}

void MonoBehaviour::OnAttached() {
    Lifecycle::Register(this);
    if (gameObject()->pendingBuild_) return;
    if (gameObject()->activeInHierarchy()) HierarchyActivated();
}

void MonoBehaviour::HierarchyActivated() {
    Ref<MonoBehaviour> self(this);
    if (!awoken_) CallAwake();
    // Awake may destroy, disable or deactivate this object, so each condition is tested again,
    // through a Ref, before OnEnable.
    if (self && enabled() && gameObject()->activeInHierarchy()) CallEnable();
}

void MonoBehaviour::HierarchyDeactivated() {
    CallDisable();
    StopAllCoroutines();
}

void MonoBehaviour::BeforeDestroy() {
    StopAllCoroutines();
    // A behaviour that never woke gets no OnDestroy.
    if (awoken_) detail::SafeCall([&] { OnDestroy(); });
}

void MonoBehaviour::EnabledChanged(bool /*wasActive*/) {
    if (!awoken_ || gameObject()->pendingBuild_) return;
    if (enabled() && gameObject()->activeInHierarchy())
        CallEnable();
    else
        CallDisable();
}

void MonoBehaviour::CallAwake() {
    // Set before the call, so a re-entrant activation from within Awake doesn't run it twice.
    awoken_ = true;
    detail::SafeCall([&] { Awake(); });
}

void MonoBehaviour::CallEnable() {
    if (enableState_) return;
    enableState_ = true;
    // Toggling before Start has run must not queue a second entry.
    if (!started_ && !startQueued_) {
        startQueued_ = true;
        detail::world().pendingStart.emplace_back(this);
    }
    detail::SafeCall([&] { OnEnable(); });
}

void MonoBehaviour::CallDisable() {
    if (!enableState_) return;
    enableState_ = false;
    detail::SafeCall([&] { OnDisable(); });
}

}  // namespace engine

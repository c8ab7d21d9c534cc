/*
 * Gives a component access to its object's transform, name and tag, and handles its immediate
 * destruction and its enabled switch.
 */
#include "engine/Component.h"

#include "World.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

// Unlike transform(), this and the two tag methods need an attached object.
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(const std::string& t) const { return gameObject_->tag == t; }

void Component::DestroyNow() {
    if (!gameObject_ || gameObject_->destroying_) return;
    if (dynamic_cast<Transform*>(this)) {
        Debug::LogError("Destroying the transform component is not permitted. Destroy the GameObject instead.");
        return;
    }
    Ref<Component> self(this);
    HierarchyDeactivated();
    // The hook may run code that destroys this component, so self is tested after each one before
    // members are touched again.
    if (!self) return;
    BeforeDestroy();
    if (!self) return;
    life()->alive = false;
    gameObject_->RemoveComponent(this);
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    // Taken before the flag changes, so EnabledChanged can compare the old state with the new one.
    const bool wasActive = isActiveAndEnabled();
    enabled_ = value;
    EnabledChanged(wasActive);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

}  // namespace engine

#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;

// Something attached to a game object.
class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    // The name and tag of the game object.
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

protected:
    Component() = default;
    // A copy belongs to no game object until Instantiate attaches it.
    Component(const Component& other) : Object(other), cloner_(other.cloner_) {}
    void DestroyNow() override;
    // Engine notifications; MonoBehaviour turns them into its callbacks.
    virtual void OnAttached() {}
    virtual void HierarchyActivated() {}
    virtual void HierarchyDeactivated() {}
    virtual void BeforeDestroy() {}

private:
    using Cloner = std::unique_ptr<Component> (*)(const Component&);
    GameObject* gameObject_ = nullptr;
    Cloner cloner_ = nullptr;  // set by AddComponent for copyable types
    friend class GameObject;
    friend class Object;
    friend struct Lifecycle;
};

// A component that can be enabled and disabled.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and on an active game object.
    bool isActiveAndEnabled() const;

protected:
    virtual void EnabledChanged(bool /*wasActive*/) {}

private:
    bool enabled_ = true;
};

}  // namespace engine

#include "engine/GameObject.h"

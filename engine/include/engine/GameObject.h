/*
 * Ties components to a named, tagged object in a scene and looks them up by type, on the object
 * itself, down its subtree or up its parents. The object owns its components, and the lookups hand
 * out raw pointers that the caller must not delete. Component's own lookups forward to the object
 * it is attached to. The template bodies that need both classes complete stand at the bottom,
 * after GameObject is defined.
 */
#pragma once
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {

class Scene;
class Transform;

// A scene object: a name, a tag, an active flag, a transform and components.
class GameObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    // Creates an object in the active scene (or under `parent`, in the parent's scene).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    // This object's own flag only; activeInHierarchy() is the query that takes the parents into
    // account.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool CompareTag(const std::string& t) const { return tag == t; }

    // Builds the component, hands ownership to Attach and returns a raw pointer for the caller to
    // use.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        // T is known only here, so the copying code is kept as a plain function pointer that can
        // later duplicate the component through a Component reference. Component's copy
        // constructor passes the pointer on, so copies can be copied too. For a type without a
        // copy constructor it stays null.
        if constexpr (std::is_copy_constructible_v<T>) {
            raw->cloner_ = [](const Component& c) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(c));
            };
        }
        Attach(std::move(owned));
        return raw;
    }
    // First match in list order. The dynamic_cast also accepts derived types, so asking for
    // Collider finds a SphereCollider. Components that are no longer alive can still be in the
    // list, hence the IsAlive test.
    template <class T> T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && IsAlive(t)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && IsAlive(t)) out.push_back(t);
        return out;
    }
    // Subtree starts with this object, so its own components win over those of its descendants.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        for (GameObject* go : Subtree(includeInactive))
            if (T* t = go->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* go : Subtree(includeInactive))
            for (T* t : go->GetComponents<T>()) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInParent() const;

    // The raw list, without the IsAlive filter of the lookups. Adding to a vector can invalidate
    // its iterators, so don't add components while looping over it.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // An active object by name, or by path from a root ("Canvas/LoginPanel").
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    ~GameObject() override;

protected:
    void DestroyNow() override;

private:
    // Private, so code outside the friends obtains objects through Create.
    GameObject();
    void Attach(std::unique_ptr<Component> c);
    void RemoveComponent(Component* c);
    // Moves this object's subtree into `scene` (a root only).
    void MoveToScene(Scene* scene);
    // This object and its descendants depth first, parents first; inactive objects (and their
    // subtrees) left out unless `includeInactive`.
    std::vector<GameObject*> Subtree(bool includeInactive) const;
    GameObject* ParentObject() const;

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    // A list iterator stays valid while other entries are inserted or erased, so it can be kept
    // here for the object's lifetime in that list.
    std::list<std::unique_ptr<GameObject>>::iterator sceneSlot_;
    bool activeSelf_ = true;
    bool destroying_ = false;
    bool pendingBuild_ = false;

    friend class Scene;
    friend class MonoBehaviour;
    friend class Object;
    friend class SceneManager;
    friend class Transform;
    friend class Component;
    friend struct Lifecycle;
};

}  // namespace engine

namespace engine {

// Starts at this object and returns the nearest match. Inactive objects are passed over without
// ending the walk, so a call on an inactive child can still find a component on its active parent.
template <class T> T* GameObject::GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->ParentObject())
        if (go->activeInHierarchy())
            if (T* c = go->GetComponent<T>()) return c;
    return nullptr;
}

// Copies the whole game object, then returns the counterpart of `original` on the copy. Gives null
// when `original` is not alive or the copy could not be made.
template <class T>
T* Object::Instantiate(const T* original, Transform* parent, bool worldPositionStays) {
    static_assert(std::is_base_of_v<Component, T>, "Instantiate<T> takes a component");
    if (!IsAlive(original)) return nullptr;
    const GameObject* source = original->gameObject();
    // Position of `original` among the components that cast to T, since an object may hold
    // several. With two BoxColliders and the second as `original`, index is 1 and matches[1] is
    // returned below.
    size_t index = 0;
    for (const auto& c : source->components())
        if (c.get() == original) break;
        else if (dynamic_cast<const T*>(c.get())) ++index;
    GameObject* copy = Instantiate(source, parent, worldPositionStays);
    if (!copy) return nullptr;
    auto matches = copy->GetComponents<T>();
    return index < matches.size() ? matches[index] : nullptr;
}

// This and the forwarders below use gameObject_ unchecked. It is null during construction and in a
// fresh copy, so call them only once the component is attached.
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine

#include "engine/Transform.h"

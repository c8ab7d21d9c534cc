/*
 * Manages objects whose tree links live in their transforms, while the scene's list owns the
 * objects and each object owns its components. Activation changes hand a whole subtree to
 * Lifecycle. Destruction runs the callbacks while the tree is still linked, and only then marks,
 * unlinks and frees. Instantiate first copies the tree while recording original-to-clone pairs,
 * then uses those pairs to fix references, and places the root last.
 */
#include "engine/GameObject.h"

#include <functional>
#include <utility>

#include "World.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"

namespace engine {

GameObject::GameObject() = default;

GameObject::~GameObject() {
    // Components go in reverse order of attachment; the transform last.
    life()->alive = false;
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    // A live parent decides the scene; otherwise the object goes to the active one.
    Scene* scene = IsAlive(parent) ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
    return scene->CreateObject(std::move(name), parent);
}

// Lists parents before their children. The first check covers the ancestors, so on the way down
// each object's own flag is enough.
std::vector<GameObject*> GameObject::Subtree(bool includeInactive) const {
    std::vector<GameObject*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    std::function<void(GameObject*)> visit = [&](GameObject* go) {
        if (!includeInactive && !go->activeSelf_) return;
        out.push_back(go);
        for (Transform* child : go->transform_->children_) visit(child->gameObject());
    };
    visit(const_cast<GameObject*>(this));
    return out;
}

GameObject* GameObject::ParentObject() const {
    Transform* p = transform_->parent();
    return p ? p->gameObject() : nullptr;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    // An object under destruction can still be switched off, but not back on.
    if (destroying_ && value) return;
    const bool wasActive = activeInHierarchy();
    if (!value) {
        // The list is taken while the flag is still set, so it holds what was active before the
        // change. Under an inactive ancestor it is empty and only the flag changes.
        auto objects = wasActive ? Lifecycle::ActiveSubtree(this) : std::vector<Ref<GameObject>>{};
        activeSelf_ = false;
        Lifecycle::Deactivate(objects);
        return;
    }
    activeSelf_ = true;
    // Under an inactive ancestor the flag is only remembered, and nothing is activated now.
    if (activeInHierarchy()) Lifecycle::ActivateSubtree(this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    if (auto* t = dynamic_cast<Transform*>(raw)) {
        if (transform_) {
            Debug::LogError("A game object can have only one Transform");
            // The rejected transform is freed on return, since the unique_ptr still owns it.
            return;
        }
        transform_ = t;
    }
    components_.push_back(std::move(c));
    auto& w = detail::world();
    // The flag queues the object once per build, however many components are attached.
    if (w.buildDepth > 0 && !pendingBuild_) {
        pendingBuild_ = true;
        w.built.emplace_back(this);
    }
    // This comes last, so the component already finds its owner set and itself in the list.
    raw->OnAttached();
}

void GameObject::RemoveComponent(Component* c) {
    for (auto it = components_.begin(); it != components_.end(); ++it) {
        if (it->get() == c) {
            // Ownership leaves the list before the component is freed, so its destructor sees a
            // list without it. A pointer that is not in the list is ignored.
            std::unique_ptr<Component> owned = std::move(*it);
            components_.erase(it);
            owned.reset();
            return;
        }
    }
}

void GameObject::MoveToScene(Scene* target) {
    if (scene_ == target) return;
    Scene* from = scene_;
    std::function<void(GameObject*)> move = [&](GameObject* go) {
        // Splicing moves the list node itself, so sceneSlot_ stays valid in the new list. Every
        // object of the subtree must sit in the same source scene for this to hold.
        target->objects_.splice(target->objects_.end(), from->objects_, go->sceneSlot_);
        go->scene_ = target;
        for (Transform* child : go->transform_->children_) move(child->gameObject());
    };
    move(this);
}

void GameObject::DestroyNow() {
    if (destroying_) return;
    // Callbacks first (OnDisable, then OnDestroy), on the whole subtree.
    std::vector<GameObject*> subtree;
    std::function<void(GameObject*)> collect = [&](GameObject* go) {
        subtree.push_back(go);
        for (Transform* child : go->transform_->children_) collect(child->gameObject());
    };
    collect(this);
    // Marking the whole subtree first makes a DestroyNow on any of these objects from within a
    // callback return at once.
    for (GameObject* go : subtree) go->destroying_ = true;
    if (activeInHierarchy()) {
        auto objects = Lifecycle::ActiveSubtree(this);
        Lifecycle::Deactivate(objects);
    }
    // Handles instead of raw pointers, because one component's callback may free another before
    // its turn.
    std::vector<Ref<Component>> comps;
    for (GameObject* go : subtree)
        for (auto& c : go->components_) comps.emplace_back(c.get());
    for (auto& c : comps)
        if (Component* comp = c.get()) comp->BeforeDestroy();

    // Then detach and free, children first. Handles read absent from here on.
    Ref<GameObject> self(this);
    if (!self) return;
    if (Transform* parent = transform_->parent_) {
        auto& siblings = parent->children_;
        std::erase(siblings, transform_);
        transform_->parent_ = nullptr;
    }
    // Collected a second time because callbacks may have added or removed children.
    subtree.clear();
    collect(this);
    // All flags are cleared before anything is freed, so no destructor finds another part of the
    // subtree marked alive.
    for (GameObject* go : subtree) {
        go->life()->alive = false;
        for (auto& c : go->components_) c->life()->alive = false;
    }
    // The list has parents first, so walking it backwards frees children first: A, B, C with C
    // under B goes C, B, A.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* go = *it;
        go->transform_->children_.clear();
        go->transform_->parent_ = nullptr;
        Scene* scene = go->scene_;
        auto slot = go->sceneSlot_;
        // The owner is moved out of the list before the slot is erased, so the destructor runs
        // with the object no longer listed.
        std::unique_ptr<GameObject> owned = std::move(*slot);
        scene->objects_.erase(slot);
        owned.reset();
    }
}

GameObject* Object::Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!IsAlive(original)) return nullptr;
    BuildScope build;  // Awake/OnEnable once the whole copy is made
    Scene* scene = IsAlive(parent) ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
    detail::CloneContext ctx;
    // The previous context is kept and put back, so a copy made during another copy does not lose
    // the outer one.
    detail::CloneContext* previous = std::exchange(detail::cloneContext, &ctx);

    std::function<GameObject*(const GameObject*, Transform*)> copy = [&](const GameObject* src, Transform* into) {
        GameObject* dst = scene->CreateObject(src->name);
        dst->tag = src->tag;
        dst->layer = src->layer;
        dst->activeSelf_ = src->activeSelf_;
        Transform* st = src->transform_;
        Transform* dt = dst->transform_;
        dt->localPosition_ = st->localPosition_;
        dt->localRotation_ = st->localRotation_;
        dt->localScale_ = st->localScale_;
        // The local values were written directly, so the flag has to be set by hand.
        dt->dirty_ = true;
        if (into) {
            into->children_.push_back(dt);
            dt->parent_ = into;
        }
        // Objects, transforms and components are all recorded, since a reference may point to any
        // of these.
        ctx.clones[src] = dst;
        ctx.clones[st] = dt;
        for (const auto& c : src->components_) {
            // The new object already has its transform, and its values were copied above.
            if (c.get() == st || !IsAlive(c.get())) continue;
            if (!c->cloner_) {
                Debug::LogWarning("Instantiate: a component of '" + src->name + "' cannot be copied and was left out");
                continue;
            }
            std::unique_ptr<Component> clone = c->cloner_(*c);
            ctx.clones[c.get()] = clone.get();
            dst->Attach(std::move(clone));
        }
        for (Transform* child : st->children_) copy(child->gameObject(), dt);
        return dst;
    };
    GameObject* root = nullptr;
    try {
        root = copy(original, nullptr);
    } catch (...) {
        // The context lives on this stack frame, so the global pointer must not outlast it.
        detail::cloneContext = previous;
        throw;
    }
    detail::cloneContext = previous;
    // Only now does every clone exist; a reference may point to an object that was copied after
    // the one holding it.
    for (const auto& entry : ctx.refs) entry.fix(entry.ref, ctx);

    root->name += "(Clone)";
    Transform* rt = root->transform_;
    if (IsAlive(parent)) {
        // The copied local values are kept relative to the new parent, unless the original's world
        // position and rotation are applied next.
        rt->SetParent(parent, false);
        if (worldPositionStays)
            rt->SetPositionAndRotation(original->transform_->position(), original->transform_->rotation());
    } else {
        rt->SetPositionAndRotation(original->transform_->position(), original->transform_->rotation());
    }
    return root;
}

static GameObject* FindByPath(const std::string& path) {
    // "a/b/c": a root named "a" (or any object when the path has no slash), then children.
    const bool rooted = !path.empty() && path[0] == '/';
    std::string p = rooted ? path.substr(1) : path;
    const auto slash = p.find('/');
    for (Scene* scene : SceneManager::AllScenes()) {
        for (GameObject* go : scene->AllObjects()) {
            if (!go->activeInHierarchy()) continue;
            if (slash == std::string::npos) {
                if (go->name == p) return go;
                continue;
            }
            if (go->name != p.substr(0, slash)) continue;
            // Only a leading slash insists on a root: "/a/b" skips an "a" that has a parent, while
            // "a/b" may start at any active "a".
            if (rooted && go->transform()->parent()) continue;
            // If this "a" lacks the rest of the path, the search goes on with the next object of
            // that name.
            Transform* t = go->transform()->Find(p.substr(slash + 1));
            if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
    }
    return nullptr;
}

GameObject* GameObject::Find(const std::string& nameOrPath) { return FindByPath(nameOrPath); }

// Returns the first active match in scene order, or null.
GameObject* GameObject::FindWithTag(const std::string& t) {
    for (Scene* scene : SceneManager::AllScenes())
        for (GameObject* go : scene->AllObjects())
            if (go->tag == t && go->activeInHierarchy()) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& t) {
    std::vector<GameObject*> out;
    for (Scene* scene : SceneManager::AllScenes())
        for (GameObject* go : scene->AllObjects())
            if (go->tag == t && go->activeInHierarchy()) out.push_back(go);
    return out;
}

}  // namespace engine

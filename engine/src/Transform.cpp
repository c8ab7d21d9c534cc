#include "engine/Transform.h"

#include <algorithm>

#include "World.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    (void)worldPositionStays;
    if (parent == parent_) return true;
    if (parent && parent->IsChildOf(this)) {
        Debug::LogError("Cannot make a transform a child of itself or of one of its descendants");
        return false;
    }
    GameObject* go = gameObject();
    const bool wasActive = go->activeInHierarchy();
    std::vector<Ref<GameObject>> before;
    if (wasActive) before = Lifecycle::ActiveSubtree(go);

    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        Scene* target = parent->gameObject()->scene();
        if (target != go->scene()) go->MoveToScene(target);
    }

    const bool nowActive = go->activeInHierarchy();
    if (wasActive && !nowActive) Lifecycle::Deactivate(before);
    if (!wasActive && nowActive) Lifecycle::ActivateSubtree(go);
    return true;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    while (current) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        if (part.empty()) {
            next = current;
        } else if (part == "..") {
            next = current->parent_;
        } else {
            for (Transform* child : current->children_)
                if (child->gameObject()->name == part) {
                    next = child;
                    break;
                }
        }
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(current);
}

void Transform::DetachChildren() {
    auto children = children_;
    for (Transform* child : children) child->SetParent(nullptr, true);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        auto roots = gameObject()->scene()->GetRootGameObjects();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == gameObject()) return static_cast<int>(i);
        return 0;
    }
    auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

std::string Transform::path() const {
    std::string out = gameObject()->name;
    for (const Transform* t = parent_; t; t = t->parent_) out = t->gameObject()->name + "/" + out;
    return out;
}

void Transform::DestroyNow() { Component::DestroyNow(); }

}  // namespace engine

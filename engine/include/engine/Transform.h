#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

// Position, rotation and scale of a game object, and its place in the hierarchy.
class Transform : public Component {
public:
    Transform() = default;

    Transform* parent() const { return parent_; }
    Transform* root() const;
    // Re-parents; refuses (logs and returns false) a parent inside this transform's own subtree.
    bool SetParent(Transform* parent, bool worldPositionStays = true);

    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A descendant by relative path, "a/b/c"; nullptr when absent.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* other) const;
    void DetachChildren();

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // The names from the root down to this transform, "Canvas/LoginPanel".
    std::string path() const;

protected:
    void DestroyNow() override;

private:
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    friend class GameObject;
    friend struct Lifecycle;
};

}  // namespace engine

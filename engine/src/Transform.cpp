/*
 * Stores each object's local pose and its place in the tree, and derives world matrices from them
 * on demand. Setters write local values and mark the subtree dirty; readers of world values go
 * through UpdateWorld, which recomputes just the dirty ancestors and the transform itself. World
 * setters convert into the parent's space and then use the local ones. Reparenting also handles
 * scene membership and activation changes.
 */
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

// ---- pose ----

// Work lists of the subtree walks, kept per thread (transform jobs run on workers) so a walk
// allocates nothing once its list has grown. Neither walk calls out, so they never nest.
namespace {
thread_local std::vector<Transform*> dirtyStack;
thread_local std::vector<const Transform*> dirtyChain;
}  // namespace

// Relies on one invariant: below a dirty transform everything is dirty too. The walk can therefore
// stop at a transform that is already dirty, and moving the same object many times between reads
// costs one subtree walk.
void Transform::MarkDirty() {
    // Set before the early return, so a change is recorded even when the matrices were already
    // stale.
    hasChanged = true;
    if (dirty_) return;
    dirty_ = true;
    if (children_.empty()) return;
    std::vector<Transform*>& stack = dirtyStack;
    stack.assign(children_.begin(), children_.end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->hasChanged = true;
        if (t->dirty_) continue;
        t->dirty_ = true;
        stack.insert(stack.end(), t->children_.begin(), t->children_.end());
    }
}

// Const, because it only refreshes cached values. After it returns, this transform and all its
// ancestors are clean, while siblings and children may stay dirty until they are read.
void Transform::UpdateWorld() const {
    if (!dirty_) return;
    auto compute = [](const Transform* t) {
        const Matrix4x4 local = Matrix4x4::TRS(t->localPosition_, t->localRotation_, t->localScale_);
        if (t->parent_) {
            t->localToWorld_ = t->parent_->localToWorld_ * local;
            t->worldRotation_ = t->parent_->worldRotation_ * t->localRotation_;
        } else {
            t->localToWorld_ = local;
            t->worldRotation_ = t->localRotation_;
        }
        t->dirty_ = false;
    };
    // A clean parent implies clean ancestors, so one multiplication is enough.
    if (!parent_ || !parent_->dirty_) {
        compute(this);
        return;
    }
    // Dirty ancestors first, top down.
    std::vector<const Transform*>& chain = dirtyChain;
    chain.clear();
    // Collects from here up to the first clean ancestor. The list is then run backwards, because
    // compute reads the parent's finished matrix and rotation.
    for (const Transform* t = this; t && t->dirty_; t = t->parent_) chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) compute(*it);
    chain.clear();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalised so that rounding errors don't build up over repeated rotations.
    localRotation_ = q.normalized();
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = p;
    localRotation_ = q.normalized();
    MarkDirty();
}

Vector3 Transform::position() const { return localToWorldMatrix().GetPosition(); }

Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::SetPosition(const Vector3& p) {
    // The stored position is relative to the parent, so a world point is first brought into the
    // parent's space. A root has no parent and takes it as it is.
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so local is inverse(parent) * world.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (parent_) {
        SetLocalPositionAndRotation(parent_->InverseTransformPoint(p), Quaternion::Inverse(parent_->rotation()) * q);
    } else {
        SetLocalPositionAndRotation(p, q);
    }
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return localToWorld_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

// Shear, which a rotated child gets under an unevenly scaled parent, lies off the diagonal and is
// dropped, so the result is then an approximation.
Vector3 Transform::lossyScale() const {
    // The world rotation-and-scale matrix seen from the world rotation: its diagonal, each entry
    // summed as the full product Rotate(inverse) * localToWorld sums it.
    const Matrix4x4 r = Matrix4x4::Rotate(Quaternion::Inverse(rotation()));
    const Matrix4x4& m = localToWorldMatrix();
    return {r.m00 * m.m00 + r.m01 * m.m10 + r.m02 * m.m20 + r.m03 * m.m30,
            r.m10 * m.m01 + r.m11 * m.m11 + r.m12 * m.m21 + r.m13 * m.m31,
            r.m20 * m.m02 + r.m21 * m.m12 + r.m22 * m.m22 + r.m23 * m.m32};
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    if (relativeTo == Space::World)
        SetPosition(position() + translation);
    else
        SetPosition(position() + TransformDirection(translation));
}

void Transform::Translate(const Vector3& translation, const Transform* relativeTo) {
    if (relativeTo)
        SetPosition(position() + relativeTo->TransformDirection(translation));
    else
        SetPosition(position() + translation);
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    const Quaternion q = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes.
        SetLocalRotation(localRotation_ * q);
    } else {
        const Quaternion r = rotation();
        // The product reduces to q * r, a turn about the world axes applied on top of the current
        // rotation.
        SetRotation(r * (Quaternion::Inverse(r) * q * r));
    }
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    // The rotation below is applied in world space, so an axis given in local terms is converted
    // first.
    const Vector3 worldAxis = relativeTo == Space::Self ? TransformDirection(axis) : axis;
    SetRotation(Quaternion::AngleAxis(angle, worldAxis) * rotation());
}

// Swings the position around the point and turns the object by the same angle. Half a turn about
// the y axis through the origin takes (1, 0, 0) to (-1, 0, 0), facing the opposite way.
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    const Vector3 offset = q * (position() - point);
    SetPositionAndRotation(point + offset, q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 forward = worldPosition - position();
    // Closer than about 0.00001 units there is no usable direction, so the rotation stays
    // unchanged.
    if (forward.sqrMagnitude() < 1e-10f) return;
    SetRotation(Quaternion::LookRotation(forward, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
    if (target) LookAt(target->position(), worldUp);
}

// ---- hierarchy ----

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    // A loop in the tree would make every walk up the parents, such as root(), run forever.
    // IsChildOf counts the transform itself, so self-parenting is refused as well.
    if (parent && parent->IsChildOf(this)) {
        Debug::LogError("Cannot make a transform a child of itself or of one of its descendants");
        return false;
    }
    // World values are read before the links change, because they are computed through the old
    // parent.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    const Matrix4x4 worldRS = Matrix4x4::Rotate(worldRotation) * Matrix4x4::Scale(worldScale);
    GameObject* go = gameObject();
    const bool wasActive = go->activeInHierarchy();
    std::vector<Ref<GameObject>> before;
    // Listed while the old parent still applies; once relinked under an inactive parent, the
    // subtree no longer reads as active.
    if (wasActive) before = Lifecycle::ActiveSubtree(go);

    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        Scene* target = parent->gameObject()->scene();
        // A child follows its new parent's scene. Detaching to no parent leaves the scene as it
        // was.
        if (target != go->scene()) go->MoveToScene(target);
    }
    // When false, the local values are kept and the object moves along with its new parent.
    if (worldPositionStays) {
        if (parent) {
            localRotation_ = (Quaternion::Inverse(parent->rotation()) * worldRotation).normalized();
            localPosition_ = parent->InverseTransformPoint(worldPosition);
            // The local scale that keeps the world rotation-and-scale as near as a vector can.
            const Matrix4x4 localRS = parent->worldToLocalMatrix() * worldRS;
            // Removing the local rotation leaves the scale on the diagonal. With no rotation, a
            // world scale of 1 under a parent scaled by 2 gives 0.5.
            const Matrix4x4 s = Matrix4x4::Rotate(Quaternion::Inverse(localRotation_)) * localRS;
            localScale_ = Vector3(s.m00, s.m11, s.m22);
        } else {
            localRotation_ = worldRotation;
            localPosition_ = worldPosition;
            localScale_ = worldScale;
        }
    }
    // Cleared first because MarkDirty returns early on a dirty transform and would leave its
    // descendants with matrices from the old parent.
    dirty_ = false;  // recompute the subtree under the new parent
    MarkDirty();

    const bool nowActive = go->activeInHierarchy();
    // Activation runs last, so callbacks see the final links and pose. If the active state is the
    // same on both sides of the move, neither call is made.
    if (wasActive && !nowActive) Lifecycle::Deactivate(before);
    if (!wasActive && nowActive) Lifecycle::ActivateSubtree(go);
    return true;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Follows a slash-separated path one step at a time. An empty part stays in place, so "" returns
// this transform, and ".." goes up; "A/../B" finds A, returns, then finds B. The first child with
// a matching name is taken without backtracking: if it lacks the next part, a later sibling of the
// same name isn't tried. A failed step ends the loop with null.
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
    // Copied because SetParent erases each child from children_ during the loop.
    auto children = children_;
    for (Transform* child : children) child->SetParent(nullptr, true);
}

int Transform::GetSiblingIndex() const {
    // Roots have no sibling list, so their index is looked up in the scene's root objects, with 0
    // when absent.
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
    // Clamped after the removal, so the index is the final position. Moving A to 2 in A, B, C
    // leaves B, C and then gives B, C, A. SetAsLastSibling passes the full count, 3, which is
    // clamped to 2.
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

// The qualified name skips virtual dispatch, which would otherwise call this override again.
void Transform::DestroyNow() { Component::DestroyNow(); }

}  // namespace engine

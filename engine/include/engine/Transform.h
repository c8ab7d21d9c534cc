#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {

enum class Space { World, Self };

// Position, rotation and scale of a game object, and its place in the hierarchy. Local values are
// stored; world values are computed from the parents when read after a change (cached until the
// next change of this transform or one above it).
class Transform : public Component {
public:
    Transform() = default;

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& euler) { SetLocalRotation(Quaternion::Euler(euler)); }

    Vector3 position() const;
    Quaternion rotation() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& euler) { SetRotation(Quaternion::Euler(euler)); }
    // World scale, as far as a scale vector can say it under rotated, scaled parents.
    Vector3 lossyScale() const;

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    Vector3 forward() const { return rotation() * Vector3::forward; }
    void SetRight(const Vector3& v) { SetRotation(Quaternion::FromToRotation(Vector3::right, v)); }
    void SetUp(const Vector3& v) { SetRotation(Quaternion::FromToRotation(Vector3::up, v)); }
    void SetForward(const Vector3& v) { SetRotation(Quaternion::LookRotation(v)); }

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Translate(const Vector3& translation, const Transform* relativeTo);
    // Euler degrees (applied Z, X, Y) about the local or the world axes.
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(float x, float y, float z, Space relativeTo = Space::Self) { Rotate(Vector3(x, y, z), relativeTo); }
    // `angle` degrees about `axis`, given in local or world coordinates.
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    // Turns the position and the rotation `angle` degrees about a world axis through `point`.
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    // Points +Z at the target, +Y towards worldUp; no change when the target is at the position.
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up);

    Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    // Rotation only.
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    // Rotation and scale.
    Vector3 TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(const Vector3& v) const { return worldToLocalMatrix().MultiplyVector(v); }

    // Set whenever the pose changes; cleared by whoever watches it.
    bool hasChanged = true;

    Transform* parent() const { return parent_; }
    Transform* root() const;
    // Re-parents, keeping the world pose (or else the local values); refuses (logs and returns
    // false) a parent inside this transform's own subtree.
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
    void MarkDirty();
    void UpdateWorld() const;

    Vector3 localPosition_ = Vector3::zero;
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_ = Vector3::one;
    // World cache; a dirty transform has only dirty descendants.
    mutable Matrix4x4 localToWorld_ = Matrix4x4::identity;
    mutable Quaternion worldRotation_ = Quaternion::identity;
    mutable bool dirty_ = false;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    friend class GameObject;
    friend class Object;
    friend struct Lifecycle;
};

}  // namespace engine

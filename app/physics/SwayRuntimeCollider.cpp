/*
 * Turns a transform and a shape description into the ColliderRead record that the physics step
 * consumes. Each shape constructor calls Begin to reset the record, fills in its own dimensions,
 * and converts world-space input into the transform's local frame. InitialColliderData and
 * UpdateColliderData then rebuild the world pose from those local values, keeping a previous and a
 * current pose so that motion between steps can be swept.
 */
#include "physics/SwayRuntimeCollider.h"

#include <cmath>

#include "physics/SwayMath.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace SwayRuntime {

namespace {
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

Quaternion SwayRuntimeCollider::TransformRotation() const {
    Transform* t = appendTransform.get();
    return t ? t->rotation() : Quaternion::identity;
}

Vector3 SwayRuntimeCollider::TransformPosition() const {
    Transform* t = appendTransform.get();
    return t ? t->position() : Vector3();
}

// Wipes the whole record, so a constructor must call it before setting any shape field. Without a
// transform the rotations stay identity and the scale stays one.
void SwayRuntimeCollider::Begin(ColliderType type, int choice, Transform* transform, CollideFunc func) {
    colliderRead = ColliderRead{};
    colliderRead.isOpen = true;
    colliderRead.colliderType = type;
    colliderRead.collideFunc = func;
    colliderRead.colliderChoice = choice;
    colliderRead.staticRotation = Quaternion::identity;
    colliderRead.fromRotation = colliderRead.toRotation = colliderRead.deltaRotation = Quaternion::identity;
    colliderRead.scale = Vector3(1, 1, 1);
    appendTransform = transform;
    initialScale = transform ? transform->lossyScale() : Vector3(1, 1, 1);
}

// With equal from and to poses the collider starts with no motion to sweep. Without a transform
// the record is left as it is.
void SwayRuntimeCollider::InitialColliderData() {
    Transform* t = appendTransform.get();
    if (!t) return;
    ColliderRead& r = colliderRead;
    r.scale = t->lossyScale();
    Quaternion rot = t->rotation();
    r.fromRotation = r.toRotation = rot;
    r.fromDirection = r.toDirection = rot * r.staticDirection;
    // The offset is scaled in local axes, then rotated, then moved: position (1,0,0), scale 2, no
    // rotation and offset (0,1,0) give (1,2,0).
    r.fromPosition = r.toPosition = t->position() + rot * Vector3::Scale(r.scale, r.positionOffset);
}

void SwayRuntimeCollider::UpdateColliderData() {
    Transform* t = appendTransform.get();
    if (!t) return;
    ColliderRead& r = colliderRead;
    r.scale = t->lossyScale();
    Quaternion rot = t->rotation();
    // Each old "to" value must move to "from" before it is overwritten, otherwise the previous
    // pose is lost and the collider appears to stand still.
    r.fromRotation = r.toRotation;
    r.toRotation = rot;
    r.fromDirection = r.toDirection;
    r.toDirection = rot * r.staticDirection;
    r.fromPosition = r.toPosition;
    r.toPosition = t->position() + rot * Vector3::Scale(r.scale, r.positionOffset);
}

SwaySphereCollider::SwaySphereCollider(float radius, const Vector3& offset, int choice, Transform* transform,
                                       CollideFunc func) {
    Begin(ColliderType::Sphere, choice, transform, func);
    colliderRead.originRadius = radius;
    // Undoing the rotation here lets the later pose update reapply it: under a half turn about Y,
    // offset (1,0,0) is stored as (-1,0,0) and comes back as (1,0,0).
    colliderRead.positionOffset = transform ? SwayMath::InverseOf(transform->rotation()) * offset : offset;
    colliderRead.CheckValue();
}

SwayCapsuleCollider::SwayCapsuleCollider(float radius, const Vector3& head, const Vector3& tail, int choice,
                                         Transform* transform, CollideFunc func) {
    Begin(ColliderType::Capsule, choice, transform, func);
    Quaternion inv = SwayMath::InverseOf(TransformRotation());
    colliderRead.originRadius = radius;
    colliderRead.originHeight = (head - tail).magnitude();
    // Head is the origin of the capsule and the direction runs to tail, so head (0,0,0) and tail
    // (0,2,0) give height 2 and, unrotated, direction (0,1,0).
    colliderRead.staticDirection = inv * (tail - head) / colliderRead.originHeight;
    colliderRead.positionOffset = inv * (head - TransformPosition());
    colliderRead.CheckValue();
}

SwayCapsuleCollider::SwayCapsuleCollider(float radius, float length, const Vector3& offset,
                                         const Quaternion& localRotation, int choice, Transform* transform,
                                         CollideFunc func) {
    Begin(ColliderType::Capsule, choice, transform, func);
    colliderRead.originRadius = radius;
    colliderRead.originHeight = length;
    // This direction is already local to the transform, so unlike the offset it is not passed
    // through the inverse rotation.
    colliderRead.staticDirection = localRotation * Vector3(0, 1, 0);
    colliderRead.positionOffset = SwayMath::InverseOf(TransformRotation()) * offset;
    colliderRead.CheckValue();
}

OBBBoxCollider OBBBoxCollider::FromCentre(const Vector3& centre, const Vector3& size, const Vector3& direction,
                                          int choice, Transform* transform, CollideFunc func) {
    // Built with a zero offset first; the rotation and offset are then replaced, and CheckValue
    // runs again on the final values.
    OBBBoxCollider box(Vector3(), size, Quaternion::identity, choice, transform, func);
    Quaternion rot = box.TransformRotation();
    box.colliderRead.staticRotation = rot * Quaternion::FromToRotation(Vector3(0, 1, 0), direction);
    box.colliderRead.positionOffset = SwayMath::InverseOf(rot) * (centre - box.TransformPosition());
    box.colliderRead.CheckValue();
    return box;
}

OBBBoxCollider::OBBBoxCollider(const Vector3& offset, const Vector3& size, const Quaternion& rotation, int choice,
                               Transform* transform, CollideFunc func) {
    Begin(ColliderType::OBB, choice, transform, func);
    Quaternion rot = TransformRotation();
    colliderRead.staticRotation = rot * rotation;
    colliderRead.positionOffset = SwayMath::InverseOf(rot) * offset;
    // The sign of a size is dropped: (-1,2,3) gives the same box as (1,2,3).
    colliderRead.originBoxSize = Abs(size);
    colliderRead.CheckValue();
}

}  // namespace SwayRuntime

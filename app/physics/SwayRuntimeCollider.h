#pragma once

#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"
#include "physics/PhysicsRecords.h"

namespace SwayRuntime {

// A collider of the bone physics that follows a transform; its record is refreshed every fixed
// step and copied into the kernel.
class SwayRuntimeCollider {
public:
    virtual ~SwayRuntimeCollider() = default;

    ColliderRead colliderRead;
    engine::Ref<engine::Transform> appendTransform;
    engine::Vector3 initialScale{1, 1, 1};

    // Places the collider at its transform's pose, as both the previous and the current place.
    void InitialColliderData();
    // Moves the current place to the previous one and takes the transform's pose as current.
    void UpdateColliderData();

protected:
    SwayRuntimeCollider() = default;
    SwayRuntimeCollider(const ColliderRead& read, engine::Transform* transform)
        : colliderRead(read), appendTransform(transform) {}
    // Common start of the shape constructors.
    void Begin(ColliderType type, int choice, engine::Transform* transform, CollideFunc func);
    engine::Quaternion TransformRotation() const;
    engine::Vector3 TransformPosition() const;
};

class SwaySphereCollider : public SwayRuntimeCollider {
public:
    SwaySphereCollider(const ColliderRead& read, engine::Transform* transform) : SwayRuntimeCollider(read, transform) {}
    // `offset` is the world-oriented offset of the centre from the transform.
    SwaySphereCollider(float radius, const engine::Vector3& offset, int choice, engine::Transform* transform,
                       CollideFunc func);
};

class SwayCapsuleCollider : public SwayRuntimeCollider {
public:
    SwayCapsuleCollider(const ColliderRead& read, engine::Transform* transform)
        : SwayRuntimeCollider(read, transform) {}
    // From the two world sphere centres.
    SwayCapsuleCollider(float radius, const engine::Vector3& head, const engine::Vector3& tail, int choice,
                        engine::Transform* transform, CollideFunc func);
    // From a length along local up turned by `localRotation`, starting at `offset`.
    SwayCapsuleCollider(float radius, float length, const engine::Vector3& offset,
                        const engine::Quaternion& localRotation, int choice, engine::Transform* transform,
                        CollideFunc func);
};

class OBBBoxCollider : public SwayRuntimeCollider {
public:
    OBBBoxCollider(const ColliderRead& read, engine::Transform* transform) : SwayRuntimeCollider(read, transform) {}
    // From a world centre and the direction that local up points to.
    static OBBBoxCollider FromCentre(const engine::Vector3& centre, const engine::Vector3& size,
                                     const engine::Vector3& direction, int choice, engine::Transform* transform,
                                     CollideFunc func);
    OBBBoxCollider(const engine::Vector3& offset, const engine::Vector3& size, const engine::Quaternion& rotation,
                   int choice, engine::Transform* transform, CollideFunc func);
};

}  // namespace SwayRuntime

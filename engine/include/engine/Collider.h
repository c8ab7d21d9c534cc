#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {

// A physics shape on a scene object. Its stable id is GetInstanceID(). Every collider is known
// to the physics queries from the moment it is added until it is destroyed; a disabled one, or
// one on an inactive object, is not found.
class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger = false;

    // The shape's type name ("SphereCollider", "CapsuleCollider", "BoxCollider").
    virtual std::string typeName() const = 0;
    // World-space bounds of the shape.
    virtual void WorldBounds(Vector3& min, Vector3& max) const = 0;
    // True when the shape touches or overlaps the oriented box.
    virtual bool OverlapsBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation) const = 0;
    // Distance along the ray (normalised direction) at which it enters the shape, or < 0 for a
    // miss; the world bounds unless the shape knows better.
    virtual float RayDistance(const Vector3& origin, const Vector3& direction) const;

protected:
    Collider() = default;
    void OnAttached() override;
    void BeforeDestroy() override;
};

class SphereCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;

    std::string typeName() const override { return "SphereCollider"; }
    // World centre and radius (radius times the largest absolute scale component).
    Vector3 worldCenter() const;
    float worldRadius() const;
    void WorldBounds(Vector3& min, Vector3& max) const override;
    bool OverlapsBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation) const override;
    float RayDistance(const Vector3& origin, const Vector3& direction) const override;
};

class CapsuleCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // the axis of the capsule: 0 X, 1 Y, 2 Z

    std::string typeName() const override { return "CapsuleCollider"; }
    // World centres of the two end spheres and the world radius.
    void WorldSegment(Vector3& a, Vector3& b, float& r) const;
    void WorldBounds(Vector3& min, Vector3& max) const override;
    bool OverlapsBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation) const override;
};

class BoxCollider : public Collider {
public:
    Vector3 center;
    Vector3 size{1.0f, 1.0f, 1.0f};

    std::string typeName() const override { return "BoxCollider"; }
    // World centre, half size (size times the absolute lossy scale, halved) and rotation.
    void WorldBox(Vector3& c, Vector3& half, Quaternion& rotation) const;
    void WorldBounds(Vector3& min, Vector3& max) const override;
    bool OverlapsBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation) const override;
    float RayDistance(const Vector3& origin, const Vector3& direction) const override;
};

}  // namespace engine

#pragma once

#include <span>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {

class Collider;

// A half-line from `origin` along `direction` (normalised when made).
struct Ray {
    Vector3 origin;
    Vector3 direction{0.0f, 0.0f, 1.0f};
    Ray() = default;
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(d.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    float distance = 0.0f;
};

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// Scene queries over every collider in the world. Main thread only.
class Physics {
public:
    static constexpr int AllLayers = -1;
    static inline bool queriesHitTriggers = true;

    // Every enabled collider on an active object in `layerMask` that touches the oriented box,
    // written into `results` (at most its size) in the order the colliders were added; returns
    // the number written.
    static int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                  const Quaternion& orientation = Quaternion::identity, int layerMask = AllLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // The nearest enabled collider on an active object in `layerMask` that the ray enters within
    // maxDistance (a ray starting inside a shape hits it at distance 0). Boxes and spheres are
    // exact; capsules are tested as their world bounds.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 3.402823466e+38f,
                        int layerMask = AllLayers, QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Trigger entries: every pair of enabled colliders on active objects, at least one a trigger,
    // whose world bounds began to overlap since the last call gets OnTriggerEnter on each side's
    // behaviours, and a pair that stopped (apart, disabled, deactivated) OnTriggerExit; a destroyed
    // collider is forgotten without a call. The Player calls it after every fixed step.
    static void RunTriggerEvents();
    // Forgets the pairs in touch (tests, scene changes).
    static void ResetTriggerEvents();

    // Shape tests shared by the colliders, all against a box given by centre, half size and
    // rotation; touching counts.
    static bool SphereOverlapsBox(const Vector3& sphereCenter, float radius, const Vector3& center,
                                  const Vector3& halfExtents, const Quaternion& orientation);
    static bool CapsuleOverlapsBox(const Vector3& a, const Vector3& b, float radius, const Vector3& center,
                                   const Vector3& halfExtents, const Quaternion& orientation);
    static bool BoxOverlapsBox(const Vector3& centerA, const Vector3& halfA, const Quaternion& rotationA,
                               const Vector3& centerB, const Vector3& halfB, const Quaternion& rotationB);
};

}  // namespace engine

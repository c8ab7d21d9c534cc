#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Collider.h"
#include "engine/MonoBehaviour.h"
#include "physics/PhysicsRecords.h"
#include "physics/SwayRuntimeCollider.h"

namespace SwayRuntime::Mono {

// The shape parameters of an engine collider at the last build, to notice changes.
struct ColliderChecker {
    float radius = 0;
    engine::Vector3 center;
    engine::Vector3 size;
    ColliderType colliderType = ColliderType::Sphere;

    ColliderChecker() = default;
    explicit ColliderChecker(const engine::SphereCollider& c);
    explicit ColliderChecker(const engine::CapsuleCollider& c);
    explicit ColliderChecker(const engine::BoxCollider& c);
    bool Equals(const engine::SphereCollider& c) const { return Same(ColliderChecker(c)); }
    bool Equals(const engine::CapsuleCollider& c) const { return Same(ColliderChecker(c)); }
    bool Equals(const engine::BoxCollider& c) const { return Same(ColliderChecker(c)); }

private:
    bool Same(const ColliderChecker& o) const {
        return colliderType == o.colliderType && radius == o.radius && center == o.center && size == o.size;
    }
};

// Mirrors the sphere, capsule or box collider on its object into a bone-physics collider.
class SwayColliderReader : public engine::MonoBehaviour {
public:
    // Engine collider instance id -> its reader.
    static std::unordered_map<int, SwayColliderReader*>& ColliderTokenDic();

    bool isReadOnly = false;
    bool isStatic = false;
    engine::Vector3 initialSize;
    CollideFunc collideFunc = CollideFunc::OutsideLimit;
    ColliderChoice colliderMask = ColliderChoice::Other;
    ColliderChecker colliderChecker;
    std::unique_ptr<SwayRuntimeCollider> runtimeCollider;
    engine::Ref<engine::Collider> rendoCollider;
    std::string colliderType;
    engine::Ref<engine::CapsuleCollider> rendoCapsuleCollider;
    engine::Ref<engine::SphereCollider> rendoSphereCollider;
    engine::Ref<engine::BoxCollider> rendoBoxCollider;
    int id = 0;

    ~SwayColliderReader() override;

    SwayColliderReader* Target() { return this; }
    bool CheckAndBuildSwayRuntimeCollider();
    bool CheckOrBuildSphereCollider();
    bool CheckOrBuildCapsuleCollider();
    bool CheckOrBuildOBBCollider();
    void UpdatePriorities();
    void Resize(float colliderSize);

    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnDisable() override;
    // Brings the collider up to this fixed step unless it already is; a controller calls it
    // before reading, so its step sees the bones' current pose whatever the update order.
    void RefreshForStep();

private:
    void Unregister();
    void UpdateNow();
    float updatedAt_ = -1.0f;
    bool refreshedForStep_ = false;
};

}  // namespace SwayRuntime::Mono

/*
 * Keeps a bone-physics collider in step with an engine collider on the same object. Each check
 * compares the engine shape with the parameters saved at the last build and creates a new runtime
 * collider only when they differ. The fixed update and a controller's refresh share a time stamp,
 * so whichever comes first in a step does the work and the other skips it. A registry keyed by
 * collider instance id records which reader serves which collider.
 */
#include "physics/SwayColliderReader.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using engine::Quaternion;
using engine::Vector3;

namespace SwayRuntime::Mono {

ColliderChecker::ColliderChecker(const engine::SphereCollider& c)
    : radius(c.radius), center(c.center), size(), colliderType(ColliderType::Sphere) {}

// The height is copied into all three components of size, so the common comparison notices a
// height change without a field of its own.
ColliderChecker::ColliderChecker(const engine::CapsuleCollider& c)
    : radius(c.radius), center(c.center), size(Vector3(1, 1, 1) * c.height), colliderType(ColliderType::Capsule) {}

ColliderChecker::ColliderChecker(const engine::BoxCollider& c)
    : radius(0), center(c.center), size(c.size), colliderType(ColliderType::OBB) {}

// The map is created on the first call, so it does not depend on static initialization order. It
// holds non-owning pointers, which is why readers must remove themselves.
std::unordered_map<int, SwayColliderReader*>& SwayColliderReader::ColliderTokenDic() {
    static std::unordered_map<int, SwayColliderReader*> registry;
    return registry;
}

SwayColliderReader::~SwayColliderReader() {
    auto& dic = ColliderTokenDic();
    // Searches by reader rather than by id, so no entry can outlive this object even if id was
    // reset. erase returns the next valid iterator.
    for (auto it = dic.begin(); it != dic.end();) it = it->second == this ? dic.erase(it) : std::next(it);
}

void SwayColliderReader::Unregister() {
    auto& dic = ColliderTokenDic();
    auto it = dic.find(id);
    // The entry may belong to another reader that registered the same collider first; that one
    // stays.
    if (it != dic.end() && it->second == this) dic.erase(it);
    id = 0;
}

// Returns true only when a runtime collider was built just now. False means unchanged as well as
// failed, so callers that need to know whether one exists must test runtimeCollider.
bool SwayColliderReader::CheckAndBuildSwayRuntimeCollider() {
    if (!rendoCollider) {
        engine::Collider* c = GetComponent<engine::Collider>();
        if (!c || !c->enabled()) {
            Unregister();
            return false;
        }
        rendoCollider = c;
        rendoSphereCollider = dynamic_cast<engine::SphereCollider*>(c);
        rendoCapsuleCollider = dynamic_cast<engine::CapsuleCollider*>(c);
        rendoBoxCollider = dynamic_cast<engine::BoxCollider*>(c);
    }
    // Zero stands for "no id yet"; Unregister restores it, so the next check fetches the id again.
    if (id == 0) id = rendoCollider->GetInstanceID();
    auto& dic = ColliderTokenDic();
    if (!dic.count(id)) {
        colliderType = rendoCollider->typeName();
        dic[id] = this;
    }
    if (rendoSphereCollider) return CheckOrBuildSphereCollider();
    if (rendoCapsuleCollider) return CheckOrBuildCapsuleCollider();
    if (rendoBoxCollider) return CheckOrBuildOBBCollider();
    engine::Debug::Log(transform()->name() + " Cannot build Collider from " + rendoCollider->typeName());
    return false;
}

bool SwayColliderReader::CheckOrBuildSphereCollider() {
    engine::SphereCollider& c = *rendoSphereCollider;
    // A default checker is a sphere of radius 0 with default centre, so such a sphere counts as
    // unchanged on the first check and nothing is built. OnEnable then disables the reader.
    if (colliderChecker.Equals(c)) return false;
    colliderChecker = ColliderChecker(c);
    engine::Transform* t = c.transform();
    runtimeCollider = std::make_unique<SwaySphereCollider>(c.radius, t->rotation() * c.center,
                                                           static_cast<int>(colliderMask), t, collideFunc);
    runtimeCollider->InitialColliderData();
    return true;
}

bool SwayColliderReader::CheckOrBuildCapsuleCollider() {
    engine::CapsuleCollider& c = *rendoCapsuleCollider;
    if (colliderChecker.Equals(c)) return false;
    colliderChecker = ColliderChecker(c);
    engine::Transform* t = c.transform();
    // The runtime capsule runs along local Y; direction 0 turns it onto the X axis and 2 onto the
    // Z axis.
    Quaternion local = c.direction == 0   ? Quaternion::Euler(0, 0, 90)
                       : c.direction == 2 ? Quaternion::Euler(90, 0, 0)
                                          : Quaternion::identity;
    // Engine height includes both caps, the runtime length does not: height 2 and radius 0.5 give
    // 1. Height 0.8 with the same radius would give -0.2 and is clamped to 0.
    float length = std::max(c.height - 2.0f * c.radius, 0.0f);
    // Steps back half the length from the middle, so the offset marks one cap centre: with length
    // 1 along Y and centre 0 it is (0, -0.5, 0) before the rotation.
    Vector3 offset = t->rotation() * (c.center - (local * Vector3(0, 1, 0)) * length * 0.5f);
    runtimeCollider = std::make_unique<SwayCapsuleCollider>(c.radius, length, offset, local,
                                                            static_cast<int>(colliderMask), t, collideFunc);
    runtimeCollider->InitialColliderData();
    return true;
}

bool SwayColliderReader::CheckOrBuildOBBCollider() {
    engine::BoxCollider& c = *rendoBoxCollider;
    if (colliderChecker.Equals(c)) return false;
    colliderChecker = ColliderChecker(c);
    engine::Transform* t = c.transform();
    // Passes half extents: a size of (2, 4, 6) becomes (1, 2, 3).
    runtimeCollider = std::make_unique<OBBBoxCollider>(t->rotation() * c.center, c.size * 0.5f, Quaternion::identity,
                                                       static_cast<int>(colliderMask), t, collideFunc);
    runtimeCollider->InitialColliderData();
    return true;
}

// The function and mask are not part of ColliderChecker, so they are copied over here without a
// rebuild.
void SwayColliderReader::UpdatePriorities() {
    if (!rendoCollider || !runtimeCollider) return;
    runtimeCollider->colliderRead.collideFunc = collideFunc;
    runtimeCollider->colliderRead.colliderChoice = static_cast<int>(colliderMask);
}

// Scales from the size stored in Start, not from the current one, so calling it twice with 2 still
// gives double size.
void SwayColliderReader::Resize(float colliderSize) { transform()->SetLocalScale(initialSize * colliderSize); }

void SwayColliderReader::Start() { initialSize = transform()->localScale(); }

void SwayColliderReader::OnEnable() {
    CheckAndBuildSwayRuntimeCollider();
    if (!runtimeCollider) {
        engine::Debug::Log(gameObject()->name + " radius==0 ,is been disabled");
        SetEnabled(false);
    }
}

void SwayColliderReader::FixedUpdate() {
    // Exact float comparison works because both sides are the same stored step time.
    if (refreshedForStep_ && updatedAt_ == engine::Time::fixedTime()) {
        refreshedForStep_ = false;  // a controller already brought it up to this step
        return;
    }
    refreshedForStep_ = false;
    UpdateNow();
}

void SwayColliderReader::RefreshForStep() {
    if (updatedAt_ == engine::Time::fixedTime()) return;
    UpdateNow();
    refreshedForStep_ = true;
}

void SwayColliderReader::UpdateNow() {
    updatedAt_ = engine::Time::fixedTime();
    // Read-only freezes shape, function and mask, yet the pose is still updated below unless the
    // reader is static.
    if (!isReadOnly) {
        CheckAndBuildSwayRuntimeCollider();
        UpdatePriorities();
    }
    if (!isStatic && runtimeCollider) runtimeCollider->UpdateColliderData();
}

void SwayColliderReader::OnDisable() {
    if (ColliderTokenDic().count(id)) Unregister();
}

}  // namespace SwayRuntime::Mono

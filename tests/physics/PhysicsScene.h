#pragma once
// A small scene for the solver tests: chains of bones built in code, a kernel filled from them,
// and helpers to step it the way the runtime controller does.

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "physics/SwayPhysicsKernel.h"

namespace physics_test {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

struct ChainOptions {
    int points = 5;
    float spacing = 0.2f;
    Vector3 direction{1, 0, 0};  // rest direction of the chain, from the root
    Vector3 origin{0, 0, 0};
    float damping = 0.9f;
    float stiffnessWorld = 0;
    float stiffnessLocal = 0;
    float radius = 0.02f;
    float friction = 0;
    Vector3 gravity{0, -9.8f, 0};
    float structural = 0.5f;  // shrink and stretch strength per point
    float shrink = 1.0f, stretch = 1.0f;
    float constraintRadius = 0.0f;
    bool collideSegments = true;
};

struct Chain {
    std::vector<Transform*> bones;
    std::vector<PointRead> points;
    std::vector<PointReadWrite> states;
    std::vector<std::vector<ConstraintRead>> constraints;
};

// A straight chain: bone i is the child of bone i - 1, `spacing` apart along `direction`.
inline Chain MakeChain(const ChainOptions& o, const char* name = "Chain") {
    Chain c;
    Vector3 dir = o.direction.normalized();
    Transform* parent = nullptr;
    std::vector<ConstraintRead> structural;
    for (int i = 0; i < o.points; ++i) {
        auto* go = engine::GameObject::Create(std::string(name) + std::to_string(i), parent);
        Transform* t = go->transform();
        if (parent) t->SetLocalPosition(dir * o.spacing);
        else t->SetPosition(o.origin);
        c.bones.push_back(t);
        parent = t;

        PointRead p{};
        p.fixedIndex = 0;
        p.parentIndex = i - 1;
        p.childFirstIndex = i + 1 < o.points ? i + 1 : -1;
        p.childLastIndex = i + 1 < o.points ? i + 2 : -1;
        p.mass = i == 0 ? 1e10f : 1.0f;
        p.colliderMask = 0x3FF;
        p.damping = o.damping;
        p.friction = o.friction;
        p.stiffnessWorld = o.stiffnessWorld;
        p.stiffnessLocal = o.stiffnessLocal;
        p.gravity = i == 0 ? Vector3() : o.gravity;
        p.structuralShrinkVertical = p.structuralStretchVertical = o.structural;
        p.radius = o.radius;
        p.initialLocalPosition = i == 0 ? Vector3() : dir;
        p.initialLocalPositionLength = i == 0 ? 0 : o.spacing;
        p.initialPosition = dir * (o.spacing * i);
        p.initialLocalRotation = Quaternion::identity;
        p.initialRotation = Quaternion::identity;
        p.addForceScale = 1;
        c.points.push_back(p);
        c.states.push_back(PointReadWrite{});
        if (i > 0) {
            ConstraintRead k{};
            k.isCollider = o.collideSegments;
            k.type = ConstraintType::Structural_Vertical;
            k.indexA = i - 1;
            k.indexB = i;
            k.length = o.spacing;
            k.shrink = o.shrink;
            k.stretch = o.stretch;
            k.radius = o.constraintRadius;
            structural.push_back(k);
        }
    }
    c.constraints.push_back(structural);
    return c;
}

// Drives a kernel like the runtime controller: restore first, then one step per call.
struct Sim {
    SwayRuntime::SwayPhysicsKernel kernel;
    ColliderCollisionType type = ColliderCollisionType::Both;
    int iterations = 4;
    bool async = false;
    float stepTime = 1.0f / 60.0f;
    float scale = 1.0f;

    void Add(const Chain& c) { kernel.SetPointAndConstraintData(c.constraints, c.points, c.states, c.bones); }
    void Build() {
        kernel.SetNativeArray();
        kernel.restorePoint(scale);
        kernel.Hjob.Complete();
    }
    bool Step(const std::vector<ColliderRead>& colliders = {}, Vector3 force = {}) {
        kernel.SetRuntimeCollider(colliders);
        bool ran = kernel.Schedule(stepTime, scale, iterations, force, type, false, async, false, 1.0f);
        kernel.Hjob.Complete();
        return ran;
    }
    const PointReadWrite& state(int i) const { return kernel.pointReadWriteListNativeArray[i]; }
    Vector3 pos(int i) const { return state(i).position; }
    int count() const { return kernel.pointCount(); }
};

inline bool SameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

}  // namespace physics_test

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "physics/SwayColliderReader.h"

namespace physics_test {

// What the runtime controller does before a step: refresh the readers, query the colliders
// around the chains and copy the records of those that have a reader.
inline std::vector<ColliderRead> CollectColliders(Vector3 center, Vector3 half) {
    using SwayRuntime::Mono::SwayColliderReader;
    for (auto& [id, reader] : SwayColliderReader::ColliderTokenDic()) reader->FixedUpdate();
    engine::Collider* hits[1024];
    int n = engine::Physics::OverlapBoxNonAlloc(center, half, hits, Quaternion::identity, 0x7FFFFFFF,
                                                engine::QueryTriggerInteraction::Collide);
    std::vector<ColliderRead> out;
    auto& dic = SwayColliderReader::ColliderTokenDic();
    for (int i = 0; i < n; ++i) {
        auto it = dic.find(hits[i]->GetInstanceID());
        if (it != dic.end() && it->second->runtimeCollider) out.push_back(it->second->runtimeCollider->colliderRead);
    }
    return out;
}

}  // namespace physics_test

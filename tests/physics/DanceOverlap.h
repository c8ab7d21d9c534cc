#pragma once
// A whole motion played through the motion player on a model built by the loader, measuring
// after every physics step how far the chain points' spheres reach into the colliders they
// collide with, where those colliders stand at that step, and a hash of every bone's pose.
// Shared by the physics tests and bench_physics_model.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Collider.h"
#include "engine/Time.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "model/MMDModel.h"
#include "model/SwayPMXRuntimeGenerate.h"
#include "motion/RendoVMDPlayer.h"
#include "motion/VMDReader.h"
#include "physics/SwayColliderReader.h"
#include "physics/SwayRuntimeController.h"

namespace physics_test {

// How deep a point's centre lies inside a collider, in metres (less than 0 outside: minus the
// distance to the shape), and the collider's radius (its smallest half size for a box).
struct Depth {
    float depth = -1, radius = 0;
    float share() const { return radius > 0 ? depth / radius : 0; }
};

inline Depth DepthIn(engine::Collider* c, const engine::Vector3& p) {
    using engine::Quaternion;
    using engine::Vector3;
    if (auto* s = dynamic_cast<engine::SphereCollider*>(c)) {
        float r = s->worldRadius();
        return {r - (p - s->worldCenter()).magnitude(), r};
    }
    if (auto* k = dynamic_cast<engine::CapsuleCollider*>(c)) {
        Vector3 a, b;
        float r = 0;
        k->WorldSegment(a, b, r);
        Vector3 ab = b - a;
        float len2 = ab.sqrMagnitude();
        float t = len2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        return {r - (p - (a + ab * t)).magnitude(), r};
    }
    if (auto* x = dynamic_cast<engine::BoxCollider*>(c)) {
        Vector3 centre, half;
        Quaternion rot;
        x->WorldBox(centre, half, rot);
        Vector3 local = Quaternion::Inverse(rot) * (p - centre);
        Vector3 out(std::max(std::fabs(local.x) - half.x, 0.0f), std::max(std::fabs(local.y) - half.y, 0.0f),
                    std::max(std::fabs(local.z) - half.z, 0.0f));
        float inside = std::min({half.x - std::fabs(local.x), half.y - std::fabs(local.y), half.z - std::fabs(local.z)});
        return {inside >= 0 ? inside : -out.magnitude(), std::min({half.x, half.y, half.z})};
    }
    return {};
}

// Forearms and hands: thin and the fastest parts of a dance.
inline bool IsForearmOrHand(const std::string& colliderName) {
    for (const char* part : {"ひじ", "肘", "手"})
        if (colliderName.find(part) != std::string::npos) return true;
    return false;
}

// The deepest sphere overlap (collider radius + point radius - distance) met in one collider group.
struct GroupOverlap {
    float deepestMm = 0;
    std::string where;
    int overlapping = 0;  // point-steps whose sphere overlaps a collider of the group by over 0.1 mm
};

struct DanceResult {
    float deepest = 0;  // centre depth as a share of the collider's radius: trunk, head, legs, upper arms
    std::string where;
    float deepestLimb = 0;  // the same for forearms and hands
    std::string whereLimb;
    float deepestOverlapMm = 0;  // sphere overlap over every group
    std::map<int, GroupOverlap> overlapByGroup;  // by the colliders' group (the file's collision group)
    uint64_t poseHash = 1469598103934665603ull;
    std::map<std::string, int> deepPairs;
    int contacts = 0;  // point-steps with a point's sphere touching a collider
    int steps = 0;
};

struct DanceProbe : engine::MonoBehaviour {
    SwayRuntime::Mono::SwayRuntimeController* controller = nullptr;
    std::vector<std::pair<engine::Collider*, int>> colliders;  // with the reader's mask
    std::vector<engine::Transform*> bones;
    DanceResult* r = nullptr;
    bool measuring = false;

    engine::Routine Watch() {
        for (;;) {
            engine::WaitForFixedUpdate step;
            co_await step;
            if (measuring) Measure();
        }
    }

    void Measure() {
        auto& k = *controller->Swaykernel;
        const float scale = controller->scale;
        for (int i = 0; i < k.pointCount(); ++i) {
            const PointRead& p = k.pointReadNativeArray[i];
            if (p.fixedIndex == i) continue;
            engine::Vector3 at = k.pointReadWriteListNativeArray[i].position * scale;
            const float pointRadius = p.radius * scale;
            for (auto& [c, mask] : colliders) {
                if ((p.colliderMask & mask) == 0) continue;
                Depth d = DepthIn(c, at);
                const float overlapMm = (d.depth + pointRadius) * 1000.0f;
                if (overlapMm > 0) ++r->contacts;
                const std::string& name = c->gameObject()->name;
                GroupOverlap& g = r->overlapByGroup[std::countr_zero(static_cast<uint32_t>(mask))];
                if (overlapMm > 0.1f) ++g.overlapping;
                if (overlapMm > g.deepestMm) {
                    g.deepestMm = overlapMm;
                    g.where = "point " + std::to_string(i) + " in " + name + " at step " + std::to_string(r->steps);
                }
                r->deepestOverlapMm = std::max(r->deepestOverlapMm, overlapMm);
                if (d.share() > 0.1f) ++r->deepPairs[name];
                bool limb = IsForearmOrHand(name);
                float& deepest = limb ? r->deepestLimb : r->deepest;
                if (d.share() > deepest) {
                    deepest = d.share();
                    (limb ? r->whereLimb : r->where) =
                        "point " + std::to_string(i) + " in " + name + " at step " + std::to_string(r->steps);
                }
            }
        }
        for (engine::Transform* t : bones) {
            engine::Quaternion q = t->localRotation();
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&q);
            for (size_t b = 0; b < sizeof q; ++b) r->poseHash = (r->poseHash ^ bytes[b]) * 1099511628211ull;
        }
        ++r->steps;
    }
};

// Plays `motion` on the built model under `root` (with its bone-physics controller), stepping
// frames of 1/60 s through `step`: two seconds to settle in the first pose, then the whole motion.
inline constexpr int kDanceStartFrame = 60;

// After the bone physics was registered for the model build: each built model's physics
// controller starts switched off, for DanceOn to switch on.
inline void HoldPhysicsOfBuiltModels() {
    auto generate = ::SwayPMXRuntimeGenerate::SetGenerator(nullptr);
    ::SwayPMXRuntimeGenerate::SetGenerator(
        [generate](const std::vector<engine::Transform*>& bones, Figura::Rendo3D::MMDModel& model) {
            if (generate) generate(bones, model);
            if (auto* c = model.gameObject()->GetComponent<SwayRuntime::Mono::SwayRuntimeController>())
                c->SetEnabled(false);
        });
}

inline DanceResult DanceOn(engine::Transform* root, const std::string& motion, const std::function<void(double)>& step) {
    DanceResult r;
    auto* controller = root->gameObject()->GetComponent<SwayRuntime::Mono::SwayRuntimeController>();
    if (!controller) return r;
    // How many frames the build took depends on real time: the physics held by HoldPhysicsOfBuiltModels
    // starts at a fixed frame, so every run dances from the same state.
    while (engine::Time::frameCount() < kDanceStartFrame) step(1.0 / 60);
    controller->SetEnabled(true);
    auto reader = std::make_shared<RendoVMDReader::VMDReader>(motion);
    auto* dancer = root->gameObject()->AddComponent<RendoVMDPlayer>();
    step(1.0 / 60);
    dancer->Play(reader);
    step(1.0 / 60);
    dancer->Pause();
    for (int f = 0; f < 120; ++f) step(1.0 / 60);  // settle in the first pose

    auto* probe = engine::GameObject::Create("DanceProbe")->AddComponent<DanceProbe>();
    probe->controller = controller;
    probe->r = &r;
    for (auto* c : root->GetComponentsInChildren<SwayRuntime::Mono::SwayColliderReader>(true))
        if (auto* collider = c->gameObject()->GetComponent<engine::Collider>())
            probe->colliders.emplace_back(collider, static_cast<int>(c->colliderMask));
    for (engine::Transform* t : root->GetComponentsInChildren<engine::Transform>(true)) probe->bones.push_back(t);
    probe->StartCoroutine(probe->Watch());
    probe->measuring = true;
    dancer->Play();
    const int limit = reader->FrameCount * 2 + 120;
    for (int f = 0; f < limit && !dancer->IsEnd; ++f) step(1.0 / 60);
    probe->measuring = false;
    engine::Object::DestroyImmediate(probe->gameObject());
    return r;
}

}  // namespace physics_test

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "../model/ModelBuildSupport.h"
#include "ModelFixtures.h"
#include "PmxScene.h"
#include "RegisteredPhysics.h"
#include "engine/Collider.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "model/ModelReader.h"
#include "model/PMXModelLoader.h"
#include "motion/RendoVMDPlayer.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "physics/SwayColliderReader.h"
#include "physics/SwayRuntimeController.h"

using namespace physics_test;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using SwayRuntime::Mono::SwayChainProcessor;
using SwayRuntime::Mono::SwayColliderReader;
using SwayRuntime::Mono::SwayRuntimeController;

namespace {

const char* const kUniform = "models/school-uniform/School Uniform Miku.pmx";

engine::PlayerOptions SixtyHertz() {
    engine::PlayerOptions o;
    o.frameTime = 1.0 / 60.0;
    o.fixedDeltaTime = 1.0f / 60.0f;
    return o;
}

struct Loaded {
    std::unique_ptr<PmxScene> scene;
    SwayRuntimeController* controller = nullptr;
};

Loaded Load(const std::string& path) {
    Loaded l;
    auto raw = Figura::Reader::ModelReader::LoadMmdModel(path, {});
    if (!raw) return l;
    l.scene = std::make_unique<PmxScene>(raw);
    SwayRuntime::Mono::SwayPMXRuntimeGenerate::Generate(l.scene->view);
    l.controller = l.scene->model->GetComponent<SwayRuntimeController>();
    return l;
}

// The leaves of every chain: the virtual end points, the tips of hair and skirt strands.
std::vector<Transform*> Tips(const Loaded& l) {
    std::vector<Transform*> tips;
    for (auto* chain : l.scene->model->GetComponentsInChildren<SwayChainProcessor>(true))
        for (auto& p : chain->allPointList)
            if (p->pointRead.childFirstIndex < 0) tips.push_back(p->transform());
    return tips;
}

std::vector<Vector3> Offsets(const Loaded& l, const std::vector<Transform*>& tips) {
    std::vector<Vector3> out;
    Vector3 root = l.scene->model->transform()->position();
    for (Transform* t : tips) out.push_back(t->position() - root);
    return out;
}

float Farthest(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    float worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, (a[i] - b[i]).magnitude());
    return worst;
}

// How deep a point lies inside a collider, in metres (0 or less outside), and the collider's
// radius (its smallest half size for a box).
struct Depth {
    float depth = -1, radius = 0;
    float share() const { return radius > 0 ? depth / radius : 0; }
};

Depth DepthIn(engine::Collider* c, const Vector3& p) {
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
        float inside = std::min({half.x - std::fabs(local.x), half.y - std::fabs(local.y), half.z - std::fabs(local.z)});
        return {inside, std::min({half.x, half.y, half.z})};
    }
    return {};
}

// Forearms and hands: thin and the fastest parts of a dance.
bool IsForearmOrHand(const std::string& colliderName) {
    for (const char* part : {"ひじ", "肘", "手"})
        if (colliderName.find(part) != std::string::npos) return true;
    return false;
}

struct DanceResult {
    float deepest = 0;  // share of the collider's radius, trunk, head, legs and upper arms
    std::string where;
    float deepestLimb = 0;  // the same for forearms and hands
    std::string whereLimb;
    uint64_t poseHash = 1469598103934665603ull;
    std::map<std::string, int> deepPairs;
    int contacts = 0;  // point-steps with a point's sphere touching a collider
    int steps = 0;
};

// After every physics step: how deep the chain points lie in the colliders they collide with,
// where those colliders stand at that step, and a hash of every bone's pose.
struct DanceProbe : engine::MonoBehaviour {
    SwayRuntimeController* controller = nullptr;
    std::vector<std::pair<engine::Collider*, int>> colliders;
    std::vector<Transform*> bones;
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
        for (int i = 0; i < k.pointCount(); ++i) {
            const PointRead& p = k.pointReadNativeArray[i];
            if (p.fixedIndex == i) continue;
            Vector3 at = k.pointReadWriteListNativeArray[i].position * controller->scale;
            for (auto& [c, mask] : colliders) {
                if ((p.colliderMask & mask) == 0) continue;
                Depth d = DepthIn(c, at);
                if (d.depth > -p.radius * controller->scale) ++r->contacts;
                if (d.share() > 0.1f) ++r->deepPairs[c->gameObject()->name];
                bool limb = IsForearmOrHand(c->gameObject()->name);
                float& deepest = limb ? r->deepestLimb : r->deepest;
                if (d.share() > deepest) {
                    deepest = d.share();
                    (limb ? r->whereLimb : r->where) = "point " + std::to_string(i) + " in " + c->gameObject()->name +
                                                      " at step " + std::to_string(r->steps);
                }
            }
        }
        for (Transform* t : bones) {
            Quaternion q = t->localRotation();
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&q);
            for (size_t b = 0; b < sizeof q; ++b) r->poseHash = (r->poseHash ^ bytes[b]) * 1099511628211ull;
        }
        ++r->steps;
    }
};

// The whole dance through the motion player on the model as the loader builds it.
DanceResult Dance(const std::string& model, const std::string& motion) {
    DanceResult r;
    TestApp app(SixtyHertz());
    Registered registered;
    auto* root = modelbuild_test::Await<Transform*>(app, [model] { return PMXModelLoader::LoadPMXModel(model, nullptr); });
    if (!root) return r;
    auto* controller = root->gameObject()->GetComponent<SwayRuntimeController>();
    if (!controller) return r;
    auto reader = std::make_shared<RendoVMDReader::VMDReader>(motion);
    auto* dancer = root->gameObject()->AddComponent<RendoVMDPlayer>();
    app.Step(1.0 / 60);
    dancer->Play(reader);
    app.Step(1.0 / 60);
    dancer->Pause();
    app.RunFor(2.0);  // settle in the first pose

    auto* probe = engine::GameObject::Create("DanceProbe")->AddComponent<DanceProbe>();
    probe->controller = controller;
    probe->r = &r;
    for (auto* c : root->GetComponentsInChildren<SwayColliderReader>(true))
        if (auto* collider = c->gameObject()->GetComponent<engine::Collider>())
            probe->colliders.emplace_back(collider, static_cast<int>(c->colliderMask));
    for (Transform* t : root->GetComponentsInChildren<Transform>(true)) probe->bones.push_back(t);
    probe->StartCoroutine(probe->Watch());
    probe->measuring = true;
    dancer->Play();
    const int limit = reader->FrameCount * 2 + 120;
    for (int f = 0; f < limit && !dancer->IsEnd; ++f) app.Step(1.0 / 60);
    probe->measuring = false;
    return r;
}

}  // namespace

TEST(RealModelMotion, SidewaysMoveMakesHairAndSkirtLagSwingAndSettle) {
    PARLORA_REQUIRE_FIXTURE(path, kUniform);
    engine::Player player(SixtyHertz());
    Loaded l = Load(path);
    ASSERT_TRUE(l.controller);
    auto tips = Tips(l);
    ASSERT_GT(tips.size(), 10u);
    player.RunFor(3.0);
    const auto rest = Offsets(l, tips);
    float lag = 0, swing = 0;
    for (int f = 0; f < 30; ++f) {
        l.scene->model->transform()->Translate(Vector3(1.0f / 60, 0, 0), engine::Space::World);
        player.Step(1.0 / 60);
        auto now = Offsets(l, tips);
        for (size_t i = 0; i < now.size(); ++i) lag = std::min(lag, now[i].x - rest[i].x);
    }
    for (int f = 0; f < 60; ++f) {
        player.Step(1.0 / 60);
        auto now = Offsets(l, tips);
        for (size_t i = 0; i < now.size(); ++i) swing = std::max(swing, now[i].x - rest[i].x);
    }
    player.RunFor(4.0);
    float back = Farthest(Offsets(l, tips), rest);
    std::printf("tips: lag %.3f m, swing %.3f m, 5.5 s after the stop within %.4f m of rest\n", -lag, swing, back);
    EXPECT_LT(lag, -0.02f);
    EXPECT_GT(swing, 0.005f);
    EXPECT_LT(back, 0.01f);
}

TEST(RealModelMotion, GravityAloneLeavesTheStillModelsStillForAMinute) {
    for (const char* file : {kUniform, "models/miku-v2/miku_v2.pmd"}) {
        PARLORA_REQUIRE_FIXTURE(path, file);
        engine::Player player(SixtyHertz());
        Loaded l = Load(path);
        ASSERT_TRUE(l.controller) << file;
        auto tips = Tips(l);
        player.RunFor(2.0);
        const auto settled = Offsets(l, tips);
        float drift = 0;
        for (int s = 0; s < 58; ++s) {
            player.RunFor(1.0);
            drift = std::max(drift, Farthest(Offsets(l, tips), settled));
        }
        std::printf("%s: drift over a minute %.6f m\n", file, drift);
        EXPECT_LT(drift, 1e-3f) << file;
        for (const Vector3& v : settled) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z)) << file;
    }
}

// wavefile_v2.vmd through the motion player: the hands sweep through the skirt and the hair, the
// chains touch the body, and no point ends a physics step inside a collider it collides with.
TEST(RealModelMotion, DancingKeepsChainPointsOutOfTheBodyAndRepeatsExactly) {
    PARLORA_REQUIRE_FIXTURE(model, kUniform);
    PARLORA_REQUIRE_FIXTURE(motion, "motions/wavefile/wavefile_v2.vmd");
    DanceResult first = Dance(model, motion);
    ASSERT_GT(first.steps, 5000);
    DanceResult second = Dance(model, motion);
    std::printf("deepest penetration over %d steps (%d point-steps touching a collider): trunk, head, legs and upper arms "
                "%.4f of the collider's radius (%s); forearms and hands %.4f (%s)\n",
                first.steps, first.contacts, first.deepest, first.where.c_str(), first.deepestLimb, first.whereLimb.c_str());
    for (auto& [name, n] : first.deepPairs) std::printf("  point-steps deeper than a tenth in %s: %d\n", name.c_str(), n);
    EXPECT_GT(first.contacts, 100);
    EXPECT_LT(first.deepest, 0.1f) << first.where;
    EXPECT_LT(first.deepestLimb, 0.1f) << first.whereLimb;
    EXPECT_EQ(first.steps, second.steps);
    EXPECT_EQ(first.contacts, second.contacts);
    EXPECT_EQ(first.poseHash, second.poseHash);
    EXPECT_EQ(first.deepest, second.deepest);
    EXPECT_EQ(first.deepestLimb, second.deepestLimb);
}

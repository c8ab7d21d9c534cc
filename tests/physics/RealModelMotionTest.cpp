#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "ModelFixtures.h"
#include "PmxScene.h"
#include "engine/Collider.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "model/ModelReader.h"
#include "model/ModelSpace.h"
#include "motion/VMD.h"
#include "physics/SwayColliderReader.h"
#include "physics/SwayRuntimeController.h"

using namespace physics_test;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using SwayRuntime::Mono::SwayChainProcessor;
using SwayRuntime::Mono::SwayColliderReader;
using SwayRuntime::Mono::SwayPMXRuntimeGenerate;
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
    SwayPMXRuntimeGenerate::Generate(l.scene->view);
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

// How deep a point lies inside a collider, as a share of the collider's radius (of its
// smallest half size for a box); 0 or less outside.
float Depth(engine::Collider* c, const Vector3& p) {
    if (auto* s = dynamic_cast<engine::SphereCollider*>(c)) {
        float r = s->worldRadius();
        return r > 0 ? (r - (p - s->worldCenter()).magnitude()) / r : 0;
    }
    if (auto* k = dynamic_cast<engine::CapsuleCollider*>(c)) {
        Vector3 a, b;
        float r = 0;
        k->WorldSegment(a, b, r);
        Vector3 ab = b - a;
        float len2 = ab.sqrMagnitude();
        float t = len2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        return r > 0 ? (r - (p - (a + ab * t)).magnitude()) / r : 0;
    }
    if (auto* x = dynamic_cast<engine::BoxCollider*>(c)) {
        Vector3 centre, half;
        Quaternion rot;
        x->WorldBox(centre, half, rot);
        Vector3 local = Quaternion::Inverse(rot) * (p - centre);
        float inside = std::min({half.x - std::fabs(local.x), half.y - std::fabs(local.y), half.z - std::fabs(local.z)});
        float smallest = std::min({half.x, half.y, half.z});
        return smallest > 0 ? inside / smallest : 0;
    }
    return 0;
}

// Plays the bone rotations of a dance file (and the centre's position) straight onto the bone
// objects of the same names, key to key at the motion's 30 frames a second.
class DancePose {
public:
    DancePose(const std::string& file, const PmxScene& scene) : vmd_(file) {
        for (const auto& key : vmd_.BoneKeyFrames) keys_[key.Name].push_back(&key);
        for (auto& [name, list] : keys_) {
            std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->FrameNumber < b->FrameNumber; });
            lastFrame_ = std::max(lastFrame_, list.back()->FrameNumber);
        }
        for (Transform* t : scene.view.bones)
            if (keys_.count(t->gameObject()->name)) bones_.push_back({t, t->localPosition(), &keys_[t->gameObject()->name]});
    }
    int lastFrame() const { return lastFrame_; }

    void Apply(int frame) {
        for (auto& b : bones_) {
            const auto& list = *b.keys;
            auto next = std::upper_bound(list.begin(), list.end(), frame,
                                         [](int f, const auto* k) { return f < k->FrameNumber; });
            const auto* to = next == list.end() ? list.back() : *next;
            const auto* from = next == list.begin() ? list.front() : *(next - 1);
            float t = 0;
            if (to != from && to->FrameNumber > from->FrameNumber)
                t = to->BoneInterpolation.GetInterpolationValue(
                    RendoVMDReader::VMD::BoneKeyFrame::Interpolation::BezierCurveNames::Rotation, frame,
                    from->FrameNumber, to->FrameNumber);
            auto mirror = [](const Quaternion& q) { return Figura::Util::ModelSpace::MirrorRotation(q.x, q.y, q.z, q.w); };
            b.transform->SetLocalRotation(Quaternion::Slerp(mirror(from->Rotation), mirror(to->Rotation), t));
            if (b.transform->gameObject()->name == "センター") {
                float s = to != from && to->FrameNumber > from->FrameNumber
                              ? float(frame - from->FrameNumber) / float(to->FrameNumber - from->FrameNumber)
                              : 0.0f;
                s = std::clamp(s, 0.0f, 1.0f);
                Vector3 p = from->Position + (to->Position - from->Position) * s;
                b.transform->SetLocalPosition(b.rest + Figura::Util::ModelSpace::MirrorPosition(p.x, p.y, p.z) * 0.08f);
            }
        }
    }

private:
    struct Bone {
        Transform* transform;
        Vector3 rest;
        std::vector<const RendoVMDReader::VMD::BoneKeyFrame*>* keys;
    };
    RendoVMDReader::VMD vmd_;
    std::map<std::string, std::vector<const RendoVMDReader::VMD::BoneKeyFrame*>> keys_;
    std::vector<Bone> bones_;
    int lastFrame_ = 0;
};

// Forearms and hands: thin and the fastest parts of a dance.
bool IsForearmOrHand(const std::string& colliderName) {
    for (const char* part : {"ひじ", "肘", "手"})
        if (colliderName.find(part) != std::string::npos) return true;
    return false;
}

struct DanceResult {
    float deepest = 0;  // share of the collider's radius, body colliders
    std::string where;
    float deepestLimb = 0;  // the same for forearms and hands
    std::string whereLimb;
    uint64_t poseHash = 1469598103934665603ull;
    std::map<std::string, int> deepPairs;
    int steps = 0;
};

DanceResult Dance(const std::string& model, const std::string& motion) {
    engine::Player player(SixtyHertz());
    Loaded l = Load(model);
    DanceResult r;
    if (!l.controller) return r;
    DancePose pose(motion, *l.scene);
    std::vector<std::pair<engine::Collider*, int>> colliders;
    for (auto* reader : l.scene->model->GetComponentsInChildren<SwayColliderReader>(true))
        if (auto* c = reader->gameObject()->GetComponent<engine::Collider>())
            colliders.emplace_back(c, static_cast<int>(reader->colliderMask));
    std::vector<Transform*> bones = l.scene->view.bones;
    pose.Apply(0);
    player.RunFor(2.0);  // settle in the first pose
    const int steps = pose.lastFrame() * 2;
    for (int s = 0; s < steps; ++s) {
        pose.Apply(s / 2);
        player.Step(1.0 / 60);
        auto& k = *l.controller->Swaykernel;
        for (int i = 0; i < k.pointCount(); ++i) {
            const PointRead& p = k.pointReadNativeArray[i];
            if (p.fixedIndex == i) continue;
            Vector3 at = k.pointReadWriteListNativeArray[i].position * l.controller->scale;
            for (auto& [c, mask] : colliders) {
                if ((p.colliderMask & mask) == 0) continue;
                float d = Depth(c, at);
                if (d > 0.1f) ++r.deepPairs[c->gameObject()->name];
                bool limb = IsForearmOrHand(c->gameObject()->name);
                float& deepest = limb ? r.deepestLimb : r.deepest;
                if (d > deepest) {
                    deepest = d;
                    (limb ? r.whereLimb : r.where) =
                        "point " + std::to_string(i) + " in " + c->gameObject()->name + " at step " + std::to_string(s);
                }
            }
        }
        for (Transform* t : bones) {
            Quaternion q = t->localRotation();
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&q);
            for (size_t b = 0; b < sizeof q; ++b) r.poseHash = (r.poseHash ^ bytes[b]) * 1099511628211ull;
        }
    }
    r.steps = steps;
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

TEST(RealModelMotion, DancingKeepsChainPointsOutOfTheBodyAndRepeatsExactly) {
    PARLORA_REQUIRE_FIXTURE(model, kUniform);
    PARLORA_REQUIRE_FIXTURE(motion, "motions/wavefile/wavefile_v2.vmd");
    DanceResult first = Dance(model, motion);
    ASSERT_GT(first.steps, 1000);
    DanceResult second = Dance(model, motion);
    std::printf("deepest penetration over %d steps: body %.4f of the collider's radius (%s); forearms and hands %.4f (%s)\n",
                first.steps, first.deepest, first.where.c_str(), first.deepestLimb, first.whereLimb.c_str());
    for (auto& [name, n] : first.deepPairs) std::printf("  point-steps deeper than a tenth in %s: %d\n", name.c_str(), n);
    EXPECT_LT(first.deepest, 0.1f) << first.where;
    EXPECT_EQ(first.deepestLimb, second.deepestLimb);
    EXPECT_EQ(first.poseHash, second.poseHash);
    EXPECT_EQ(first.deepest, second.deepest);
}

/*
 * Runs the physics on real models and measures how the chains move. The first two tests build a
 * PmxScene through Load, pick the chain tips once and compare their offsets from the model root
 * over time. The last one goes through the full model loader and plays a whole dance twice,
 * checking how deep points sink into colliders and that both runs give the same result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "../model/ModelBuildSupport.h"
#include "DanceOverlap.h"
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

// Frames and fixed steps get the same length, so the tests can count time in frames of 1/60 s.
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

// The controller stays null if the file fails to load or the generator makes none, so the tests'
// one check on it covers both cases.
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
    // Generate must have run before this, since it is what creates the chains. A negative first
    // child index marks a point with nothing below it.
    for (auto* chain : l.scene->model->GetComponentsInChildren<SwayChainProcessor>(true))
        for (auto& p : chain->allPointList)
            if (p->pointRead.childFirstIndex < 0) tips.push_back(p->transform());
    return tips;
}

// Measured from the model root, so moving the whole model cancels out and what remains is the
// motion of the chains. The order follows tips, which lets two results be compared index by index.
std::vector<Vector3> Offsets(const Loaded& l, const std::vector<Transform*>& tips) {
    std::vector<Vector3> out;
    Vector3 root = l.scene->model->transform()->position();
    for (Transform* t : tips) out.push_back(t->position() - root);
    return out;
}

// The largest distance between entries of equal index. b must be at least as long as a; empty
// input gives 0.
float Farthest(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    float worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, (a[i] - b[i]).magnitude());
    return worst;
}

// The whole dance through the motion player on the model as the loader builds it.
DanceResult Dance(const std::string& model, const std::string& motion) {
    // Each call makes its own app and loads the model anew, so a second dance does not start from
    // the pose the first one left.
    TestApp app(SixtyHertz());
    Registered registered;
    HoldPhysicsOfBuiltModels();
    auto* root = modelbuild_test::Await<Transform*>(app, [model] { return PMXModelLoader::LoadPMXModel(model, nullptr); });
    if (!root) return {};
    // The dance is driven from outside: DanceOn gets this callback to advance the app by the time
    // it asks for.
    return DanceOn(root, motion, [&](double dt) { app.Step(dt); });
}

}  // namespace

TEST(RealModelMotion, SidewaysMoveMakesHairAndSkirtLagSwingAndSettle) {
    PARLORA_REQUIRE_FIXTURE(path, kUniform);
    engine::Player player(SixtyHertz());
    Loaded l = Load(path);
    ASSERT_TRUE(l.controller);
    auto tips = Tips(l);
    ASSERT_GT(tips.size(), 10u);
    // Lets the chains sag to their rest shape first, as all later offsets are compared with it.
    player.RunFor(3.0);
    const auto rest = Offsets(l, tips);
    float lag = 0, swing = 0;
    // Thirty frames of 1/60 m each move the model half a metre along x in half a second. A tip
    // that trails has a smaller x offset than at rest, so lag is the most negative difference and
    // is printed with its sign turned.
    for (int f = 0; f < 30; ++f) {
        l.scene->model->transform()->Translate(Vector3(1.0f / 60, 0, 0), engine::Space::World);
        player.Step(1.0 / 60);
        auto now = Offsets(l, tips);
        for (size_t i = 0; i < now.size(); ++i) lag = std::min(lag, now[i].x - rest[i].x);
    }
    // The model now stands still, so a positive difference means that a tip has swung past its
    // rest place in the direction of the move.
    for (int f = 0; f < 60; ++f) {
        player.Step(1.0 / 60);
        auto now = Offsets(l, tips);
        for (size_t i = 0; i < now.size(); ++i) swing = std::max(swing, now[i].x - rest[i].x);
    }
    player.RunFor(4.0);
    float back = Farthest(Offsets(l, tips), rest);
    std::printf("tips: lag %.3f m, swing %.3f m, 5.5 s after the stop within %.4f m of rest\n", -lag, swing, back);
    // At least one tip must trail by 2 cm and one overshoot by 5 mm, and then all must be back
    // within 1 cm.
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
        // Two seconds of settling and 58 samples a second apart make the minute. Each sample is
        // compared with the settled pose and not with the one before, so a slow creep adds up and
        // shows.
        for (int s = 0; s < 58; ++s) {
            player.RunFor(1.0);
            drift = std::max(drift, Farthest(Offsets(l, tips), settled));
        }
        std::printf("%s: drift over a minute %.6f m\n", file, drift);
        EXPECT_LT(drift, 1e-3f) << file;
        // A NaN distance would not raise the maximum in Farthest, so the settled offsets are
        // checked for being finite on their own.
        for (const Vector3& v : settled) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z)) << file;
    }
}

// wavefile_v2.vmd through the motion player: the hands sweep through the skirt and the hair, the
// chains touch the body, and no point ends a physics step inside a collider it collides with,
// nor its sphere deeper than a few millimetres.
TEST(RealModelMotion, DancingKeepsChainPointsOutOfTheBodyAndRepeatsExactly) {
    PARLORA_REQUIRE_FIXTURE(model, kUniform);
    PARLORA_REQUIRE_FIXTURE(motion, "motions/wavefile/wavefile_v2.vmd");
    DanceResult first = Dance(model, motion);
    // At 60 steps a second this is more than 83 seconds of dancing; a motion that stops early ends
    // the test before the second run.
    ASSERT_GT(first.steps, 5000);
    DanceResult second = Dance(model, motion);
    std::printf("deepest penetration over %d steps (%d point-steps touching a collider): trunk, head, legs and upper arms "
                "%.4f of the collider's radius (%s); forearms and hands %.4f (%s)\n",
                first.steps, first.contacts, first.deepest, first.where.c_str(), first.deepestLimb, first.whereLimb.c_str());
    for (auto& [name, n] : first.deepPairs) std::printf("  point-steps deeper than a tenth in %s: %d\n", name.c_str(), n);
    for (auto& [group, g] : first.overlapByGroup)
        std::printf("  collider group %d: deepest sphere overlap %.2f mm (%s), %d point-steps over 0.1 mm\n", group,
                    g.deepestMm, g.where.c_str(), g.overlapping);
    // Shows that the chains really touch the body; without contacts the depth limits below would
    // pass on their own.
    EXPECT_GT(first.contacts, 100);
    // Depth is a share of the collider's radius: for a radius of 5 cm the limit of 0.1 is 5 mm.
    EXPECT_LT(first.deepest, 0.1f) << first.where;
    EXPECT_LT(first.deepestLimb, 0.1f) << first.whereLimb;
    // Points collide with their own radius: a sphere may be squeezed between two colliders, no more.
    for (auto& [group, g] : first.overlapByGroup) EXPECT_LT(g.deepestMm, 5.0f) << "group " << group << " " << g.where;
    // Compared without tolerance, floats included: the same input must give exactly the same
    // motion.
    EXPECT_EQ(first.steps, second.steps);
    EXPECT_EQ(first.contacts, second.contacts);
    EXPECT_EQ(first.poseHash, second.poseHash);
    EXPECT_EQ(first.deepest, second.deepest);
    EXPECT_EQ(first.deepestLimb, second.deepestLimb);
    EXPECT_EQ(first.deepestOverlapMm, second.deepestOverlapMm);
}

/*
 * Runs the controller inside a stepped player on a model with hair and skirt chains, and checks
 * the motion: tips lag, swing, settle and then stay put. It also checks how the controller manages
 * itself: its kernels, its step time, its restart after a setting change and its removal when
 * nested under another. Model builds the chains before it adds the controller, and nothing runs
 * until the test steps the player. Tips are compared as offsets from the root, which leaves the
 * movement of the chains. The last test covers the wind zone without a controller.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "physics/SwayChainProcessor.h"
#include "physics/SwayPhysicsSettingSwitcher.h"
#include "physics/SwayRuntimeController.h"
#include "physics/SwayWindZone.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using SwayRuntime::SwayAssets;
using SwayRuntime::SwayPhysicsSetting;
using SwayRuntime::Mono::SwayChainProcessor;
using SwayRuntime::Mono::SwayPhysicsSettingSwitcher;
using SwayRuntime::Mono::SwayRuntimeController;
using SwayRuntime::Mono::SwayRuntimePoint;

namespace {

// Frames and fixed steps have the same length, so the two keep pace.
engine::PlayerOptions SixtyHertz() {
    engine::PlayerOptions o;
    o.frameTime = 1.0 / 60.0;
    o.fixedDeltaTime = 1.0f / 60.0f;
    return o;
}

// A model with two hair strands on its head and a ring skirt on its hips, set from the
// shipped Low linker, and a controller on its root.
struct Model {
    GameObject* root = nullptr;
    SwayRuntimeController* controller = nullptr;
    std::vector<Transform*> tips;   // last bone of each strand or column
    std::vector<Transform*> bones;  // every simulated bone

    explicit Model(Vector3 at = {}) {
        auto linker = SwayAssets::LoadLinker("Setting/MMD/Low/Low");
        engine::BuildScope scope;
        root = GameObject::Create("Model");
        root->transform()->SetPosition(at);
        auto* head = GameObject::Create("Head", root->transform());
        head->transform()->SetLocalPosition({0, 1.5f, 0});
        auto* hips = GameObject::Create("Hips", root->transform());
        hips->transform()->SetLocalPosition({0, 1.0f, 0});
        auto* hair = SwayChainProcessor::CreateSwayChainProcessor(head->transform(), "Head", linker->GetSetting("Head"));
        for (float x : {-0.06f, 0.06f}) Column(hair, "Hair", {x, 0, -0.08f}, {0, -0.09f, -0.01f}, 4);
        auto* skirt = SwayChainProcessor::CreateSwayChainProcessor(hips->transform(), "Hips", linker->GetSetting("Hips"));
        for (int c = 0; c < 8; ++c) {
            // Columns stand 45 degrees apart and flare outwards: for column 2 out is about (1, 0,
            // 0), so it starts at (0.12, 0, 0) and steps by (0.03, -0.1, 0).
            float a = 2 * engine::Mathf::PI * c / 8;
            Vector3 out(std::sin(a), 0, std::cos(a));
            Column(skirt, "Skirt", out * 0.12f, out * 0.03f + Vector3(0, -0.1f, 0), 3);
        }
        controller = root->AddComponent<SwayRuntimeController>();
        controller->colliderCollisionType = ColliderCollisionType::Point;
    }

    void Column(SwayChainProcessor* chain, const std::string& name, Vector3 start, Vector3 step, int n) {
        SwayRuntimePoint* up = chain;
        Transform* parent = chain->transform();
        for (int i = 0; i < n; ++i) {
            // tips grows only when a column is done, so its size numbers the columns: Hair0,
            // Hair1, then Skirt2 to Skirt9.
            auto* go = GameObject::Create(name + std::to_string(tips.size()) + "_" + std::to_string(i), parent);
            go->transform()->SetLocalPosition(i == 0 ? start : step);
            auto* p = SwayRuntimePoint::CreateRuntimePoint(go->transform(), i, chain->keyWord, true);
            p->pointRead.radius = 0.02f;
            p->pointRead.colliderMask = 0xFFFF;
            up->AddChild(p);
            up = p;
            parent = go->transform();
            // The first bone is the fixed one and is left out; 2 * 3 hair bones and 8 * 2 skirt
            // bones make 22.
            if (i > 0) bones.push_back(parent);
        }
        tips.push_back(parent);
    }

    std::vector<Vector3> TipOffsets() const {
        std::vector<Vector3> out;
        for (Transform* t : tips) out.push_back(t->position() - root->transform()->position());
        return out;
    }
};

// Pairs by index, so b must be at least as long as a. A NaN distance is passed over, because
// std::max keeps its first argument when the comparison is false.
float Farthest(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    float worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, (a[i] - b[i]).magnitude());
    return worst;
}

class Controller : public ::testing::Test {
protected:
    engine::Player player{SixtyHertz()};
};

}  // namespace

TEST_F(Controller, SidewaysMoveMakesTipsLagSwingAndSettle) {
    Model m;
    player.RunFor(3.0);
    ASSERT_GT(m.controller->stepsRun(), 100);
    const auto rest = m.TipOffsets();

    // 0.5 s at 1 m/s along +X, then stop.
    float minLag = 0, maxSwing = 0;
    // Thirty frames of 1/60 each move the root by 0.5. The offsets are relative to the root, so a
    // tip trailing the move along +X shows as a negative difference.
    for (int f = 0; f < 30; ++f) {
        m.root->transform()->Translate(Vector3(1.0f / 60, 0, 0), engine::Space::World);
        player.Step(1.0 / 60);
        auto now = m.TipOffsets();
        for (size_t i = 0; i < now.size(); ++i) minLag = std::min(minLag, now[i].x - rest[i].x);
    }
    EXPECT_LT(minLag, -0.01f) << "tips trail the move";
    for (int f = 0; f < 60; ++f) {
        player.Step(1.0 / 60);
        auto now = m.TipOffsets();
        for (size_t i = 0; i < now.size(); ++i) maxSwing = std::max(maxSwing, now[i].x - rest[i].x);
    }
    EXPECT_GT(maxSwing, 0.005f) << "tips swing past the rest pose after the stop";
    player.RunFor(4.0);
    EXPECT_LT(Farthest(m.TipOffsets(), rest), 0.01f) << "back at rest within a few seconds";
}

TEST_F(Controller, GravityAloneLeavesAStillModelStillForAMinute) {
    Model m;
    player.RunFor(2.0);
    const auto settled = m.TipOffsets();
    float drift = 0;
    for (int s = 0; s < 58; ++s) {
        player.RunFor(1.0);
        auto now = m.TipOffsets();
        // Must come before Farthest, which would skip a NaN and report no drift for it.
        for (const Vector3& v : now) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        // Measured against the first settled pose, not the second before, so a slow creep adds up
        // over the 58 seconds.
        drift = std::max(drift, Farthest(now, settled));
    }
    EXPECT_LT(drift, 1e-3f);
    // Hanging, not flung away: the tips stay within their chains' reach.
    for (size_t i = 0; i < settled.size(); ++i) EXPECT_LT(settled[i].magnitude(), 1.6f);
}

TEST_F(Controller, DestroyingTheControllerRestoresTheBonesAndReleasesItsKernel) {
    // The count is shared by all controllers, so the checks are made relative to its value at the
    // start.
    const int before = SwayRuntimeController::LiveKernels();
    {
        Model m;
        std::vector<Quaternion> rest;
        for (Transform* b : m.bones) rest.push_back(b->localRotation());
        player.RunFor(0.5);
        EXPECT_EQ(SwayRuntimeController::LiveKernels(), before + 1);
        m.root->transform()->Translate(Vector3(0.5f, 0, 0));
        player.RunFor(0.2);
        int moved = 0;
        for (size_t i = 0; i < rest.size(); ++i) moved += !(m.bones[i]->localRotation() == rest[i]);
        EXPECT_GT(moved, 0);

        // Destroy does its work during the next Step, which is why a frame is run before the
        // checks.
        engine::Object::Destroy(m.controller);
        player.Step(1.0 / 60);
        EXPECT_EQ(SwayRuntimeController::LiveKernels(), before);
        for (size_t i = 0; i < rest.size(); ++i) EXPECT_TRUE(m.bones[i]->localRotation() == rest[i]) << i;
    }
    // The first model's objects are still in the scene, since Model has no destructor, but its
    // controller is gone; only the second one holds a kernel.
    Model second;
    player.RunFor(0.3);
    EXPECT_EQ(SwayRuntimeController::LiveKernels(), before + 1);
    engine::Object::Destroy(second.root);  // the whole model: controller, chains and bones at once
    player.Step(1.0 / 60);
    EXPECT_EQ(SwayRuntimeController::LiveKernels(), before);
}

// Stepped once per frame after animation, so the frames count the runs exactly.
TEST_F(Controller, StepTimeIsSmoothedCappedAndTheFirstRunOnlyRestores) {
    struct Case {
        float timeScale, bufferTime;
        float firstStep, laterStep, dampAfterOne, dampAfterTwo;
    };
    // With a buffer time of 1 the damp value grows by the scaled frame time: 1/60 then 2/60 at
    // scale 1, 0.05 then 0.1 at scale 3. With a buffer time of 0 it is near 1 after a single run.
    // At scale 3 the step time starts at 3/60 = 0.05 and has come down to the cap of 0.02 a second
    // later.
    const Case cases[] = {
        {1, 1, 1.0f / 60, 1.0f / 60, 1.0f / 60, 2.0f / 60},
        {3, 1, 3.0f / 60, 0.02f, 0.05f, 0.1f},
        {1, 0, 1.0f / 60, 1.0f / 60, 0.98f, 1.0f},
    };
    for (const Case& c : cases) {
        Model m;
        m.controller->timeScale = c.timeScale;
        m.controller->bufferTime = c.bufferTime;
        // The three values must be set before the first Step, which already starts the controller.
        m.controller->updateMode = UpdateMode::LateFrame;
        player.Step(1.0 / 60);  // start and the restoring first run
        EXPECT_EQ(m.controller->stepsRun(), 0);
        EXPECT_EQ(m.controller->deltaTime, 0);
        player.Step(1.0 / 60);
        EXPECT_NEAR(m.controller->deltaTime, c.firstStep, 1e-6f) << c.timeScale;
        EXPECT_NEAR(m.controller->startVelocityDamp, c.dampAfterOne, 1e-3f) << c.bufferTime;
        player.Step(1.0 / 60);
        EXPECT_NEAR(m.controller->startVelocityDamp, c.dampAfterTwo, 1e-3f) << c.bufferTime;
        player.RunFor(1.0);
        EXPECT_NEAR(m.controller->deltaTime, c.laterStep, 1e-4f) << c.timeScale;
        engine::Object::DestroyImmediate(m.root);
    }
}

TEST_F(Controller, AnInnerControllerRemovesItselfAndLookupsByKey) {
    engine::LogCapture log;
    Model m;
    GameObject* head = m.root->transform()->Find("Head")->gameObject();
    // A Ref turns false once its component is destroyed, which a raw pointer could not show after
    // the controller has removed itself.
    engine::Ref<SwayRuntimeController> inner(head->AddComponent<SwayRuntimeController>());
    player.RunFor(0.2);
    EXPECT_FALSE(inner);
    EXPECT_EQ(log.Count("Head find the parent has  Sway Runtime Controller inModelcheck it "), 1);
    EXPECT_GT(m.controller->stepsRun(), 0);

    std::vector<SwayRuntime::SwayRuntimeConstraint> found;
    EXPECT_TRUE(m.controller->GetConstraintByKey("Head", ConstraintType::Structural_Vertical, found));
    EXPECT_EQ(found.size(), 8u);  // two strands of four plus their virtual ends
    // Keys must match in case, and a failed lookup also empties the list that the call before had
    // filled.
    EXPECT_FALSE(m.controller->GetConstraintByKey("head", ConstraintType::Structural_Vertical, found));
    EXPECT_TRUE(found.empty());
    // Virtual ends count: five points in each of the two hair strands and four in each of the
    // eight skirt columns make 42.
    EXPECT_EQ(m.controller->GetPointCount(), 2 * 5 + 8 * 4);
}

TEST_F(Controller, SwitcherCyclesTheLinkersAndRestartsThePhysics) {
    Model m;
    auto* sw = m.root->AddComponent<SwayPhysicsSettingSwitcher>();
    for (const char* p : {"Setting/MMD/Low/Low", "Setting/MMD/Medium/Medium", "Setting/MMD/High/High"})
        sw->targetLinkers.push_back(SwayAssets::LoadLinker(p));
    player.RunFor(0.5);
    ASSERT_EQ(sw->runtimeController.get(), m.controller);
    const int kernels = SwayRuntimeController::LiveKernels();
    // There are three linkers and four switches, so the last one wraps round to Low. The
    // switcher's index names the linker that comes next, hence 1 after the loop.
    const char* names[] = {"Low", "Medium", "High", "Low"};
    for (const char* name : names) {
        sw->Switch();
        EXPECT_EQ(sw->currentLinker->name, name);
        EXPECT_EQ(m.controller->allChain[0]->GetSwaySetting(), sw->currentLinker->GetSetting("Head"));
        EXPECT_TRUE(m.controller->isResetPoint);
        player.RunFor(0.3);
        // A restart has to release the old kernel as well as make a new one; otherwise the count
        // would climb with each switch.
        EXPECT_EQ(SwayRuntimeController::LiveKernels(), kernels);
    }
    EXPECT_EQ(sw->index, 1);
    // One NaN or infinite part makes the sum non-finite, so a single test covers all three.
    for (const Vector3& v : m.TipOffsets()) EXPECT_TRUE(std::isfinite(v.x + v.y + v.z));
}

TEST(WindZone, HorizontalPulsingAndSlowlyTurning) {
    engine::Player player;
    Vector3 last;
    for (int i = 0; i < 200; ++i) {
        Vector3 w = SwayRuntime::SwayWindZone::getaddForceForce(Vector3(i * 0.1f, 0, 0));
        EXPECT_EQ(w.y, 0);
        EXPECT_LE(w.magnitude(), 0.5f + 1e-6f);
        Vector3 dir = SwayRuntime::SwayWindZone::windZone->randomVec;
        if (i > 0 && last.magnitude() > 0.5f) EXPECT_LT(Vector3::Angle(last, dir), 1.0f);
        last = dir;
    }
    // At |position| + time = pi/2 the strength is 0.5; at 3 pi/2 it is 0.
    float t = SwayRuntime::SwayWindZone::windZone->time;
    EXPECT_NEAR(SwayRuntime::SwayWindZone::getaddForceForce(Vector3(engine::Mathf::PI / 2 - t, 0, 0)).magnitude(),
                0.5f, 1e-4f);
    EXPECT_NEAR(SwayRuntime::SwayWindZone::getaddForceForce(Vector3(3 * engine::Mathf::PI / 2 - t, 0, 0)).magnitude(),
                0.0f, 1e-4f);
}

/*
 * Steps a spring-bone physics kernel over small chains of bones and checks where the points and
 * bones end up, how steps overlap with pending jobs, and how the input arrays are laid out. A
 * chain is made from options, added to a Sim, built once and then stepped; the Sim gives the point
 * positions and exposes its kernel for closer checks. One test feeds the kernel directly to see
 * how two chains are merged. The kernel accepts a step only after it has data, and refuses one
 * while the previous write-back is still pending.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsScene.h"
#include "engine/Jobs.h"

using namespace physics_test;
using SwayRuntime::SwayPhysicsKernel;

namespace {

class Kernel : public ::testing::Test {
protected:
    // gtest makes a new fixture for each test, so this is constructed before the test body and
    // destroyed after the body's own Sim and chains.
    engine::Player player;
};

// Holds scheduled jobs back for as long as it is in scope. The destructor lifts the hold even when
// a failed ASSERT leaves the test early, so later tests don't start with their jobs held.
struct HoldGuard {
    HoldGuard() { engine::jobs::SetHoldScheduledJobs(true); }
    ~HoldGuard() { engine::jobs::SetHoldScheduledJobs(false); }
};

}  // namespace

TEST_F(Kernel, ChainUnderGravitySettlesIntoTheHangingPose) {
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "on workers" : "in place");
        ChainOptions o;
        Chain chain = MakeChain(o, async ? "W" : "P");
        Sim sim;
        sim.async = async;
        sim.Add(chain);
        sim.Build();
        for (int step = 0; step < 600; ++step) ASSERT_TRUE(sim.Step());
        for (int i = 0; i < sim.count(); ++i) {
            EXPECT_NEAR(sim.pos(i).x, 0.0f, 2e-3f) << i;
            // The tolerance grows with depth: point 4 may be off by 2.5% of four spacings. The
            // added 1e-6 gives the root, where the relative part is zero, a little room.
            EXPECT_NEAR(sim.pos(i).y, -o.spacing * i, 0.025f * o.spacing * i + 1e-6f) << i;  // gravity stretches a little
            EXPECT_NEAR(sim.pos(i).z, 0.0f, 1e-5f) << i;
        }
        // The bones follow: each one now points its child straight down, so the bone positions
        // (which only the rotations move) match the simulated points.
        for (int i = 0; i + 1 < sim.count(); ++i) {
            // A bone's local x axis points at its child, so in the hanging pose it turns to (0,
            // -1, 0). The last bone has no child to aim at, hence the i + 1 bound.
            Vector3 along = chain.bones[i]->rotation() * Vector3(1, 0, 0);
            EXPECT_NEAR(along.y, -1.0f, 1e-3f) << i;
            EXPECT_LT((chain.bones[i + 1]->position() - sim.pos(i + 1)).magnitude(), 0.025f * o.spacing * (i + 1)) << i;
        }
    }
}

TEST_F(Kernel, StiffnessAndDampingChangeHowFastTheChainMoves) {
    // Damping: the strongly damped chain falls more slowly and does not swing past the
    // vertical; the loose one overshoots.
    struct Motion {
        float earlyDrop, minX;
    };
    // A larger damping value keeps more of the motion: 0.99 is the loose chain and 0.7 the
    // strongly damped one, which is why the name is chosen at 0.95.
    auto motion = [](float damping) {
        ChainOptions o;
        o.damping = damping;
        Chain c = MakeChain(o, damping > 0.95f ? "Loose" : "Damped");
        Sim sim;
        sim.Add(c);
        sim.Build();
        // minX starts far above any position the chain reaches, so the first sample replaces it.
        Motion m{0, 1e9f};
        for (int s = 0; s < 240; ++s) {
            sim.Step();
            // Taken after the tenth step, while the chain is still falling, because later on both
            // chains hang and the drop no longer tells them apart.
            if (s == 9) m.earlyDrop = -sim.pos(sim.count() - 1).y;
            m.minX = std::min(m.minX, sim.pos(sim.count() - 1).x);
        }
        return m;
    };
    Motion damped = motion(0.7f), loose = motion(0.99f);
    EXPECT_LT(damped.earlyDrop, 0.7f * loose.earlyDrop);
    EXPECT_LT(loose.minX, -0.1f);
    EXPECT_GT(damped.minX, -0.02f);

    // World stiffness pulls toward the rest pose: the stiff chain falls more slowly.
    auto dropAfter = [](float stiffness, int steps) {
        ChainOptions o;
        o.stiffnessWorld = stiffness;
        Chain c = MakeChain(o, stiffness > 0 ? "Stiff" : "Soft");
        Sim sim;
        sim.Add(c);
        sim.Build();
        for (int s = 0; s < steps; ++s) sim.Step();
        return -sim.pos(sim.count() - 1).y;
    };
    float soft = dropAfter(0, 20), stiff = dropAfter(1.0f, 20);
    // Shows that the soft chain has really moved; without this bound the ratio below would compare
    // two drops near zero.
    EXPECT_GT(soft, 0.05f);
    EXPECT_LT(stiff, 0.7f * soft);
}

TEST_F(Kernel, DistanceConstraintsHoldWithinShrinkAndStretch) {
    ChainOptions o;
    o.points = 8;
    o.shrink = 0.9f;
    o.stretch = 1.1f;
    o.damping = 0.98f;
    Chain c = MakeChain(o);
    for (auto type : {ColliderCollisionType::Both, ColliderCollisionType::Null}) {
        Sim sim;
        sim.type = type;  // per-constraint solver, then the per-point solver
        sim.Add(c);
        sim.Build();
        float worst = 0;
        for (int s = 0; s < 300; ++s) {
            sim.Step();
            for (int i = 1; i < sim.count(); ++i) {
                // The length is a ratio to the rest spacing, and worst is the largest excess over
                // either limit. A ratio of 1.13 gives 0.03 and one of 0.88 gives 0.02; inside 0.9
                // to 1.1 both differences are negative and worst stays as it was.
                float len = (sim.pos(i) - sim.pos(i - 1)).magnitude() / o.spacing;
                worst = std::max(worst, std::max(len - o.stretch, o.shrink - len));
            }
        }
        // Gravity pulls each sub-step, the solver corrects once per sub-step: close to the limits.
        EXPECT_LT(worst, type == ColliderCollisionType::Both ? 0.05f : 0.15f) << "type " << static_cast<int>(type);
    }
    // Without strengths nothing holds the chain together.
    o.structural = 0;
    Chain loose = MakeChain(o, "Unheld");
    Sim sim;
    sim.Add(loose);
    sim.Build();
    for (int s = 0; s < 120; ++s) sim.Step();
    // The root stays behind while its neighbour falls away, so the first gap shows the lack of a
    // constraint.
    EXPECT_GT((sim.pos(1) - sim.pos(0)).magnitude(), 2 * o.spacing);
}

TEST_F(Kernel, SameSceneTwiceGivesTheSameBits) {
    ChainOptions o;
    o.points = 6;
    for (bool async : {false, true}) {
        // Results are copied out here because the Sim and its kernel arrays are gone at the end of
        // each run.
        std::vector<std::vector<PointReadWrite>> runs;
        std::vector<std::vector<Quaternion>> rotations;
        for (int run = 0; run < 2; ++run) {
            Chain c = MakeChain(o, async ? "A" : "S");
            Chain d = MakeChain(o, async ? "B" : "T");
            Sim sim;
            sim.async = async;
            sim.Add(c);
            sim.Add(d);
            sim.Build();
            // The vector depends only on s, its x cycling through 0 to 0.006, so both runs get the
            // same input at each step.
            for (int s = 0; s < 90; ++s) sim.Step({}, Vector3(0.001f * (s % 7), 0, 0.002f));
            runs.emplace_back(sim.kernel.pointReadWriteListNativeArray.begin(),
                              sim.kernel.pointReadWriteListNativeArray.end());
            std::vector<Quaternion> r;
            for (Transform* t : c.bones) r.push_back(t->rotation());
            rotations.push_back(r);
        }
        // The length is in bytes. This covers the points of both chains, while the rotations below
        // are those of the first chain only.
        EXPECT_TRUE(SameBits(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(PointReadWrite))) << async;
        EXPECT_TRUE(SameBits(rotations[0].data(), rotations[1].data(), rotations[0].size() * sizeof(Quaternion)));
    }
}

TEST_F(Kernel, StepWhileWriteBackPendingIsSkippedAndChangesNothing) {
    Chain c = MakeChain(ChainOptions{});
    Sim sim;
    sim.Add(c);
    sim.Build();
    ASSERT_TRUE(sim.Step());
    {
        HoldGuard hold;
        int iterations = 4;
        ASSERT_TRUE(sim.kernel.Schedule(1 / 60.0f, 1, iterations, {}, ColliderCollisionType::Both, false, false,
                                        false, 1));
        EXPECT_FALSE(sim.kernel.Hjob.IsCompleted());
        // A copy, since the kernel's own array is what the refused call must leave untouched.
        std::vector<PointReadWrite> before(sim.kernel.pointReadWriteListNativeArray.begin(),
                                           sim.kernel.pointReadWriteListNativeArray.end());
        // Differs from the accepted call only in its vector, which is large so that a step let
        // through by mistake would show in the points.
        EXPECT_FALSE(sim.kernel.Schedule(1 / 60.0f, 1, iterations, Vector3(5, 5, 5), ColliderCollisionType::Both,
                                         false, false, false, 1));
        EXPECT_TRUE(SameBits(before.data(), sim.kernel.pointReadWriteListNativeArray.GetUnsafePtr(),
                             before.size() * sizeof(PointReadWrite)));
        // A restore waits for the pending write-back, then is itself pending.
        sim.kernel.restorePoint(1);
        EXPECT_FALSE(sim.kernel.Hjob.IsCompleted());
        EXPECT_FALSE(sim.Step());
    }
    // The guard is out of scope by now, so the held jobs can run and Complete can finish the
    // restore; the next step is then accepted.
    sim.kernel.Hjob.Complete();
    EXPECT_TRUE(sim.Step());
}

TEST_F(Kernel, AppendedChainsAreShiftedAndConstraintsListedUnderBothPoints) {
    ChainOptions o;
    o.points = 3;
    Chain a = MakeChain(o, "A"), b = MakeChain(o, "B");
    // With a first index of -1 the last index has no meaning, and 77 makes it visible whether it
    // was shifted: adding the offset would give 80.
    b.points[2].childFirstIndex = -1;
    b.points[2].childLastIndex = 77;  // no child: kept as it is
    ConstraintRead extra{};
    extra.indexA = 0;
    extra.indexB = 2;
    // The constraints are a list of groups, so the extra one is added as a group of its own.
    b.constraints.push_back({extra});
    SwayPhysicsKernel k;
    int iterations = 4;
    EXPECT_FALSE(k.Schedule(0.01f, 1, iterations, {}, ColliderCollisionType::Both, false, false, false, 1));
    k.SetPointAndConstraintData(a.constraints, a.points, a.states, a.bones);
    k.SetPointAndConstraintData(b.constraints, b.points, b.states, b.bones);
    k.SetNativeArray();
    ASSERT_EQ(k.pointCount(), 6);
    // The second chain starts at index 3, so its indices move up by 3, while the root's parent of
    // -1 is left alone instead of becoming 2.
    EXPECT_EQ(k.pointReadNativeArray[3].fixedIndex, 3);
    EXPECT_EQ(k.pointReadNativeArray[3].parentIndex, -1);
    EXPECT_EQ(k.pointReadNativeArray[4].parentIndex, 3);
    EXPECT_EQ(k.pointReadNativeArray[4].childFirstIndex, 5);
    // The last child index is one past the end: the only child of point 4 is point 5, so the range
    // is 5 to 6.
    EXPECT_EQ(k.pointReadNativeArray[4].childLastIndex, 6);
    EXPECT_EQ(k.pointReadNativeArray[5].childFirstIndex, -1);
    EXPECT_EQ(k.pointReadNativeArray[5].childLastIndex, 77);
    // Two constraints from each three-point chain, plus the extra one, which comes last with its 0
    // and 2 shifted to 3 and 5.
    ASSERT_EQ(k.constraintReadList.Length(), 5);
    EXPECT_EQ(k.constraintReadList[4].indexA, 3);
    EXPECT_EQ(k.constraintReadList[4].indexB, 5);
    std::vector<std::pair<int, int>> under5;
    k.ConstraintReadMultiHashMap.ForEachValue(5, [&](const ConstraintRead& r) { under5.push_back({r.indexA, r.indexB}); });
    // Values read from the key's side: indexA is the key and indexB the other end. The constraint
    // from 3 to 5 is therefore found as {5, 3} here and as {3, 5} under point 3.
    EXPECT_EQ(under5, (std::vector<std::pair<int, int>>{{5, 4}, {5, 3}}));
    std::vector<std::pair<int, int>> under3;
    k.ConstraintReadMultiHashMap.ForEachValue(3, [&](const ConstraintRead& r) { under3.push_back({r.indexA, r.indexB}); });
    EXPECT_EQ(under3, (std::vector<std::pair<int, int>>{{3, 4}, {3, 5}}));
    k.Dispose();
    // A second Dispose must do no harm, and afterwards the kernel refuses steps just as it did
    // before it had data.
    k.Dispose();
    EXPECT_FALSE(k.isInitialize);
    EXPECT_FALSE(k.Schedule(0.01f, 1, iterations, {}, ColliderCollisionType::Both, false, false, false, 1));
}

TEST_F(Kernel, StepTimeIsClampedAndCollisionTypeChoosesTheJobs) {
    Chain c = MakeChain(ChainOptions{});
    Sim sim;
    sim.Add(c);
    sim.Build();
    // Step times are limited to 0 to 1/60: 0.1 comes down to 1/60, -1 goes up to 0 and 0.01 passes
    // unchanged. NaN becomes 1/60; had it got through, the comparison would fail, as NaN equals
    // nothing.
    struct Case {
        float in, want;
    } cases[] = {{0.1f, 1 / 60.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 1 / 60.0f}, {0.01f, 0.01f}};
    for (auto [in, want] : cases) {
        sim.stepTime = in;
        ASSERT_TRUE(sim.Step());
        EXPECT_EQ(sim.kernel.pointUpdate.deltaTime, want);
        EXPECT_EQ(sim.kernel.clacSpringBonePhysics.deltaTime, want);
    }
    // Point and segment collision are switched separately: Both turns on the two, Constraint only
    // the segments, Point only the points and Null neither.
    struct TypeCase {
        ColliderCollisionType type;
        bool points, segments;
    } types[] = {{ColliderCollisionType::Both, true, true},
                 {ColliderCollisionType::Constraint, false, true},
                 {ColliderCollisionType::Point, true, false},
                 {ColliderCollisionType::Null, false, false}};
    for (auto [type, points, segments] : types) {
        sim.type = type;
        sim.Step();
        EXPECT_EQ(sim.kernel.pointUpdate.isCollision, points);
        EXPECT_EQ(sim.kernel.constraintUpdates.isCollision, segments);
    }
}

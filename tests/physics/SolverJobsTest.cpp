#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/GameObject.h"
#include "engine/NativeMultiHashMap.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "physics/SwayRunTimeJobsTable.h"

using engine::Quaternion;
using engine::Vector3;
using namespace SwayRuntime::Internal;

namespace {

void ExpectVec(const Vector3& v, Vector3 want, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, want.x, tol);
    EXPECT_NEAR(v.y, want.y, tol);
    EXPECT_NEAR(v.z, want.z, tol);
}

// Point 0 is a fixed root far away; point 1 is the point under test. One collider.
struct OnePoint {
    PointRead p[2]{};
    PointReadWrite s[2]{};
    ColliderRead cr{};
    ColliderReadWrite cw{};
    PointUpdate job{};

    OnePoint() {
        p[0].fixedIndex = 0;
        p[0].parentIndex = -1;
        p[0].mass = 1e10f;
        p[1].fixedIndex = 0;
        p[1].parentIndex = 0;
        p[1].mass = 1;
        p[1].colliderMask = 0x3FF;
        p[1].dampDivIteration = 1;
        p[1].addForceScale = 1;
        s[0].position = Vector3(100, 100, 100);
        for (auto& st : s) st.rotationNoSelfRotateChange = Quaternion::identity;
        job.pReadPoints = p;
        job.pReadWritePoints = s;
        job.pReadColliders = &cr;
        job.pReadWriteColliders = &cw;
        job.oneDivideIteration = 1;
        job.deltaTime = 1 / 60.0f;
        job.isCollision = true;
    }
    // A collider standing still at `at`, prepared by the bounds job.
    void Collider(ColliderType type, CollideFunc func, Vector3 at, float radius, float height = 0,
                  Vector3 box = {}, Vector3 dir = {0, 1, 0}, Quaternion rot = Quaternion::identity) {
        cr = ColliderRead{};
        cr.isOpen = true;
        cr.colliderType = type;
        cr.collideFunc = func;
        cr.colliderChoice = 512;
        cr.fromPosition = cr.toPosition = at;
        cr.fromDirection = cr.toDirection = dir;
        cr.fromRotation = cr.toRotation = rot;
        cr.originRadius = radius;
        cr.originHeight = height;
        cr.originBoxSize = box;
        cr.scale = Vector3(1, 1, 1);
        ColliderClacAABB bounds{&cr, &cw, 1, 1, 0};
        bounds.Execute(0);
        job.colliderCount = 1;
    }
    void Run() { job.Execute(1); }
};

}  // namespace

TEST(PointUpdateJob, PointCollisionsPlaceThePointAsEachShapeAndFunctionSays) {
    struct Case {
        const char* name;
        ColliderType type;
        CollideFunc func;
        float radius, height;
        Vector3 box;
        Vector3 start, velocity;
        Vector3 wantPos, wantVel;
    } cases[] = {
        // Pushed to the sphere surface plus the point radius; velocity keeps (1 - friction) of v + push.
        {"sphere limit", ColliderType::Sphere, CollideFunc::OutsideLimit, 1, 0, {}, {0.5f, 0, 0}, {}, {1.1f, 0, 0}, {0.3f, 0, 0}},
        // No limit: position stays, velocity gets push * 0.01 * addForceScale.
        {"sphere soft", ColliderType::Sphere, CollideFunc::OutsideNoLimit, 1, 0, {}, {0.5f, 0, 0}, {}, {0.5f, 0, 0}, {0.0072f, 0, 0}},
        // Exactly at reach: a zero push, but the velocity is still damped by friction.
        {"sphere touching", ColliderType::Sphere, CollideFunc::OutsideLimit, 1, 0, {}, {1.1f, -0.1f, 0}, {0, 0.1f, 0}, {1.1f, 0, 0}, {0, 0.05f, 0}},
        // Kept inside: pulled back to reach.
        {"sphere inside", ColliderType::Sphere, CollideFunc::InsideLimit, 1, 0, {}, {2, 0, 0}, {}, {1.1f, 0, 0}, {-0.45f, 0, 0}},
        {"capsule", ColliderType::Capsule, CollideFunc::OutsideLimit, 0.5f, 2, {}, {0.2f, 0.3f, 0}, {}, {0.6f, 0.3f, 0}, {0.2f, 0, 0}},
        {"capsule end", ColliderType::Capsule, CollideFunc::OutsideLimit, 0.5f, 2, {}, {0, -1.2f, 0}, {}, {0, -1.6f, 0}, {0, -0.2f, 0}},
        // Box: out through the nearest face; a tie of x with y goes to x, of y with z to y.
        {"box face", ColliderType::OBB, CollideFunc::OutsideLimit, 0, 0, {1, 1, 1}, {0.8f, 0, 0.5f}, {}, {1.1f, 0, 0.5f}, {0.15f, 0, 0}},
        {"box tie xy", ColliderType::OBB, CollideFunc::OutsideLimit, 0, 0, {1, 1, 1}, {0.5f, 0.5f, 0}, {}, {1.1f, 0.5f, 0}, {0.3f, 0, 0}},
        {"box tie yz", ColliderType::OBB, CollideFunc::OutsideLimit, 0, 0, {1, 1, 1}, {0, 0.5f, 0.5f}, {}, {0, 1.1f, 0.5f}, {0, 0.3f, 0}},
        {"box inside", ColliderType::OBB, CollideFunc::InsideLimit, 0, 0, {1, 1, 1}, {0, 3, 0}, {}, {0, 1.1f, 0}, {0, -0.95f, 0}},
        // Freeze has no effect on spheres.
        {"sphere freeze", ColliderType::Sphere, CollideFunc::Freeze, 1, 0, {}, {0.5f, 0, 0}, {}, {0.5f, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnePoint t;
        t.p[1].radius = 0.1f;
        t.p[1].friction = 0.5f;
        t.p[1].addForceScale = 1.2f;
        t.s[1].position = c.start;
        t.s[1].deltaPosition = c.velocity;
        t.Collider(c.type, c.func, c.type == ColliderType::Capsule ? Vector3(0, -1, 0) : Vector3(), c.radius, c.height, c.box);
        t.Run();
        ExpectVec(t.s[1].position, c.wantPos);
        ExpectVec(t.s[1].deltaPosition, c.wantVel);
    }
}

TEST(PointUpdateJob, SkipsMaskedClosedAndFixedAndCapsVelocity) {
    OnePoint t;
    t.p[1].radius = 0.1f;
    t.s[1].position = Vector3(0.5f, 0, 0);
    t.Collider(ColliderType::Sphere, CollideFunc::OutsideLimit, {}, 1);
    t.p[1].colliderMask = 1;  // Head only; the collider is Other
    t.Run();
    ExpectVec(t.s[1].position, {0.5f, 0, 0});
    t.p[1].colliderMask = 512;
    t.cr.isOpen = false;
    t.Run();
    ExpectVec(t.s[1].position, {0.5f, 0, 0});

    // The fixed point is never integrated.
    t.s[0].deltaPosition = Vector3(1, 0, 0);
    t.job.Execute(0);
    ExpectVec(t.s[0].position, {100, 100, 100});

    // Velocity cap at one rest length per step.
    OnePoint v;
    v.job.isOptimize = true;
    v.p[1].initialLocalPositionLength = 0.5f;
    v.s[1].deltaPosition = Vector3(1.5f, 0, 0);
    v.Run();
    ExpectVec(v.s[1].deltaPosition, {0.5f, 0, 0});
    v.s[1].deltaPosition = Vector3(0, 0.2f, 0);
    v.Run();
    ExpectVec(v.s[1].deltaPosition, {0, 0.2f, 0});

    // stiffnessLocal 1 allows no deviation from the rest offset: the point is drawn onto it.
    OnePoint l;
    l.s[0].position = Vector3(0, 0, 0);
    l.p[1].stiffnessLocal = 1;
    l.p[1].initialLocalPosition = Vector3(1, 0, 0);
    l.p[1].initialLocalPositionLength = 0.5f;
    l.p[1].dampDivIteration = 0;
    l.job.oneDivideIteration = 0.25f;
    l.s[1].position = Vector3(0.2f, 0.4f, 0);
    for (int i = 0; i < 60; ++i) l.Run();
    ExpectVec(l.s[1].position, {0.5f, 0, 0}, 1e-4f);

    // Damping alone: velocity times the per-sub-step damping, position moves by velocity / iterations.
    OnePoint d;
    d.job.oneDivideIteration = 0.25f;
    d.p[1].dampDivIteration = 0.5f;
    d.s[1].deltaPosition = Vector3(0.8f, 0, 0);
    d.Run();
    ExpectVec(d.s[1].deltaPosition, {0.4f, 0, 0});
    ExpectVec(d.s[1].position, {0.1f, 0, 0});
}

TEST(PointUpdateJob, ValuesThatAreNotNumbersNeverEnterTheState) {
    OnePoint t;
    t.p[1].gravity = Vector3(0, NAN, 0);
    t.s[1].position = Vector3(1, 2, 3);
    t.s[1].deltaPosition = Vector3(0.1f, 0, 0);
    t.Run();
    ExpectVec(t.s[1].position, {1, 2, 3});
    ExpectVec(t.s[1].deltaPosition, {0, 0, 0});
    // A collider with an infinite place is left out of the step by the bounds job.
    OnePoint c;
    c.s[1].position = Vector3(0.5f, 0, 0);
    c.Collider(ColliderType::Sphere, CollideFunc::InsideLimit, {INFINITY, 0, 0}, 1);
    EXPECT_FALSE(c.cr.isOpen);
    c.Run();
    ExpectVec(c.s[1].position, {0.5f, 0, 0});
}

namespace {

// Points of a few masks in a crowd of colliders of every shape and function, some closed, most
// of them overlapping the points, pulled towards turned rest offsets: sub-steps run over all
// colliders, over the mask lists, over the lists four at a time, and with the rest offsets taken
// once for the step must leave every point bit for bit the same.
struct Crowd {
    static constexpr int kPoints = 40, kColliders = 23;
    std::vector<PointRead> p = std::vector<PointRead>(kPoints);
    std::vector<PointReadWrite> s = std::vector<PointReadWrite>(kPoints);
    std::vector<ColliderRead> cr = std::vector<ColliderRead>(kColliders);
    std::vector<ColliderReadWrite> cw = std::vector<ColliderReadWrite>(kColliders);

    Crowd() {
        std::mt19937 rng(7);
        auto u = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        const int32_t masks[] = {0x3FF, 512, 1 | 4, 0, 0x7FFF};
        for (int i = 0; i < kPoints; ++i) {
            p[i].fixedIndex = 0;
            p[i].parentIndex = i == 0 ? -1 : (i % 4 == 1 ? 0 : i - 1);
            p[i].mass = 1;
            if (i % 3 != 1) {
                p[i].stiffnessLocal = u(0, 1);
                p[i].elasticity = u(0, 0.5f);
                p[i].lengthLimitForceScale = u(0, 1);
            }
            if (i % 2 == 0) p[i].stiffnessWorld = u(0, 1);
            p[i].initialLocalPosition = Vector3(u(-1, 1), u(-1, 1), u(-1, 1)).normalized();
            p[i].initialLocalPositionLength = u(0.05f, 0.3f);
            p[i].initialPosition = Vector3(u(-1, 1), u(-1, 1), u(-1, 1));
            p[i].radius = u(0.01f, 0.2f);
            p[i].friction = u(0, 0.5f);
            p[i].addForceScale = 1;
            p[i].dampDivIteration = 1;
            p[i].colliderMask = masks[i % 5];
            s[i].position = Vector3(u(-1, 1), u(-1, 1), u(-1, 1));
            s[i].deltaPosition = Vector3(u(-0.1f, 0.1f), u(-0.1f, 0.1f), u(-0.1f, 0.1f));
            s[i].rotationNoSelfRotateChange = Quaternion::Euler(u(-90, 90), u(-90, 90), u(-90, 90));
        }
        const CollideFunc funcs[] = {CollideFunc::OutsideLimit, CollideFunc::OutsideNoLimit, CollideFunc::InsideLimit,
                                     CollideFunc::InsideNoLimit, CollideFunc::Freeze};
        for (int c = 0; c < kColliders; ++c) {
            ColliderRead& r = cr[c];
            r.isOpen = c % 7 != 3;
            r.colliderType = static_cast<ColliderType>(c % 3);
            r.collideFunc = funcs[c % 5];
            r.colliderChoice = 1 << (c % 11);
            r.fromPosition = Vector3(u(-1, 1), u(-1, 1), u(-1, 1));
            r.toPosition = r.fromPosition + Vector3(u(-0.2f, 0.2f), 0, u(-0.2f, 0.2f));
            r.fromDirection = r.toDirection = Vector3(0, 1, 0);
            r.fromRotation = r.toRotation = Quaternion::Euler(u(0, 90), u(0, 90), 0);
            r.originRadius = u(0.1f, 0.8f);
            r.originHeight = u(0.2f, 1);
            r.originBoxSize = Vector3(u(0.1f, 0.6f), u(0.1f, 0.6f), u(0.1f, 0.6f));
            r.scale = Vector3(1, 1, 1);
        }
        // Point 1 starts inside sphere 0 only; the push out of it carries the point onto the
        // bounds of sphere 1, which it then meets in the same sub-step.
        for (int c : {0, 1}) {
            cr[c].isOpen = true;
            cr[c].colliderType = ColliderType::Sphere;
            cr[c].collideFunc = CollideFunc::OutsideLimit;
            cr[c].colliderChoice = 512;
        }
        cr[0].fromPosition = cr[0].toPosition = Vector3(0, 0, 0);
        cr[0].originRadius = 1;
        cr[1].fromPosition = cr[1].toPosition = Vector3(1.45f, 0, 0);
        cr[1].originRadius = 0.3f;
        s[1].position = Vector3(0.5f, 0, 0);
        s[1].deltaPosition = Vector3();
        p[1].radius = 0.1f;
        p[1].stiffnessWorld = 0;
        ColliderClacAABB bounds{cr.data(), cw.data(), 0.25f, 1, 0.2f};
        for (int c = 0; c < kColliders; ++c) bounds.Execute(c);
    }

    // Four sub-steps with the colliders moving between them.
    std::vector<PointReadWrite> Run(ColliderMaskLists* lists, bool gather, bool restOnce = false) {
        PointUpdate job{};
        std::vector<Vector3> rest(2 * kPoints);
        if (restOnce) {
            PointRestOffsets offsets{p.data(), s.data(), rest.data(), rest.data() + kPoints};
            for (int i = 0; i < kPoints; ++i) offsets.Execute(i);
            job.pSwayrigRest = offsets.pSwayrigRest;
            job.pFreezeRest = offsets.pFreezeRest;
        }
        job.pReadPoints = p.data();
        job.pReadWritePoints = s.data();
        job.pReadColliders = cr.data();
        job.pReadWriteColliders = cw.data();
        job.colliderCount = kColliders;
        job.oneDivideIteration = 0.25f;
        job.deltaTime = 1 / 60.0f;
        job.isCollision = true;
        job.pColliderLists = lists;
        if (lists) {
            lists->SetPoints(p.data(), kPoints);
            lists->SetColliders(cr.data(), kColliders);
        }
        ColliderPositionUpdate move{cr.data(), cw.data(), 0.25f, 1};
        for (int k = 0; k < 4; ++k) {
            if (lists && gather) lists->GatherBounds(cr.data());
            for (int i = 0; i < kPoints; ++i) job.Execute(i);
            if (lists) lists->DropBounds();
            move.subStepCount = k + 1;
            for (int c = 0; c < kColliders; ++c) move.Execute(c);
        }
        return s;
    }
};

bool SameBits(const std::vector<PointReadWrite>& a, const std::vector<PointReadWrite>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(PointReadWrite) * a.size()) == 0;
}

}  // namespace

TEST(PointUpdateJob, MaskListsFourWideTestsAndStepRestOffsetsGiveThePlainUpdate) {
    const std::vector<PointReadWrite> plain = Crowd().Run(nullptr, false);
    ColliderMaskLists lists;
    EXPECT_TRUE(SameBits(Crowd().Run(&lists, false), plain));
    EXPECT_TRUE(SameBits(Crowd().Run(&lists, true), plain));
    EXPECT_TRUE(SameBits(Crowd().Run(&lists, true, true), plain));
    // The crowd does collide, and the lists leave out masked and closed colliders.
    EXPECT_FALSE(SameBits(plain, Crowd().s));
    EXPECT_EQ(lists.Last(3) - lists.First(3), 0);  // mask 0
    const Crowd crowd;
    int listed = 0;
    for (int e = lists.First(1); e < lists.Last(1); ++e) {
        const int c = lists.Collider(e);
        if (c < 0) continue;
        ++listed;
        EXPECT_TRUE(crowd.cr[c].isOpen && (512 & crowd.cr[c].colliderChoice) != 0) << c;
    }
    EXPECT_GT(listed, 1);

    // Lists that would grow too long are not built; the full loop runs instead.
    std::vector<PointRead> many(1100);
    for (int i = 0; i < 1100; ++i) many[i].colliderMask = i + 1;
    std::vector<ColliderRead> thousand(1000);
    lists.SetPoints(many.data(), 1100);
    lists.SetColliders(thousand.data(), 1000);
    EXPECT_FALSE(lists.Ready());
    lists.GatherBounds(thousand.data());
    EXPECT_FALSE(lists.BoundsReady());
}

namespace {

// Two points and one constraint between them (plus colliders when given).
struct TwoPoints {
    PointRead p[2]{};
    PointReadWrite s[2]{};
    ConstraintRead k{};
    ColliderRead cr{};
    ColliderReadWrite cw{};
    ConstraintUpdate job{};

    TwoPoints(Vector3 a, Vector3 b, float massA = 1, float massB = 1) {
        for (int i = 0; i < 2; ++i) {
            p[i].fixedIndex = 0;
            p[i].parentIndex = i - 1;
            p[i].colliderMask = 512;
            p[i].structuralShrinkVertical = p[i].structuralStretchVertical = 0.5f;
        }
        p[0].parentIndex = 0;  // both free unless a test says otherwise
        p[0].mass = massA;
        p[1].mass = massB;
        s[0].position = a;
        s[1].position = b;
        k = {true, ConstraintType::Structural_Vertical, 0, 1, 1.0f, 0.5f, 1.5f, 0};
        job = {p, s, &cr, &cw, &k, 0, 0, true, 1.0f};
    }
    void Sphere(Vector3 at, float radius) {
        cr = ColliderRead{};
        cr.isOpen = true;
        cr.colliderType = ColliderType::Sphere;
        cr.collideFunc = CollideFunc::OutsideLimit;
        cr.colliderChoice = 512;
        cr.fromPosition = cr.toPosition = at;
        cr.originRadius = radius;
        cr.scale = Vector3(1, 1, 1);
        ColliderClacAABB{&cr, &cw, 1, 1, 0}.Execute(0);
        job.colliderCount = 1;
    }
};

}  // namespace

TEST(ConstraintJobs, LengthCorrectionStopsAtTheLimits) {
    // Too long: corrected to exactly the longest allowed length, the heavy end hardly moves.
    TwoPoints fixedEnd({0, 0, 0}, {2, 0, 0}, 1e10f, 1);
    fixedEnd.job.Execute(0);
    ExpectVec(fixedEnd.s[1].position, {1.5f, 0, 0});
    ExpectVec(fixedEnd.s[1].deltaPosition, {-0.5f, 0, 0});
    ExpectVec(fixedEnd.s[0].position, {0, 0, 0});
    // Too short between equal masses: both ends move apart to the shortest allowed length.
    TwoPoints shortPair({0, 0, 0}, {0.2f, 0, 0});
    shortPair.job.Execute(0);
    EXPECT_NEAR((shortPair.s[1].position - shortPair.s[0].position).magnitude(), 0.5f, 1e-6f);
    ExpectVec(shortPair.s[0].position, {-0.15f, 0, 0});
    // In range: untouched. Between two roots: untouched. No strength: stays too long.
    TwoPoints inRange({0, 0, 0}, {1.2f, 0, 0});
    inRange.job.Execute(0);
    ExpectVec(inRange.s[1].position, {1.2f, 0, 0});
    TwoPoints roots({0, 0, 0}, {3, 0, 0});
    roots.p[0].parentIndex = roots.p[1].parentIndex = -1;
    roots.job.Execute(0);
    ExpectVec(roots.s[1].position, {3, 0, 0});
    TwoPoints weak({0, 0, 0}, {3, 0, 0});
    weak.p[0].structuralShrinkVertical = weak.p[1].structuralShrinkVertical = 0;
    weak.job.Execute(0);
    ExpectVec(weak.s[1].position, {3, 0, 0});
}

TEST(ConstraintJobs, SegmentThroughSphereIsPushedAtItsNearestPoint) {
    // In range, so no length correction; the push (0, 0.4, 0) is split by t = 0.5.
    TwoPoints t({-0.6f, 0.1f, 0}, {0.6f, 0.1f, 0});
    t.Sphere({0, 0, 0}, 0.5f);
    t.job.Execute(0);
    ExpectVec(t.s[0].position, {-0.6f, 0.3f, 0});
    ExpectVec(t.s[1].position, {0.6f, 0.3f, 0});
    // With a practically fixed first end, the whole push goes to the other end.
    TwoPoints heavy({-0.6f, 0.1f, 0}, {0.6f, 0.1f, 0}, 1e10f, 1);
    heavy.Sphere({0, 0, 0}, 0.5f);
    heavy.job.Execute(0);
    ExpectVec(heavy.s[0].position, {-0.6f, 0.1f, 0});
    ExpectVec(heavy.s[1].position, {0.6f, 0.5f, 0});
    // Only the first point's mask counts.
    TwoPoints masked({-0.6f, 0.1f, 0}, {0.6f, 0.1f, 0});
    masked.Sphere({0, 0, 0}, 0.5f);
    masked.p[0].colliderMask = 1;
    masked.job.Execute(0);
    ExpectVec(masked.s[1].position, {0.6f, 0.1f, 0});
}

TEST(ConstraintJobs, NearestPointsAndSlabs) {
    // Vertical capsule axis, horizontal segment: the search starts from the axis' first end.
    auto n = ConstraintUpdate::SqrComputeNearestPoints({0, -1, 0}, {0, 2, 0}, {-1, 0.5f, 0.3f}, {2, 0, 0});
    ExpectVec(n.pointQ, {0, 0.5f, 0.3f});
    ExpectVec(n.pointP, {0, 0.5f, 0});
    EXPECT_NEAR(n.sqrDistance, 0.09f, 1e-6f);
    EXPECT_NEAR(n.tQ, 0.5f, 1e-6f);
    // Skew segments.
    n = ConstraintUpdate::SqrComputeNearestPoints({0, 0, 0}, {1, 1, 0}, {1, 0, 1}, {-1, 1, 0});
    EXPECT_NEAR(n.sqrDistance, 1.0f, 1e-5f);
    ExpectVec(n.pointP, {0.5f, 0.5f, 0});

    float t1, t2;
    ConstraintUpdate::SegmentToAABB({-2, 0, 0}, {2, 0, 0}, {-1, -1, -1}, {1, 1, 1}, t1, t2);
    EXPECT_FLOAT_EQ(t1, 0.25f);
    EXPECT_FLOAT_EQ(t2, 0.75f);
    ConstraintUpdate::SegmentToAABB({-2, 3, 0}, {2, 3, 0}, {-1, -1, -1}, {1, 1, 1}, t1, t2);
    EXPECT_FALSE(t1 < t2);
}

TEST(ConstraintJobs, PerPointSolverMovesByTheAverageCorrection) {
    // Point 0 is the root; point 1 is tied to 0, 2 and 3, each 2 long with length 1 and stretch 1.
    PointRead p[4]{};
    PointReadWrite s[4]{};
    for (int i = 0; i < 4; ++i) {
        p[i].parentIndex = i == 0 ? -1 : 0;
        p[i].mass = 1;
        p[i].structuralShrinkVertical = 0.5f;
    }
    s[1].position = Vector3(0, 0, 0);
    s[0].position = Vector3(2, 0, 0);
    s[2].position = Vector3(0, 2, 0);
    s[3].position = Vector3(0, 0, 2);
    engine::NativeMultiHashMap<int, ConstraintRead> map(8);
    for (int other : {0, 2, 3}) map.Add(1, ConstraintRead{false, ConstraintType::Structural_Vertical, 1, other, 1, 1, 1, 0});
    ConstraintForceUpdateByPoint job{p, s, &map, 1, nullptr};
    job.Execute(1);
    // Each correction is direction * h(1) * s(1) * w(0.5); averaged over three.
    ExpectVec(s[1].position, {0.5f / 3, 0.5f / 3, 0.5f / 3});
    ExpectVec(s[1].deltaPosition, {0.5f / 3, 0.5f / 3, 0.5f / 3});
    // The root and a point without constraints stay.
    job.Execute(0);
    ExpectVec(s[0].position, {2, 0, 0});
    job.Execute(2);
    ExpectVec(s[2].position, {0, 2, 0});
}

TEST(SpringBoneJob, FromToRotationAndTheStiffnessPull) {
    Vector3 dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0.3f, -0.4f, 0.5f}};
    for (Vector3 d : dirs) {
        Quaternion same = FromToRotation(d, d * 3, 1);
        EXPECT_EQ(same.w, 1.0f);
        Quaternion half = FromToRotation(d, -d, 1);
        EXPECT_TRUE(std::isfinite(half.x) && std::isfinite(half.w));
        EXPECT_NEAR(half.w, 0.0f, 1e-6f);
        ExpectVec(half * d, -d, 1e-5f);
    }
    Quaternion quarter = FromToRotation({1, 0, 0}, {0, 1, 0}, 0.5f);
    ExpectVec(quarter * Vector3(1, 0, 0), {std::sqrt(0.5f), std::sqrt(0.5f), 0});
    EXPECT_EQ(FromToRotation({0, 0, 0}, {1, 0, 0}, 1).w, 1.0f);

    // Root 0 with child 1 resting along +x, the child now at rest length along +y and still.
    PointRead p[2]{};
    PointReadWrite s[2]{};
    p[0].parentIndex = -1;
    p[0].childFirstIndex = 1;
    p[0].childLastIndex = 2;
    p[0].vrmstiffnessForce = 0;
    p[1].parentIndex = 0;
    p[1].childFirstIndex = -1;
    p[1].initialLocalPosition = Vector3(1, 0, 0);
    p[1].initialLocalPositionLength = 0.5f;
    p[0].initialLocalRotation = p[1].initialLocalRotation = Quaternion::identity;
    s[0].rotationNoSelfRotateChange = s[0].Rotation = Quaternion::identity;
    s[1].position = s[1].oldPosition = Vector3(0, 0.5f, 0);
    ClacSpringBonePhysics job{s, p, nullptr, nullptr, 1 / 60.0f};
    job.Execute(0);
    ExpectVec(s[1].position, {0, 0.5f, 0});  // stiffness 0: nothing
    p[0].vrmstiffnessForce = 6;
    job.Execute(0);
    // next = (0, 0.5, 0) + (1, 0, 0) * 6 / 60: the child turns toward +x and keeps its length.
    Vector3 want = Vector3(0.1f, 0.5f, 0).normalized() * 0.5f;
    ExpectVec(s[1].position, want);
    ExpectVec(s[1].oldPosition, {0, 0.5f, 0});
    ExpectVec(s[0].Rotation * Vector3(1, 0, 0), want.normalized());
}

TEST(TransformJobs, WriteBackAimsBonesAndLeavesTheRestAlone) {
    engine::Player player;
    // root(0) -> a(1) -> leaf(2); root also has a second child b(3) in another test below.
    auto* root = engine::GameObject::Create("Root");
    auto* a = engine::GameObject::Create("A", root->transform());
    auto* leaf = engine::GameObject::Create("Leaf", a->transform());
    a->transform()->SetLocalPosition({1, 0, 0});
    leaf->transform()->SetLocalPosition({1, 0, 0});
    engine::Transform* bones[] = {root->transform(), a->transform(), leaf->transform()};
    PointRead p[3]{};
    PointReadWrite s[3]{};
    for (int i = 0; i < 3; ++i) {
        p[i].parentIndex = i - 1;
        p[i].childFirstIndex = i < 2 ? i + 1 : -1;
        p[i].childLastIndex = i < 2 ? i + 2 : -1;
        p[i].initialLocalPosition = Vector3(1, 0, 0);
        p[i].initialLocalRotation = Quaternion::identity;
    }
    // Simulated: a straight down from root, leaf straight down from a.
    s[0].position = Vector3(0, 0, 0);
    s[1].position = Vector3(0, -1, 0);
    s[2].position = Vector3(0, -2, 0);
    JobPointToTransform job{p, s, 0, 1, 1};
    for (int i = 0; i < 3; ++i) job.Execute(i, *bones[i]);
    ExpectVec(a->transform()->position(), {0, -1, 0}, 1e-5f);
    ExpectVec(leaf->transform()->position(), {0, -2, 0}, 1e-5f);
    Quaternion leafLocal = leaf->transform()->localRotation();

    // A frozen root keeps what the animation gave it; a leaf is never written.
    Quaternion posed = Quaternion::Euler(0, 0, 30);
    root->transform()->SetRotation(posed);
    leaf->transform()->SetLocalRotation(Quaternion::Euler(10, 0, 0));
    p[0].isFixedPointFreezeRotation = true;
    p[1].isFixedPointFreezeRotation = true;
    for (int i = 0; i < 3; ++i) job.Execute(i, *bones[i]);
    EXPECT_TRUE(root->transform()->rotation() == posed);
    EXPECT_TRUE(leaf->transform()->localRotation() == Quaternion::Euler(10, 0, 0));
    EXPECT_FALSE(leafLocal == Quaternion::Euler(10, 0, 0));
    // a is still aimed: straight down from where it now stands.
    ExpectVec(leaf->transform()->position(), a->transform()->position() + Vector3(0, -1, 0), 1e-4f);

    // A bone with two children keeps its rest local rotation.
    p[1].childLastIndex = 4;
    a->transform()->SetLocalRotation(Quaternion::Euler(0, 45, 0));
    job.Execute(1, *bones[1]);
    EXPECT_TRUE(a->transform()->localRotation() == Quaternion::identity);

    // Bone read: damping 0 removes all velocity each sub-step.
    PointGetTransform read{p, s, nullptr, 0.25f, 1, 0};
    p[1].damping = 0;
    read.Execute(1, *bones[1]);
    EXPECT_EQ(p[1].dampDivIteration, 0.0f);
    p[1].damping = 0.81f;
    read.Execute(1, *bones[1]);
    EXPECT_NEAR(p[1].dampDivIteration, 0.9486833f, 1e-6f);
}

TEST(ColliderJobs, MovingCollidersAdvanceEvenlyAcrossSubSteps) {
    ColliderRead r[2]{};
    ColliderReadWrite w[2]{};
    // Sphere moving from A to B; box turning 90 degrees about y.
    r[0].colliderType = ColliderType::Sphere;
    r[0].fromPosition = Vector3(0, 0, 0);
    r[0].toPosition = Vector3(4, 0, 0);
    r[0].originRadius = 0.5f;
    r[0].scale = Vector3(2, 1, 1);  // radius grows with the largest scale
    r[1].colliderType = ColliderType::OBB;
    r[1].fromRotation = Quaternion::identity;
    r[1].toRotation = Quaternion::Euler(0, 90, 0);
    r[1].originBoxSize = Vector3(1, 1, 1);
    r[1].scale = Vector3(1, 1, 1);
    const int iterations = 4;
    ColliderClacAABB bounds{r, w, 1.0f / iterations, 0.5f, 0};  // controller scale 2
    bounds.Execute(0);
    bounds.Execute(1);
    EXPECT_FLOAT_EQ(w[0].size.x, 0.5f);
    ExpectVec(r[0].AABB.Min, {-0.5f, -0.5f, -0.5f});
    ExpectVec(r[0].AABB.Max, {2.5f, 0.5f, 0.5f});
    for (int k = 1; k <= iterations; ++k) {
        ColliderPositionUpdate advance{r, w, 1.0f / iterations, k};
        advance.Execute(0);
        advance.Execute(1);
        ExpectVec(w[0].position, {2.0f * k / iterations, 0, 0});
        EXPECT_TRUE(w[1].rotation == Quaternion::Slerp(r[1].fromRotation, r[1].toRotation, float(k) / iterations));
    }
    EXPECT_TRUE(w[1].rotation == r[1].toRotation);
}

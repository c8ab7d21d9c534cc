/*
 * Moves colliders into simulated chains and checks that points, and the segments between them,
 * stay outside the shapes, that bad numbers do not spread into bone rotations, and that a reader
 * mirrors the collider beside it. The simulated cases share one course: make the chains and
 * colliders, add the chains to a Sim, build it, then pass freshly collected colliders to every
 * Step. Distances to the swept shapes come from SurfaceDistance, which keeps its own copy of their
 * sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsScene.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

using namespace physics_test;
using SwayRuntime::Mono::SwayColliderReader;

namespace {

class CollisionScene : public ::testing::Test {
protected:
    engine::Player player;
};

enum class Shape { Sphere, Capsule, Box, TurnedBox };

const char* Name(Shape s) {
    switch (s) {
        case Shape::Sphere: return "sphere";
        case Shape::Capsule: return "capsule";
        case Shape::Box: return "box";
        case Shape::TurnedBox: return "turned box";
    }
    return "";
}

// A collider object with a reader, shaped about 0.3 across.
engine::GameObject* MakeCollider(Shape shape, Vector3 at) {
    auto* go = engine::GameObject::Create("Collider");
    go->transform()->SetPosition(at);
    switch (shape) {
        case Shape::Sphere: go->AddComponent<engine::SphereCollider>()->radius = 0.15f; break;
        case Shape::Capsule: {
            auto* c = go->AddComponent<engine::CapsuleCollider>();
            c->radius = 0.1f;
            c->height = 0.8f;
            c->direction = 2;
            break;
        }
        // The turned box is the same box tilted by 30 degrees about Z, so it goes on into the next
        // case for its size.
        case Shape::TurnedBox: go->transform()->SetRotation(Quaternion::Euler(0, 0, 30)); [[fallthrough]];
        case Shape::Box: go->AddComponent<engine::BoxCollider>()->size = Vector3(0.25f, 0.25f, 0.6f); break;
    }
    // Added last, so that the collider and its size are already there when the reader starts up; a
    // reader that finds no usable collider disables itself.
    go->AddComponent<SwayColliderReader>();
    return go;
}

// Six points hanging down from the origin, 3 cm thick.
ChainOptions HangingChain() {
    ChainOptions o;
    o.points = 6;
    o.direction = Vector3(0, -1, 0);
    o.radius = 0.03f;
    o.damping = 0.8f;
    return o;
}

// Distance from the shape's surface (negative inside).
float SurfaceDistance(Shape shape, engine::GameObject* go, Vector3 p) {
    // The sizes below repeat those in MakeCollider and must change with them; the object's scale
    // is ignored.
    Transform* t = go->transform();
    switch (shape) {
        case Shape::Sphere: return (p - t->position()).magnitude() - 0.15f;
        case Shape::Capsule: {
            // The capsule is 0.8 long with caps of radius 0.1, so its core segment reaches 0.8 / 2
            // - 0.1 = 0.3 either way along Z. Clamping u makes points past an end measure to that
            // end.
            Vector3 a = t->position() + Vector3(0, 0, -0.3f), b = t->position() + Vector3(0, 0, 0.3f);
            float u = std::clamp(Vector3::Dot(p - a, b - a) / (b - a).sqrMagnitude(), 0.0f, 1.0f);
            return (p - (a + (b - a) * u)).magnitude() - 0.1f;
        }
        case Shape::Box:
        case Shape::TurnedBox: {
            Vector3 l = Quaternion::Inverse(t->rotation()) * (p - t->position());
            Vector3 h(0.125f, 0.125f, 0.3f);
            // Each part of q is how far the point lies beyond a pair of faces, negative between
            // them. At local (0.2, 0, 0) q is (0.075, -0.125, -0.3) and the result 0.075; at the
            // centre only the second term counts and gives -0.125, the depth below the nearest
            // face.
            Vector3 q(std::fabs(l.x) - h.x, std::fabs(l.y) - h.y, std::fabs(l.z) - h.z);
            Vector3 outside(std::max(q.x, 0.0f), std::max(q.y, 0.0f), std::max(q.z, 0.0f));
            return outside.magnitude() + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
        }
    }
    return 0;
}

}  // namespace

TEST_F(CollisionScene, PointsPushedIntoAColliderEndOutsideIt) {
    // A hanging chain; a collider sweeps in from the side to the chain's line and stays there.
    for (Shape shape : {Shape::Sphere, Shape::Capsule, Shape::Box, Shape::TurnedBox}) {
        for (auto type : {ColliderCollisionType::Both, ColliderCollisionType::Point, ColliderCollisionType::Null}) {
            SCOPED_TRACE(std::string(Name(shape)) + " type " + std::to_string(static_cast<int>(type)));
            const ChainOptions o = HangingChain();
            Chain c = MakeChain(o);
            engine::GameObject* col = MakeCollider(shape, Vector3(0.6f, -0.5f, 0));
            Sim sim;
            sim.type = type;
            sim.Add(c);
            sim.Build();
            for (int s = 0; s < 150; ++s) {
                // Comes 0.02 nearer per step and halts at 0.04 on step 28, which leaves about 120
                // steps for the chain to settle against it. At 0.04 the shape still covers the
                // line x = 0 where the chain hangs, so without collisions points end up inside.
                float x = std::max(0.6f - 0.02f * s, 0.04f);
                col->transform()->SetPosition(Vector3(x, -0.5f, 0));
                ASSERT_TRUE(sim.Step(CollectColliders(Vector3(), Vector3(5, 5, 5))));
            }
            float deepest = 1e9f;
            // The point's radius is taken off too, so this is the gap between the two surfaces,
            // and the limit allows 0.01 of overlap. Only the final pose counts here.
            for (int i = 0; i < sim.count(); ++i)
                deepest = std::min(deepest, SurfaceDistance(shape, col, sim.pos(i)) - o.radius);
            if (type == ColliderCollisionType::Null) EXPECT_LT(deepest, -0.02f);  // nothing stops them
            else EXPECT_GT(deepest, -0.01f);
            engine::Object::DestroyImmediate(col);
            engine::Object::DestroyImmediate(c.bones[0]->gameObject());
        }
    }
}

TEST_F(CollisionScene, FastColliderNeverLeavesAPointInsideItAfterAStep) {
    // A collider sweeps through a hanging chain at 4.8 m/s. With point collisions (what the model
    // build sets), after every step each point lies outside the collider where the collider
    // stands at that step.
    for (Shape shape : {Shape::Sphere, Shape::Capsule, Shape::Box, Shape::TurnedBox}) {
        SCOPED_TRACE(Name(shape));
        const ChainOptions o = HangingChain();
        Chain c = MakeChain(o);
        engine::GameObject* col = MakeCollider(shape, Vector3(0.8f, -0.5f, 0));
        Sim sim;
        sim.type = ColliderCollisionType::Point;
        sim.Add(c);
        sim.Build();
        float deepest = 1e9f;
        for (int s = 0; s < 20; ++s) {
            // The collider meets the chain's line x = 0 at step 10 and ends on the far side at x =
            // 0.8 - 0.08 * 19 = -0.72.
            col->transform()->SetPosition(Vector3(0.8f - 0.08f * s, -0.5f, 0));
            ASSERT_TRUE(sim.Step(CollectColliders(Vector3(), Vector3(5, 5, 5))));
            // Taken after every step, so a point that is inside for just one step counts too. The
            // point's radius is not taken off here: its centre must be outside, to within 0.001.
            for (int i = 1; i < sim.count(); ++i) deepest = std::min(deepest, SurfaceDistance(shape, col, sim.pos(i)));
        }
        EXPECT_GT(deepest, -0.001f);
        engine::Object::DestroyImmediate(col);
        engine::Object::DestroyImmediate(c.bones[0]->gameObject());
    }
}

TEST_F(CollisionScene, SegmentNeverPassesThroughACapsule) {
    // Long segments fall onto a thin bar that sits between two points: only the segment test
    // can stop them.
    for (auto type : {ColliderCollisionType::Constraint, ColliderCollisionType::Null}) {
        SCOPED_TRACE(static_cast<int>(type));
        ChainOptions o;
        o.points = 3;
        o.spacing = 1.0f;
        o.damping = 0.95f;
        Chain c = MakeChain(o);
        auto* bar = engine::GameObject::Create("Bar");
        bar->transform()->SetPosition(Vector3(1.5f, -0.3f, 0));
        auto* cap = bar->AddComponent<engine::CapsuleCollider>();
        cap->radius = 0.1f;
        cap->height = 2.2f;
        cap->direction = 2;
        bar->AddComponent<SwayColliderReader>();
        Sim sim;
        sim.type = type;
        sim.Add(c);
        sim.Build();
        float closest = 1e9f;
        for (int s = 0; s < 240; ++s) {
            ASSERT_TRUE(sim.Step(CollectColliders(Vector3(), Vector3(5, 5, 5))));
            // Distance from the bar's axis to the segment between points 1 and 2 (both far from it).
            Vector3 a = sim.pos(1), b = sim.pos(2);
            if (!(a.x < 1.5f && b.x > 1.5f)) continue;  // the segment no longer spans the bar
            // The point of the segment at x = 1.5. The check above makes b.x larger than a.x, so
            // the division is never by zero. With a at (1, -0.2) and b at (2, -0.4) the share is
            // 0.5 and the height -0.3, right on the bar's axis.
            Vector3 at = a + (b - a) * ((1.5f - a.x) / (b.x - a.x));
            closest = std::min(closest, at.y + 0.3f);  // signed: above the axis is positive
        }
        // Below -0.1 the segment has come out under the bar, whose radius is 0.1; with segment
        // collisions it may sink at most 0.02 into the surface.
        if (type == ColliderCollisionType::Null) EXPECT_LT(closest, -0.1f);
        else EXPECT_GT(closest, 0.1f - 0.02f);
        engine::Object::DestroyImmediate(bar);
        engine::Object::DestroyImmediate(c.bones[0]->gameObject());
    }
}

TEST_F(CollisionScene, OutsideValuesNeverReachBoneRotations) {
    engine::LogCapture log;
    ChainOptions o;
    Chain good = MakeChain(o, "Good");
    Chain badRoot = MakeChain(o, "Bad");
    // Bad input comes in from several sides at once: a NaN root, a zero mass, infinite gravity, a
    // NaN radius and an infinite box. The chains are spoiled before Add and Build, so the
    // simulation starts out with these values.
    badRoot.bones[0]->SetPosition(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    good.points[2].mass = 0;  // 0/0 weights
    good.points[3].gravity = Vector3(0, -INFINITY, 0);
    auto* nanSphere = engine::GameObject::Create("NaNSphere");
    nanSphere->AddComponent<engine::SphereCollider>()->radius = std::numeric_limits<float>::quiet_NaN();
    nanSphere->AddComponent<SwayColliderReader>();
    auto* farBox = engine::GameObject::Create("FarBox");
    farBox->AddComponent<engine::BoxCollider>()->size = Vector3(INFINITY, 1, 1);
    farBox->AddComponent<SwayColliderReader>();
    Sim sim;
    sim.Add(good);
    sim.Add(badRoot);
    sim.Build();
    for (int s = 0; s < 60; ++s) sim.Step(CollectColliders(Vector3(), Vector3(5, 5, 5)), Vector3(0.01f, 0, 0));
    for (const Chain* c : {&good, &badRoot})
        for (Transform* b : c->bones) {
            Quaternion q = b->localRotation();
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
                << b->gameObject()->name;
        }
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(std::isfinite(sim.pos(i).y)) << i;
}

TEST_F(CollisionScene, ReaderMirrorsTheEngineCollider) {
    engine::LogCapture log;
    // Scale 2 doubles the offset and the sweep radius.
    auto* go = engine::GameObject::Create("Scaled");
    go->transform()->SetLocalScale(Vector3(2, 2, 2));
    go->transform()->SetPosition(Vector3(1, 0, 0));
    auto* sphere = go->AddComponent<engine::SphereCollider>();
    sphere->radius = 0.5f;
    sphere->center = Vector3(0, 1, 0);
    auto* reader = go->AddComponent<SwayColliderReader>();
    ASSERT_TRUE(reader->runtimeCollider);
    // The reference stays on the reader's own data, so the move below shows through it. After the
    // radius changes, which can rebuild the collider, the test goes through the reader again.
    const ColliderRead& r = reader->runtimeCollider->colliderRead;
    EXPECT_TRUE(r.toPosition == Vector3(1, 2, 0));
    EXPECT_EQ(SwayColliderReader::ColliderTokenDic().at(sphere->GetInstanceID()), reader);
    EXPECT_EQ(reader->colliderType, "SphereCollider");
    // A copy, since r is const and the job takes a plain pointer. The radius goes 0.5 * 2 for the
    // object's scale, then * 0.5 for the controller's, and ends at 0.5.
    ColliderRead copy = r;
    ColliderReadWrite w{};
    SwayRuntime::Internal::ColliderClacAABB{&copy, &w, 1, 0.5f, 0}.Execute(0);  // controller scale 2
    EXPECT_FLOAT_EQ(w.size.x, 0.5f);

    // A moving collider: the previous place becomes `from`, the new one `to`.
    go->transform()->SetPosition(Vector3(3, 0, 0));
    reader->FixedUpdate();
    EXPECT_TRUE(r.fromPosition == Vector3(1, 2, 0));
    EXPECT_TRUE(r.toPosition == Vector3(3, 2, 0));

    // Box sizes are halved; a capsule no longer than its two radii becomes a sphere.
    auto* boxGo = engine::GameObject::Create("Box");
    boxGo->AddComponent<engine::BoxCollider>()->size = Vector3(1, 2, 4);
    auto* boxReader = boxGo->AddComponent<SwayColliderReader>();
    EXPECT_TRUE(boxReader->runtimeCollider->colliderRead.originBoxSize == Vector3(0.5f, 1, 2));
    auto* capGo = engine::GameObject::Create("Short");
    auto* cap = capGo->AddComponent<engine::CapsuleCollider>();
    cap->radius = 0.5f;
    // The height equals two radii of 0.5, so no straight part is left between the caps.
    cap->height = 1.0f;
    auto* capReader = capGo->AddComponent<SwayColliderReader>();
    EXPECT_EQ(capReader->runtimeCollider->colliderRead.colliderType, ColliderType::Sphere);

    // Read-only keeps its first build; a radius change rebuilds otherwise.
    reader->isReadOnly = true;
    // The reader holds on to 0.5 while it is read-only and picks up 0.9 on the first FixedUpdate
    // after the flag is cleared.
    sphere->radius = 0.9f;
    reader->FixedUpdate();
    EXPECT_EQ(reader->runtimeCollider->colliderRead.originRadius, 0.5f);
    reader->isReadOnly = false;
    reader->FixedUpdate();
    EXPECT_EQ(reader->runtimeCollider->colliderRead.originRadius, 0.9f);

    // A static reader never moves its collider.
    reader->isStatic = true;
    go->transform()->SetPosition(Vector3(9, 0, 0));
    reader->FixedUpdate();
    EXPECT_FALSE(reader->runtimeCollider->colliderRead.toPosition == Vector3(9, 2, 0));

    // A reader without a usable collider disables itself; disabling unregisters.
    auto* empty = engine::GameObject::Create("Empty");
    auto* none = empty->AddComponent<engine::SphereCollider>();
    none->radius = 0;
    auto* noneReader = empty->AddComponent<SwayColliderReader>();
    EXPECT_FALSE(noneReader->enabled());
    EXPECT_TRUE(log.Contains("Empty radius==0 ,is been disabled"));
    // Disabling takes the entry out of the shared registry and puts the reader's id back to 0.
    reader->SetEnabled(false);
    EXPECT_EQ(SwayColliderReader::ColliderTokenDic().count(sphere->GetInstanceID()), 0u);
    EXPECT_EQ(reader->id, 0);
}

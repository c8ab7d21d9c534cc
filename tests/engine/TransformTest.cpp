/*
 * Checks how a tree of transforms turns local position, rotation and scale into world values and
 * back. Each test starts a TestApp, builds its objects through Make, sets poses and compares what
 * the getters return with values worked out by hand. Parents are changed after children have been
 * read, so a world value kept from an earlier read would show up as a wrong number. Positive Y
 * rotation turns +Z to +X and +X to -Z, and the expected values rest on that.
 */
#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// q and -q describe the same rotation, so the sign of the dot product is dropped. For unit
// quaternions the dot is the cosine of half the angle between them, and 1e-5 below 1 still lets
// through about half a degree.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    EXPECT_NEAR(std::abs(Quaternion::Dot(a, b)), 1.0f, 1e-5f);
}

Transform* Make(const char* name, Transform* parent = nullptr) {
    return GameObject::Create(name, parent)->transform();
}

}  // namespace

TEST(Transform, WorldPoseFollowsParentsWithoutStaleValues) {
    TestApp app;
    Transform* a = Make("A");
    Transform* b = Make("B", a);
    Transform* c = Make("C", b);
    a->SetLocalPosition({1, 0, 0});
    a->SetLocalRotation(Quaternion::Euler(0, 90, 0));  // +Z turns to +X
    b->SetLocalPosition({0, 0, 2});
    c->SetLocalPosition({0, 1, 0});
    // The parent's turn carries b's offset (0, 0, 2) to (2, 0, 0), and adding a's (1, 0, 0) gives
    // 3.
    ExpectNear(b->position(), {3, 0, 0});
    ExpectNear(c->position(), {3, 1, 0});
    ExpectNear(c->forward(), {1, 0, 0});

    // A change above invalidates every cached world value below.
    a->SetLocalScale({2, 2, 2});
    // Scale applies before rotation and translation: b's offset of 2 becomes 4, so x is 1 + 4 = 5,
    // and c's height doubles to 2.
    ExpectNear(c->position(), {5, 2, 0});
    ExpectNear(c->lossyScale(), {2, 2, 2});
    a->SetPosition({0, 0, 0});
    ExpectNear(c->position(), {4, 2, 0});
    ExpectNear(c->InverseTransformPoint(c->position()), {0, 0, 0});
    ExpectNear(a->TransformPoint({0, 1, 2}), {4, 2, 0});
    // The three kinds of conversion differ in what they apply: a point takes scale, rotation and
    // position, a direction rotation alone, a vector rotation and scale. Hence length 1 here and 2
    // on the next line.
    ExpectNear(a->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(a->TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(a->InverseTransformVector({2, 0, 0}), {0, 0, 1});

    // Setting a world value below a rotated, scaled parent.
    c->SetPosition({1, 1, 1});
    ExpectNear(c->position(), {1, 1, 1});
    c->SetRotation(Quaternion::Euler(10, 20, 30));
    ExpectSameRotation(c->rotation(), Quaternion::Euler(10, 20, 30));
    const Matrix4x4 product = c->localToWorldMatrix() * c->worldToLocalMatrix();
    EXPECT_TRUE(product == Matrix4x4::identity);
}

TEST(Transform, ReparentKeepsWorldPoseOrLocalValues) {
    TestApp app;
    Transform* parent = Make("Parent");
    parent->SetPosition({5, 0, 0});
    parent->SetRotation(Quaternion::Euler(0, 0, 90));
    parent->SetLocalScale({2, 2, 2});
    Transform* child = Make("Child");
    child->SetPosition({1, 2, 3});
    child->SetRotation(Quaternion::Euler(30, 0, 0));

    child->SetParent(parent);  // keeps the world pose
    ExpectNear(child->position(), {1, 2, 3});
    ExpectSameRotation(child->rotation(), Quaternion::Euler(30, 0, 0));
    ExpectNear(child->lossyScale(), {1, 1, 1});
    // The parent doubles sizes, so the local scale has to halve for the world scale to stay 1.
    ExpectNear(child->localScale(), {0.5f, 0.5f, 0.5f});

    child->SetParent(nullptr, true);
    ExpectNear(child->position(), {1, 2, 3});
    ExpectNear(child->localScale(), {1, 1, 1});

    child->SetParent(parent, false);  // keeps the local values
    ExpectNear(child->localPosition(), {1, 2, 3});
    // Here the world pose moves instead: (1, 2, 3) scales to (2, 4, 6), turns about Z to (-4, 2,
    // 6) and lands at (1, 2, 6).
    ExpectNear(child->position(), parent->TransformPoint({1, 2, 3}));
}

TEST(Transform, RotateTranslateRotateAroundAndLookAt) {
    TestApp app;
    Transform* t = Make("T");
    t->Rotate(0, 90, 0);  // self: now facing +X
    t->Translate({0, 0, 1});
    ExpectNear(t->position(), {1, 0, 0});
    t->Translate({0, 0, 1}, Space::World);
    ExpectNear(t->position(), {1, 0, 1});

    // Self and world rotations differ once the object is turned.
    t->Rotate({1, 0, 0}, 90, Space::Self);  // about its own X (world -Z)
    ExpectNear(t->up(), {1, 0, 0});
    Transform* w = Make("W");
    w->Rotate(0, 90, 0);
    w->Rotate({1, 0, 0}, 90, Space::World);
    // Same two turns as t, but the second is about the world X axis, which sends up to +Z instead
    // of +X.
    ExpectNear(w->up(), {0, 0, 1});

    Transform* orbit = Make("Orbit");
    orbit->SetPosition({2, 0, 0});
    orbit->RotateAround({1, 0, 0}, Vector3::up, 90);
    // The offset from the pivot, (1, 0, 0), turns to (0, 0, -1). The object's own facing turns by
    // the same 90 degrees.
    ExpectNear(orbit->position(), {1, 0, -1});
    ExpectNear(orbit->forward(), {1, 0, 0});

    Transform* eye = Make("Eye");
    eye->SetPosition({0, 0, -5});
    eye->LookAt(Vector3{0, 5, -5} + Vector3{0, 0, 5});
    ExpectNear(eye->forward(), Vector3(0, 1, 1).normalized());
    eye->SetForward({-1, 0, 0});
    ExpectNear(eye->forward(), {-1, 0, 0});
    ExpectNear(eye->right(), {0, 0, 1});
}

TEST(Transform, DeepHierarchyAccumulates) {
    TestApp app;
    Transform* root = Make("Root");
    Transform* t = root;
    for (int i = 0; i < 200; ++i) {
        t = Make("N", t);
        t->SetLocalPosition({0, 1, 0});
        t->SetLocalRotation(Quaternion::Euler(0, 0, 0.45f));
    }
    // 200 steps of 0.45 degrees about Z: the last node has turned 90 degrees.
    ExpectSameRotation(t->rotation(), Quaternion::Euler(0, 0, 90));
    // Moved after the deepest rotation was read, so the change has to reach a node 200 levels
    // down.
    root->SetPosition({10, 0, 0});
    // Node i sits at (0, 1, 0) in a parent turned by (i - 1) steps.
    double x = 10, y = 0;
    // The first node hangs from the unturned root, so its angle is 0. The sum ends near (-116.8,
    // 127.8), and the wider tolerance leaves room for float error gathered over 200 levels.
    for (int i = 0; i < 200; ++i) {
        const double a = i * 0.45 * 3.14159265358979 / 180;
        x -= std::sin(a);
        y += std::cos(a);
    }
    ExpectNear(t->position(), {static_cast<float>(x), static_cast<float>(y), 0}, 1e-2f);
}

/*
 * Checks the engine's vector, quaternion, matrix, colour, rectangle and scalar helpers against
 * fixed numbers worked out beforehand. The tests share no state, so they can run in any order; a
 * few compare vectors through one tolerance helper. Many of the cases sit on an edge, such as a
 * zero vector, a touching border or a half that must round, because those results are conventions
 * that callers rely on.
 */
#include <gtest/gtest.h>

#include "engine/Bounds.h"
#include "engine/Color.h"
#include "engine/Color32.h"
#include "engine/Mathf.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(MathBasics, ProductAppliesRightOperandFirst) {
    // Both products use the same two quarter turns, so operand order alone explains why one ends
    // at down and the other at right.
    Quaternion yaw = Quaternion::AngleAxis(90, Vector3::up);
    Quaternion pitch = Quaternion::AngleAxis(90, Vector3::right);
    // pitch first: forward -> down; then yaw: down stays down.
    ExpectNear((yaw * pitch) * Vector3::forward, Vector3::down);
    // yaw first: forward -> right; then pitch about X: right stays right.
    ExpectNear((pitch * yaw) * Vector3::forward, Vector3::right);
    ExpectNear(yaw * Vector3::forward, Vector3::right);  // left-handed, Y up
}

TEST(MathBasics, VectorEqualityUsesSquaredTolerance) {
    // The offsets are about 9e-6 and 2e-5, so their squares are about 8e-11 and 4e-10; the limit
    // has to lie between those.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000009f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
    EXPECT_EQ(Vector3(0, 3, 4).magnitude(), 5.0f);
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero);
    EXPECT_THROW(Vector3()[3], std::out_of_range);
}

TEST(MathBasics, MatrixTrsAndInverse) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    ExpectNear(m.MultiplyPoint3x4(Vector3::zero), {1, 2, 3});
    ExpectNear(m.lossyScale(), {2, 3, 4});
    EXPECT_TRUE((m * m.inverse()).isIdentity());
    EXPECT_EQ(m(0, 3), m.m03);
    // A singular matrix yields the zero matrix instead of infinities or an exception.
    EXPECT_EQ(Matrix4x4::zero.inverse(), Matrix4x4::zero);
}

TEST(MathBasics, ColorRoundTripsThroughBytes) {
    // Channels are clamped to 0..1 before scaling, so -1 becomes 0 and 2 becomes 255.
    Color32 c = Color(1.0f, 0.5f, -1.0f, 2.0f);
    EXPECT_EQ(c, Color32(255, 128, 0, 255));  // 127.5 rounds half to even
    Color back = Color32(51, 102, 0, 255);
    EXPECT_FLOAT_EQ(back.r, 0.2f);
    EXPECT_FLOAT_EQ(back.a, 1.0f);
}

TEST(MathBasics, RectAndBounds) {
    Rect r(0, 0, 2, 1);
    // The lower edges belong to the rectangle and the upper ones do not, so x = 2 is outside and a
    // neighbour starting there does not overlap.
    EXPECT_TRUE(r.Contains(Vector2(0, 0)));
    EXPECT_FALSE(r.Contains(Vector2(2, 0.5f)));
    EXPECT_TRUE(r.Overlaps(Rect(1.5f, 0.5f, 1, 1)));
    EXPECT_FALSE(r.Overlaps(Rect(2, 0, 1, 1)));
    Bounds b(Vector3::zero, Vector3(2, 2, 2));
    b.Encapsulate(Vector3(3, 0, 0));
    ExpectNear(b.min(), {-1, -1, -1});
    ExpectNear(b.max(), {3, 1, 1});
    EXPECT_TRUE(b.Contains({3, 1, 1}));
    // Bounds take a centre and a full size, and touching faces count: this box starts at x = 3,
    // where b ends. The next starts at 3.5 and misses.
    EXPECT_TRUE(b.Intersects(Bounds({4, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(b.Intersects(Bounds({4.5f, 0, 0}, {2, 2, 2})));
}

TEST(MathBasics, MathfHelpers) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
    EXPECT_EQ(Mathf::Sign(0), 1);
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    // Equal ends give 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 5), 0);
    EXPECT_EQ(Mathf::Rad2Deg, 57.29578f);
}

TEST(MathBasics, Vector3Operations) {
    ExpectNear(Vector3::Project({1, 2, 3}, {0, 2, 0}), {0, 2, 0});
    ExpectNear(Vector3::Project({1, 2, 3}, Vector3::zero), Vector3::zero);
    ExpectNear(Vector3::ProjectOnPlane({1, 2, 3}, {0, 5, 0}), {1, 0, 3});
    ExpectNear(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::zero), {1, 2, 3});
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3::right), 90);
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::right), 0);
    // Left-handed: turning forward to right is positive about up.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90);
    ExpectNear(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    ExpectNear(Vector3::ClampMagnitude({0, 6, 8}, 5), {0, 3, 4});
    ExpectNear(Vector3::ClampMagnitude({0, 0.6f, 0.8f}, 5), {0, 0.6f, 0.8f});
    // Lerp limits the factor to 1, while the unclamped form carries on past the end.
    ExpectNear(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 1.5f), {10, 20, 30});
    ExpectNear(Vector3::LerpUnclamped({0, 0, 0}, {10, 20, 30}, 1.5f), {15, 30, 45});
    ExpectNear(Vector3::Scale({1, 2, 3}, {2, 3, 4}), {2, 6, 12});
    ExpectNear(Vector3::Min({1, 5, 3}, {2, 3, 4}), {1, 3, 3});
    ExpectNear(Vector3::Max({1, 5, 3}, {2, 3, 4}), {2, 5, 4});
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5);
}

TEST(MathBasics, SmoothDampSettlesWithoutOvershoot) {
    float velocity = 0, value = 0;
    for (int i = 0; i < 200; ++i) {
        // Velocity is passed by reference and carries over from step to step, so the loop must
        // keep it.
        value = Mathf::SmoothDamp(value, 10, velocity, 0.3f, Mathf::Infinity, 1.0f / 60);
        ASSERT_LE(value, 10.0f);
    }
    EXPECT_NEAR(value, 10, 1e-3f);
    Vector3 v, vel;
    for (int i = 0; i < 200; ++i) v = Vector3::SmoothDamp(v, {0, 5, 0}, vel, 0.2f, 100, 1.0f / 60);
    ExpectNear(v, {0, 5, 0}, 1e-3f);
    // The speed limit holds.
    velocity = 0;
    // A speed limit of 1 over 0.1 s of smoothing treats the target as only 0.1 away, and one step
    // covers a little over half of that.
    EXPECT_NEAR(Mathf::SmoothDamp(0, 100, velocity, 0.1f, 1, 0.1f), 0.0559f, 1e-3f);  // by hand
}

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
    Quaternion yaw = Quaternion::AngleAxis(90, Vector3::up);
    Quaternion pitch = Quaternion::AngleAxis(90, Vector3::right);
    // pitch first: forward -> down; then yaw: down stays down.
    ExpectNear((yaw * pitch) * Vector3::forward, Vector3::down);
    // yaw first: forward -> right; then pitch about X: right stays right.
    ExpectNear((pitch * yaw) * Vector3::forward, Vector3::right);
    ExpectNear(yaw * Vector3::forward, Vector3::right);  // left-handed, Y up
}

TEST(MathBasics, VectorEqualityUsesSquaredTolerance) {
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
    EXPECT_EQ(Matrix4x4::zero.inverse(), Matrix4x4::zero);
}

TEST(MathBasics, ColorRoundTripsThroughBytes) {
    Color32 c = Color(1.0f, 0.5f, -1.0f, 2.0f);
    EXPECT_EQ(c, Color32(255, 128, 0, 255));  // 127.5 rounds half to even
    Color back = Color32(51, 102, 0, 255);
    EXPECT_FLOAT_EQ(back.r, 0.2f);
    EXPECT_FLOAT_EQ(back.a, 1.0f);
}

TEST(MathBasics, RectAndBounds) {
    Rect r(0, 0, 2, 1);
    EXPECT_TRUE(r.Contains(Vector2(0, 0)));
    EXPECT_FALSE(r.Contains(Vector2(2, 0.5f)));
    EXPECT_TRUE(r.Overlaps(Rect(1.5f, 0.5f, 1, 1)));
    EXPECT_FALSE(r.Overlaps(Rect(2, 0, 1, 1)));
    Bounds b(Vector3::zero, Vector3(2, 2, 2));
    b.Encapsulate(Vector3(3, 0, 0));
    ExpectNear(b.min(), {-1, -1, -1});
    ExpectNear(b.max(), {3, 1, 1});
    EXPECT_TRUE(b.Contains({3, 1, 1}));
    EXPECT_TRUE(b.Intersects(Bounds({4, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(b.Intersects(Bounds({4.5f, 0, 0}, {2, 2, 2})));
}

TEST(MathBasics, MathfHelpers) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
    EXPECT_EQ(Mathf::Sign(0), 1);
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 5), 0);
    EXPECT_EQ(Mathf::Rad2Deg, 57.29578f);
}

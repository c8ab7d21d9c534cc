// Rotations worked out by hand, with the engine's conventions: left-handed, Y up, +Z forward,
// Euler angles in degrees applied about Z, then X, then Y.
#include <gtest/gtest.h>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

using namespace engine;

namespace {

constexpr float h = 0.70710678f;   // sin 45 = cos 45
constexpr float s15 = 0.25881905f;  // sin 15
constexpr float c15 = 0.96592583f;  // cos 15

void ExpectQuat(const Quaternion& q, const Quaternion& e) {
    EXPECT_NEAR(q.x, e.x, 1e-6f);
    EXPECT_NEAR(q.y, e.y, 1e-6f);
    EXPECT_NEAR(q.z, e.z, 1e-6f);
    EXPECT_NEAR(q.w, e.w, 1e-6f);
}
void ExpectVec(const Vector3& v, const Vector3& e, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, e.x, tol);
    EXPECT_NEAR(v.y, e.y, tol);
    EXPECT_NEAR(v.z, e.z, tol);
}

}  // namespace

TEST(RotationWorkedValues, Euler) {
    struct Case {
        Vector3 euler;
        Quaternion q;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0, 1}},
        {{90, 0, 0}, {h, 0, 0, h}},
        {{0, 90, 0}, {0, h, 0, h}},
        {{0, 0, 90}, {0, 0, h, h}},
        {{30, 0, 0}, {s15, 0, 0, c15}},
        {{0, -30, 0}, {0, -s15, 0, c15}},
        // Y(90) * X(90): (cy sx, sy cx, -sy sx, cy cx)
        {{90, 90, 0}, {0.5f, 0.5f, -0.5f, 0.5f}},
        // X(90) * Z(90): (sx cz, -sx sz, cx sz, cx cz)
        {{90, 0, 90}, {0.5f, -0.5f, 0.5f, 0.5f}},
        // Y(90) * Z(90): (sy sz, sy cz, cy sz, cy cz)
        {{0, 90, 90}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {{0, 180, 0}, {0, 1, 0, 0}},
        {{360, 0, 0}, {0, 0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectQuat(Quaternion::Euler(c.euler), c.q);
    }
}

TEST(RotationWorkedValues, EulerTurnsTheAxesAsTheEngineDoes) {
    ExpectVec(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right);  // yaw right
    ExpectVec(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down);   // pitch down
    ExpectVec(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up);       // roll
    // Roll first, then pitch, then yaw: right -> up -> forward -> right, up -> left -> left ->
    // forward.
    ExpectVec(Quaternion::Euler(90, 90, 90) * Vector3::right, Vector3::right);
    ExpectVec(Quaternion::Euler(90, 90, 90) * Vector3::up, Vector3::forward);
}

TEST(RotationWorkedValues, EulerReadBack) {
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, -90, 10}, {330, 270, 10}},
        {{0, 720.5f, 0}, {0, 0.5f, 0}},
        // Beyond 90 degrees of pitch the same rotation reads back with yaw and roll turned over.
        {{200, 0, 0}, {340, 180, 180}},
        // Straight down (x = 90): only y - z is defined, read back as yaw.
        {{90, 30, 20}, {90, 10, 0}},
        // Straight up (x = -90): only y + z is defined.
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        ExpectVec(Quaternion::Euler(c.in).eulerAngles(), c.out, 2e-3f);
    }
    // A tiny negative angle is kept rather than read as almost 360.
    EXPECT_NEAR(Quaternion::Euler(0, -0.001f, 0).eulerAngles().y, -0.001f, 1e-5f);
    EXPECT_NEAR(Quaternion::Euler(0, -0.01f, 0).eulerAngles().y, 359.99f, 1e-3f);
}

TEST(RotationWorkedValues, AngleAxis) {
    struct Case {
        float angle;
        Vector3 axis;
        Quaternion q;
    } cases[] = {
        {90, {0, 0, 2}, {0, 0, h, h}},  // the axis is normalised
        {-90, {1, 0, 0}, {-h, 0, 0, h}},
        {180, {0, 1, 0}, {0, 1, 0, 0}},
        {120, {1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {45, {0, 0, 0}, {0, 0, 0, 1}},  // zero axis: identity
        {30, {1, 0, 0}, {s15, 0, 0, c15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        ExpectQuat(Quaternion::AngleAxis(c.angle, c.axis), c.q);
    }
    float angle;
    Vector3 axis;
    Quaternion(0.5f, 0.5f, 0.5f, 0.5f).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 120, 1e-4f);
    ExpectVec(axis, {0.57735027f, 0.57735027f, 0.57735027f}, 1e-6f);
    Quaternion::identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(axis, Vector3::right);
}

TEST(RotationWorkedValues, LookAndFromTo) {
    ExpectQuat(Quaternion::LookRotation(Vector3::right), {0, h, 0, h});
    ExpectQuat(Quaternion::LookRotation(Vector3::back), {0, 1, 0, 0});
    // Forward along the up vector: the shortest turn from +Z.
    ExpectQuat(Quaternion::LookRotation(Vector3::up), {-h, 0, 0, h});
    ExpectQuat(Quaternion::LookRotation(Vector3::down), {h, 0, 0, h});
    ExpectQuat(Quaternion::LookRotation(Vector3::forward, Vector3::right), {0, 0, -h, h});
    ExpectQuat(Quaternion::FromToRotation(Vector3::right, Vector3::up), {0, 0, h, h});
    // Opposite: a half turn about an axis perpendicular to "from".
    ExpectQuat(Quaternion::FromToRotation(Vector3::forward, Vector3::back), {-1, 0, 0, 0});
    ExpectQuat(Quaternion::FromToRotation(Vector3::right, Vector3::left), {0, -1, 0, 0});
}

TEST(RotationWorkedValues, EqualityAndInverse) {
    Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_TRUE(q == Quaternion::Euler(10, 20, 30.01f));
    EXPECT_FALSE(q == Quaternion::Euler(10, 20, 30.5f));
    EXPECT_FALSE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));  // same rotation, but not ==
    ExpectQuat(Quaternion::Inverse({0, 0, h, h}), {0, 0, -h, h});
    ExpectQuat(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::identity);
    ExpectQuat(Quaternion::Normalize({0, 0, 3, 4}), {0, 0, 0.6f, 0.8f});
    EXPECT_FLOAT_EQ(Quaternion::Angle(Quaternion::identity, {0, 0, h, h}), 90);
    ExpectQuat(Quaternion::RotateTowards(Quaternion::identity, Quaternion::Euler(0, 90, 0), 30),
               Quaternion::Euler(0, 30, 0));
}

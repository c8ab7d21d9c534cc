// Property tests of the rotation math over many random values, checked against explicit
// rotation matrices built in double precision.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

using namespace engine;

namespace {

using M3 = std::array<std::array<double, 3>, 3>;
constexpr double kPi = 3.14159265358979323846;

M3 Mul(const M3& a, const M3& b) {
    // The braces zero the matrix, which the sums below add to.
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}
// Matrices here act on column vectors. A turn of 90 degrees takes +Y to +Z.
M3 RotX(double deg) {
    double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
// The signs are mirrored compared with the other two: 90 degrees takes +Z to +X.
M3 RotY(double deg) {
    double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
M3 RotZ(double deg) {
    double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
// Z applied first, then X, then Y.
M3 EulerZXY(double x, double y, double z) { return Mul(RotY(y), Mul(RotX(x), RotZ(z))); }

// Largest absolute difference over the upper left 3 x 3 part; translation is not looked at.
double MaxDiff(const Matrix4x4& m, const M3& e) {
    double d = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) d = std::max(d, std::fabs(m(i, j) - e[i][j]));
    return d;
}

bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Angle in degrees between two rotations, in double (Quaternion::Angle reads 0 below ~0.16 degrees).
float AngleBetween(const Quaternion& a, const Quaternion& b) {
    // The dot product of unit quaternions is the cosine of half the angle. Its absolute value is
    // taken because q and -q are the same rotation, so the result lies between 0 and 180: a dot of
    // 0 gives 2 * 90 = 180.
    double d = std::fabs(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                         static_cast<double>(a.z) * b.z + static_cast<double>(a.w) * b.w);
    // Rounding can push the dot just above 1, where acos would give NaN.
    return static_cast<float>(2.0 * std::acos(std::min(d, 1.0)) * 180.0 / kPi);
}
float Norm(const Quaternion& q) { return std::sqrt(Quaternion::Dot(q, q)); }
// Same rotation, whatever the sign.
bool SameRotation(const Quaternion& a, const Quaternion& b, float tol = 2e-6f) {
    // Near 1 the dot changes very slowly: the default tolerance of 2e-6 still admits about 0.23
    // degrees. It also fails when the lengths are off, since both quaternions are taken to be unit
    // ones.
    return std::fabs(std::fabs(Quaternion::Dot(a, b)) - 1.0f) < tol;
}

// Random inputs from a fixed seed, so a failing round can be repeated. The standard fixes the
// generator's output but not that of the distributions, so another standard library may give other
// values.
struct Random {
    std::mt19937 rng;
    explicit Random(unsigned seed) : rng(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    Quaternion Rotation() {
        // Uniform on the sphere of unit quaternions.
        std::normal_distribution<float> n;
        // Independent normal components favour no direction, which uniform ones would, towards the
        // corners of their cube.
        return Quaternion::Normalize({n(rng), n(rng), n(rng), n(rng)});
    }
    Vector3 Direction() {
        std::normal_distribution<float> n;
        Vector3 v;
        // Draws again when the vector is too short to give a dependable direction.
        do { v = {n(rng), n(rng), n(rng)}; } while (v.magnitude() < 1e-3f);
        return v.normalized();
    }
    Vector3 Point(float r) { return {Uniform(-r, r), Uniform(-r, r), Uniform(-r, r)}; }
};

// Compares two vectors by component. The locals evaluate each argument once, which matters where
// an argument draws random numbers. It is built on ASSERT_NEAR, so the first failing component
// leaves the test function, and a loop of thousands of rounds reports one failure. It therefore
// works only in functions returning void.
#define EXPECT_VEC_NEAR(a, b, tol)          \
    do {                                    \
        Vector3 a_ = (a), b_ = (b);         \
        ASSERT_NEAR(a_.x, b_.x, tol);       \
        ASSERT_NEAR(a_.y, b_.y, tol);       \
        ASSERT_NEAR(a_.z, b_.z, tol);       \
    } while (0)

constexpr int kCount = 5000;

}  // namespace

TEST(RotationProperty, QuaternionToMatrixAndBack) {
    Random r(1);
    for (int i = 0; i < kCount; ++i) {
        Quaternion q = r.Rotation();
        Matrix4x4 m = Matrix4x4::Rotate(q);
        // The conversion back may return -q, so the rotations are compared, not the components.
        ASSERT_TRUE(SameRotation(m.rotation(), q)) << i;
        // The matrix rotates as the quaternion does.
        Vector3 v = r.Point(10);
        EXPECT_VEC_NEAR(m.MultiplyVector(v), q * v, 1e-4f);
        // With a scale (one axis mirrored) the rotation and scale still come back.
        Vector3 s{r.Uniform(0.1f, 5), r.Uniform(0.1f, 5), r.Uniform(0.1f, 5)};
        // A mirrored matrix shows that an axis is flipped but not which one, since a flip of
        // another axis differs from it by a rotation. The check below expects the sign back on x,
        // so x is the one mirrored here.
        if (i % 2) s.x = -s.x;
        Matrix4x4 trs = Matrix4x4::TRS(r.Point(50), q, s);
        EXPECT_VEC_NEAR(trs.lossyScale(), s, 1e-4f);
        ASSERT_TRUE(SameRotation(trs.rotation(), q, 1e-5f)) << i;
    }
}

TEST(RotationProperty, EulerMatchesExplicitZxyMatricesAndReadsBack) {
    Random r(2);
    for (int i = 0; i < kCount; ++i) {
        // Goes well past one turn both ways, so angles outside 0 to 360 have to work too.
        float x = r.Uniform(-360, 720), y = r.Uniform(-360, 720), z = r.Uniform(-360, 720);
        Quaternion q = Quaternion::Euler(x, y, z);
        ASSERT_NEAR(Norm(q), 1.0f, 1e-6f);
        ASSERT_LT(MaxDiff(Matrix4x4::Rotate(q), EulerZXY(x, y, z)), 2e-6) << x << " " << y << " " << z;
        // The same as the three axis rotations composed.
        Quaternion composed = Quaternion::AngleAxis(y, Vector3::up) * Quaternion::AngleAxis(x, Vector3::right) *
                              Quaternion::AngleAxis(z, Vector3::forward);
        ASSERT_TRUE(SameRotation(q, composed));

        Vector3 e = q.eulerAngles();
        for (float a : {e.x, e.y, e.z}) {
            // Rounding may leave an angle slightly below 0. The upper bound is lower by the same
            // amount, 360 - 0.00573 = 359.99427, so the accepted range is still one turn long.
            ASSERT_GE(a, -0.005729578f);
            ASSERT_LE(a, 359.99427f);
        }
        // The angles may differ from those put in, so the rotations are compared. A pitch of 100
        // reads back as 80, with yaw and roll each turned by 180.
        ASSERT_LT(MaxDiff(Matrix4x4::Rotate(Quaternion::Euler(e)), EulerZXY(x, y, z)), 1e-5) << i;
        // Pitch is read back in [-90, 90] (as [0, 90] and [270, 360)).
        ASSERT_TRUE(e.x <= 90.001f || e.x >= 269.999f) << e.x;
    }
}

TEST(RotationProperty, EulerReadBackIsExactInsideTheCanonicalRange) {
    Random r(3);
    for (int i = 0; i < kCount; ++i) {
        // Pitch stays a degree clear of the poles, where yaw and roll cannot be told apart, and
        // the upper limit of 359.9 keeps the others from wrapping to 0.
        float x = r.Uniform(-89, 89), y = r.Uniform(0, 359.9f), z = r.Uniform(0, 359.9f);
        Vector3 e = Quaternion::Euler(x, y, z).eulerAngles();
        // Negative pitch reads back from the top of the turn: -30 comes as 330.
        ASSERT_NEAR(e.x, x < 0 ? x + 360 : x, 2e-3f);
        ASSERT_NEAR(e.y, y, 2e-3f);
        ASSERT_NEAR(e.z, z, 2e-3f);
    }
}

TEST(RotationProperty, NearStraightUpOrDownStillReadsBackTheSameRotation) {
    Random r(4);
    for (int i = 0; i < 1000; ++i) {
        // Closes in on the poles by powers of ten: round 0 lies within 3 degrees of -90, round 3
        // within 0.003 of +90.
        float x = (i % 2 ? 90.0f : -90.0f) + r.Uniform(-3, 3) * std::pow(10.0f, -static_cast<float>(i % 6));
        float y = r.Uniform(0, 360), z = r.Uniform(0, 360);
        Quaternion q = Quaternion::Euler(x, y, z);
        Vector3 e = q.eulerAngles();
        ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z));
        // At a pole yaw and roll turn about the same axis, so many pairs describe one rotation and
        // the angles themselves cannot be compared.
        ASSERT_LT(MaxDiff(Matrix4x4::Rotate(Quaternion::Euler(e)), EulerZXY(x, y, z)), 1e-5) << x;
    }
}

TEST(RotationProperty, ProductOrder) {
    Random r(5);
    for (int i = 0; i < kCount; ++i) {
        Quaternion a = r.Rotation(), b = r.Rotation();
        Vector3 v = r.Point(10);
        // a * b applies b first.
        EXPECT_VEC_NEAR((a * b) * v, a * (b * v), 1e-4f);
        // The lambda copies the matrix product into the form MaxDiff takes. Matrices and
        // quaternions must multiply in the same order.
        ASSERT_LT(MaxDiff(Matrix4x4::Rotate(a * b), [&] {
                      Matrix4x4 m = Matrix4x4::Rotate(a) * Matrix4x4::Rotate(b);
                      M3 e;
                      for (int row = 0; row < 3; ++row)
                          for (int c = 0; c < 3; ++c) e[row][c] = m(row, c);
                      return e;
                  }()),
                  1e-5);
        ASSERT_EQ(a * Quaternion::Inverse(a), Quaternion::identity);
        // Products depend on order, so the inverse is checked from both sides.
        ASSERT_EQ(Quaternion::Inverse(a) * a, Quaternion::identity);
        EXPECT_VEC_NEAR(Quaternion::Inverse(a) * (a * v), v, 1e-4f);
    }
}

TEST(RotationProperty, AngleAxisRoundTripAndAngle) {
    Random r(6);
    for (int i = 0; i < kCount; ++i) {
        // Stays off 0 and 360, where there is no turn and so no axis to read back.
        float angle = r.Uniform(0.01f, 359.99f);
        // The axis has any length from 0.01 to 10, so AngleAxis has to normalise it.
        Vector3 axis = r.Direction() * r.Uniform(0.01f, 10);
        Quaternion q = Quaternion::AngleAxis(angle, axis);
        float backAngle;
        Vector3 backAxis;
        q.ToAngleAxis(backAngle, backAxis);
        // Angles above 180 come back as they were, not as the shorter turn about the opposite
        // axis.
        ASSERT_NEAR(backAngle, angle, 0.02f);
        EXPECT_VEC_NEAR(backAxis, axis.normalized(), 1e-3f);
        // Rotating a vector perpendicular to the axis turns it by the angle.
        Vector3 perp = Vector3::Cross(axis, r.Direction()).normalized();
        // A random direction parallel to the axis gives no perpendicular.
        if (perp == Vector3::zero) continue;
        // The angle between two vectors is at most 180, so a turn of 270 is measured as 90.
        ASSERT_NEAR(Vector3::Angle(perp, q * perp), angle <= 180 ? angle : 360 - angle, 0.02f);
        ASSERT_NEAR(AngleBetween(Quaternion::identity, q), angle <= 180 ? angle : 360 - angle, 0.05f);
    }
}

TEST(RotationProperty, SlerpEndpointsAndShortestPath) {
    Random r(7);
    for (int i = 0; i < kCount; ++i) {
        Quaternion a = r.Rotation(), b = r.Rotation();
        float full = AngleBetween(a, b);
        ASSERT_LE(full, 180.0f);
        // Wide enough for pairs so close together that Quaternion::Angle reads 0.
        ASSERT_NEAR(Quaternion::Angle(a, b), full, 0.17f);
        ASSERT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0), a));
        ASSERT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1), b));
        ASSERT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1), a));  // clamped
        ASSERT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2), b));
        float t = r.Uniform(0, 1);
        Quaternion s = Quaternion::Slerp(a, b, t);
        ASSERT_NEAR(Norm(s), 1.0f, 1e-5f);
        // Constant angular speed along the short arc, whichever sign b carries.
        ASSERT_NEAR(AngleBetween(a, s), t * full, 0.05f) << full;
        // The two parts share the arc by t: with 120 degrees between a and b, t = 0.25 leaves 30
        // to a and 90 to b.
        ASSERT_NEAR(AngleBetween(s, b), (1 - t) * full, 0.05f);
        // The same rotation as b with the opposite sign. Slerp has to notice a negative dot
        // product, or it would go the long way round for one of the two.
        Quaternion flipped{-b.x, -b.y, -b.z, -b.w};
        ASSERT_TRUE(SameRotation(Quaternion::Slerp(a, flipped, t), s));
        // Unclamped slerp goes on past the end along the same great circle.
        if (full < 80) {
            // AngleBetween folds at 180, so a doubled angle is readable only below that: 2 * 100
            // would be measured as 160. The limit of 80 stays clear of it.
            ASSERT_NEAR(AngleBetween(a, Quaternion::SlerpUnclamped(a, b, 2)), 2 * full, 0.05f);
        }
        // A step larger than the distance stops at b and does not overshoot.
        ASSERT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 360), b));
        if (full > 1) {
            // Checked only when the two are more than a degree apart, as a closer target would be
            // reached before the full step.
            ASSERT_NEAR(AngleBetween(a, Quaternion::RotateTowards(a, b, 1)), 1.0f, 0.02f);
        }
    }
}

TEST(RotationProperty, LerpEndpointsNormalisedAndShortestPath) {
    Random r(8);
    for (int i = 0; i < kCount; ++i) {
        Quaternion a = r.Rotation(), b = r.Rotation();
        float full = AngleBetween(a, b);
        ASSERT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0), a));
        ASSERT_TRUE(SameRotation(Quaternion::Lerp(a, b, 1), b));
        ASSERT_TRUE(SameRotation(Quaternion::Lerp(a, b, 5), b));  // clamped
        float t = r.Uniform(0, 1);
        Quaternion l = Quaternion::Lerp(a, b, t);
        ASSERT_NEAR(Norm(l), 1.0f, 1e-5f);
        // On the short arc: the two parts add up to the whole angle.
        ASSERT_NEAR(AngleBetween(a, l) + AngleBetween(l, b), full, 0.05f);
        Quaternion flipped{-b.x, -b.y, -b.z, -b.w};
        ASSERT_TRUE(SameRotation(Quaternion::Lerp(a, flipped, t), l));
        // Halfway, symmetry makes both methods agree. Elsewhere Lerp's angular speed varies, so no
        // other t is compared.
        ASSERT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Slerp(a, b, 0.5f), 1e-5f));
    }
}

TEST(RotationProperty, LookRotationPointsForwardWithUpInPlane) {
    Random r(9);
    for (int i = 0; i < kCount; ++i) {
        Vector3 f = r.Direction() * r.Uniform(0.01f, 100), up = r.Direction() * r.Uniform(0.1f, 3);
        // Leaves out directions within about 0.57 degrees of parallel, where the plane of the two
        // is poorly defined. The next test takes the parallel cases.
        if (Vector3::Cross(f.normalized(), up.normalized()).magnitude() < 1e-2f) continue;
        Quaternion q = Quaternion::LookRotation(f, up);
        ASSERT_NEAR(Norm(q), 1.0f, 1e-5f);
        EXPECT_VEC_NEAR(q * Vector3::forward, f.normalized(), 1e-5f);
        Vector3 qUp = q * Vector3::up;
        // The cross product is normal to the plane of f and up. A zero dot puts the turned up axis
        // in that plane, and the next check puts it on the same side as up.
        ASSERT_NEAR(Vector3::Dot(qUp, Vector3::Cross(f, up).normalized()), 0.0f, 1e-5f);
        ASSERT_GT(Vector3::Dot(qUp, up), 0.0f);
        // Left-handed basis: right = up x forward.
        EXPECT_VEC_NEAR(q * Vector3::right, Vector3::Cross(qUp, q * Vector3::forward), 1e-5f);
        // The matrix LookAt places the same rotation at "from".
        Vector3 from = r.Point(10);
        // LookAt takes a target point, not a direction, hence from + f.
        Matrix4x4 m = Matrix4x4::LookAt(from, from + f, up);
        // One unit along local forward lands one unit from "from" towards the target, however long
        // f is.
        EXPECT_VEC_NEAR(m.MultiplyPoint3x4(Vector3::forward), from + f.normalized(), 1e-4f);
    }
}

TEST(RotationProperty, LookRotationDegenerateInputsGiveDefinedRotations) {
    Random r(10);
    // Zero forward: identity.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    // A forward this short counts as zero, so its direction is ignored.
    EXPECT_EQ(Quaternion::LookRotation(Vector3(1e-7f, 0, 0), Vector3::up), Quaternion::identity);
    for (int i = 0; i < kCount; ++i) {
        Vector3 f = r.Direction();
        // Up parallel or opposite to forward, or zero: the shortest turn from +Z to forward.
        for (Vector3 up : {f, -f * 3.0f, Vector3::zero, f * 1e-7f}) {
            // Up gives no usable roll in any of these four cases. The last is not zero but is too
            // short to count.
            Quaternion q = Quaternion::LookRotation(f, up);
            ASSERT_TRUE(IsFinite(q));
            ASSERT_NEAR(Norm(q), 1.0f, 1e-5f);
            EXPECT_VEC_NEAR(q * Vector3::forward, f, 1e-4f);
            ASSERT_TRUE(SameRotation(q, Quaternion::FromToRotation(Vector3::forward, f)));
        }
    }
    // Back is exactly opposite to +Z, so the turn has no unique axis and one has to be chosen.
    for (Vector3 f : {Vector3::up, Vector3::down, Vector3::back, Vector3::forward}) {
        Quaternion q = Quaternion::LookRotation(f);
        ASSERT_TRUE(IsFinite(q));
        EXPECT_VEC_NEAR(q * Vector3::forward, f, 1e-6f);
    }
}

TEST(RotationProperty, FromToRotationIncludingParallelOppositeAndZero) {
    Random r(11);
    for (int i = 0; i < kCount; ++i) {
        Vector3 from = r.Direction() * r.Uniform(0.01f, 50), to = r.Direction() * r.Uniform(0.01f, 50);
        Quaternion q = Quaternion::FromToRotation(from, to);
        ASSERT_NEAR(Norm(q), 1.0f, 1e-5f);
        // A rotation keeps lengths, so unit vectors are compared although the inputs differ in
        // length.
        EXPECT_VEC_NEAR(q * from.normalized(), to.normalized(), 1e-4f);
        // The shortest such rotation: its angle is the angle between the vectors.
        ASSERT_NEAR(AngleBetween(Quaternion::identity, q), Vector3::Angle(from, to), 0.05f);

        // Parallel: identity. Opposite (exactly or nearly): a half turn, never NaN.
        ASSERT_EQ(Quaternion::FromToRotation(from, from * 3.0f), Quaternion::identity);
        // The offset is scaled by the length of "from", so the vector is equally close to opposite
        // for inputs of 0.01 and of 50.
        Vector3 nearlyOpposite = -from + Vector3(1e-6f, -1e-6f, 1e-6f) * from.magnitude();
        for (Vector3 opp : {-from, -from * 0.5f, nearlyOpposite}) {
            Quaternion h = Quaternion::FromToRotation(from, opp);
            ASSERT_TRUE(IsFinite(h));
            ASSERT_NEAR(Norm(h), 1.0f, 1e-5f);
            // The tolerance is wider than above because the cross product of nearly opposite
            // vectors is tiny and loses precision.
            EXPECT_VEC_NEAR(h * from.normalized(), opp.normalized(), 1e-3f);
        }
        // Zero vectors: identity.
        ASSERT_EQ(Quaternion::FromToRotation(Vector3::zero, to), Quaternion::identity);
        ASSERT_EQ(Quaternion::FromToRotation(from, Vector3::zero), Quaternion::identity);
    }
    // A half turn needs some axis perpendicular to the input. Any fixed helper direction along a
    // main axis is parallel to one of these, so the choice has to adapt.
    for (Vector3 axis : {Vector3::right, Vector3::up, Vector3::forward, Vector3::left, Vector3::down, Vector3::back}) {
        Quaternion h = Quaternion::FromToRotation(axis, -axis);
        ASSERT_TRUE(IsFinite(h));
        EXPECT_VEC_NEAR(h * axis, -axis, 1e-6f);
    }
}

TEST(RotationProperty, MatrixInverseAndTrs) {
    Random r(12);
    for (int i = 0; i < kCount; ++i) {
        Vector3 p = r.Point(100);
        Quaternion q = r.Rotation();
        Vector3 s{r.Uniform(0.2f, 4), r.Uniform(0.2f, 4), r.Uniform(0.2f, 4)};
        // Every third round mirrors y, so negative determinants are covered too.
        if (i % 3 == 0) s.y = -s.y;
        Matrix4x4 m = Matrix4x4::TRS(p, q, s);
        // TRS is translate * rotate * scale, applied to a point as scale, rotate, translate.
        Vector3 v = r.Point(10);
        EXPECT_VEC_NEAR(m.MultiplyPoint3x4(v), p + q * Vector3::Scale(s, v), 1e-3f);
        // For a TRS matrix the bottom row is 0, 0, 0, 1, so the full form with its division by w
        // agrees with the 3 x 4 one.
        EXPECT_VEC_NEAR(m.MultiplyPoint(v), m.MultiplyPoint3x4(v), 1e-3f);
        // Directions are not moved, so p is missing from the expected value.
        EXPECT_VEC_NEAR(m.MultiplyVector(v), q * Vector3::Scale(s, v), 1e-3f);
        Matrix4x4 composed = Matrix4x4::Translate(p) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(s);
        for (int k = 0; k < 16; ++k) ASSERT_NEAR(m[k], composed[k], 1e-4f);
        // A rotation has determinant 1, which leaves the product of the scales. That runs in size
        // from 0.008 to 64, so the tolerance is relative.
        ASSERT_NEAR(m.determinant(), s.x * s.y * s.z, 1e-3f * std::fabs(s.x * s.y * s.z));

        Matrix4x4 inv = m.inverse();
        Matrix4x4 id = m * inv;
        for (int k = 0; k < 16; ++k) ASSERT_NEAR(id[k], Matrix4x4::identity[k], 1e-4f) << k;
        // There and back again for a point, with more room because the errors of both steps add
        // up.
        EXPECT_VEC_NEAR(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(v)), v, 2e-3f);
        // The inverse undoes the parts in reverse: translation first, then rotation, then scale.
        // No scale is smaller than 0.2 in size, so the divisions are well behaved.
        Matrix4x4 expected = Matrix4x4::Scale({1 / s.x, 1 / s.y, 1 / s.z}) *
                             Matrix4x4::Rotate(Quaternion::Inverse(q)) * Matrix4x4::Translate(-p);
        for (int k = 0; k < 16; ++k) ASSERT_NEAR(inv[k], expected[k], 1e-3f) << k;
    }
}

TEST(RotationProperty, CoincidentOppositeAndUnnormalisedInputsStayFinite) {
    Random r(13);
    for (int i = 0; i < 1000; ++i) {
        Quaternion q = r.Rotation();
        Quaternion neg{-q.x, -q.y, -q.z, -q.w};
        Quaternion big{q.x * 3, q.y * 3, q.z * 3, q.w * 3};
        // Its dot with q is -xy + xy - zw + zw = 0, so the two are equally far apart either way
        // round.
        Quaternion ortho{-q.y, q.x, -q.w, q.z};  // dot 0: a half turn away
        // Runs outside 0 to 1 on both sides, so clamped and unclamped versions meet values beyond
        // their ends.
        float t = r.Uniform(-0.5f, 1.5f);
        // For q with itself or its negative the angle between them is zero, and the usual slerp
        // weights would divide by its sine. The results must still be finite and of unit length.
        for (const Quaternion& s : {Quaternion::Slerp(q, q, t), Quaternion::Slerp(q, neg, t),
                                    Quaternion::SlerpUnclamped(q, neg, t), Quaternion::Lerp(q, neg, t),
                                    Quaternion::LerpUnclamped(q, ortho, t), Quaternion::Slerp(q, ortho, t)}) {
            ASSERT_TRUE(IsFinite(s));
            ASSERT_NEAR(Norm(s), 1.0f, 1e-5f);
        }
        ASSERT_TRUE(SameRotation(Quaternion::Slerp(q, neg, t), q));
        // A scaled quaternion is the same rotation.
        Vector3 e = big.eulerAngles();
        // Reading the angles of a quaternion of length 3 is right only if its length is divided
        // out first.
        ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 1e-5f));
        float angle;
        Vector3 axis;
        big.ToAngleAxis(angle, axis);
        ASSERT_TRUE(SameRotation(Quaternion::AngleAxis(angle, axis), q, 1e-5f));
        ASSERT_NEAR(Quaternion::Angle(q, ortho), 180.0f, 1e-3f);
    }
    float angle;
    Vector3 axis;
    // The identity with its sign turned: the vector part is zero, so there is no axis to read, and
    // normalising it carelessly would give NaN.
    Quaternion(0, 0, 0, -1).ToAngleAxis(angle, axis);
    EXPECT_TRUE(std::isfinite(angle) && std::isfinite(axis.x));
    // The zero quaternion is no rotation, yet it has a defined result: zero angles here, and the
    // identity when normalised.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).eulerAngles(), Vector3::zero);
    EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::identity);
}

/*
 * Pins the axis and scale conversion between model files and engine space with worked numbers, NaN
 * and infinity inputs, and a randomised property. Conversions of three floats to a vector share
 * one table loop; rotations are checked apart because they take four floats and return a
 * quaternion. The property test ties the position and rotation conversions together, so changing
 * the signs of one without the other makes it fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "model/ModelSpace.h"

using engine::Quaternion;
using engine::Vector3;
using Figura::Util::ModelSpace;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct VectorCase {
    const char* name;
    Vector3 (*convert)(float, float, float);
    Vector3 in;
    Vector3 expected;
};

// Position can also be called with a scale as fourth argument, so this wrapper gives the table a
// function pointer of the three-float type it stores.
Vector3 Pos(float x, float y, float z) { return ModelSpace::Position(x, y, z); }

}  // namespace

TEST(ModelSpace, AmplifierIsTheFloatNearestPointZeroEight) {
    // Widening a float to double is exact, so this pins the stored value; the double literal 0.08
    // would not compare equal.
    EXPECT_EQ(static_cast<double>(ModelSpace::WorldSizeAmplifier), 0.07999999821186066);
    EXPECT_EQ(ModelSpace::RadToDeg, 57.29578f);
}

TEST(ModelSpace, WorkedValues) {
    const VectorCase cases[] = {
        {"position", Pos, {1, 2, 3}, {-0.08f, 0.16f, -0.24f}},
        {"position negative", Pos, {-10, -5, -25}, {0.8f, -0.4f, 2.0f}},
        {"size keeps signs", ModelSpace::Size, {-1, 2, -3}, {-0.08f, 0.16f, -0.24f}},
        {"euler", ModelSpace::EulerDegrees, {1.5707964f, 3.1415927f, -0.7853982f}, {-90.0f, 180.0f, 45.0f}},
        {"motion position", ModelSpace::MirrorPosition, {1, 2, 3}, {-1, 2, -3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 r = c.convert(c.in.x, c.in.y, c.in.z);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.z, c.expected.z);
    }
    Quaternion q = ModelSpace::Rotation(0.1f, 0.2f, 0.3f, 0.9f);
    EXPECT_EQ(q.x, -0.1f);
    EXPECT_EQ(q.y, 0.2f);
    EXPECT_EQ(q.z, -0.3f);
    EXPECT_EQ(q.w, 0.9f);
    EXPECT_EQ(ModelSpace::Position(1, 1, 1, 1.0f), Vector3(-1, 1, -1));
}

TEST(ModelSpace, NaNBecomesZeroAndInfinityPasses) {
    // Both axes that change sign are covered: -infinity on z comes out as +infinity, while y keeps
    // its sign.
    Vector3 p = ModelSpace::Position(kNaN, kInf, -kInf);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, kInf);
    EXPECT_EQ(p.z, kInf);
    Vector3 s = ModelSpace::Size(kNaN, -kInf, 1);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.y, -kInf);
    Quaternion q = ModelSpace::Rotation(kNaN, kNaN, kNaN, kNaN);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.w, 0.0f);
    Vector3 e = ModelSpace::EulerDegrees(kNaN, 0, kInf);
    EXPECT_EQ(e.x, 0.0f);
    EXPECT_EQ(e.z, -kInf);
}

// Converting a rotated point equals rotating the converted point by the converted rotation: the
// quaternion mirroring matches the position mirroring.
TEST(ModelSpace, RotationConversionMatchesPositionConversion) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        Quaternion fileRot = Quaternion::Normalize({u(rng), u(rng), u(rng), u(rng)});
        // Points lie up to 20 * sqrt(3), about 34.6, from the origin. Position shrinks that to
        // about 2.8, while MirrorPosition keeps full size, hence its tolerance ten times wider.
        Vector3 p{u(rng) * 20, u(rng) * 20, u(rng) * 20};
        Vector3 rotated = fileRot * p;
        Vector3 a = ModelSpace::Position(rotated.x, rotated.y, rotated.z);
        Vector3 b = ModelSpace::Rotation(fileRot.x, fileRot.y, fileRot.z, fileRot.w) *
                    ModelSpace::Position(p.x, p.y, p.z);
        ASSERT_NEAR(a.x, b.x, 1e-4f);
        ASSERT_NEAR(a.y, b.y, 1e-4f);
        ASSERT_NEAR(a.z, b.z, 1e-4f);
        Vector3 m = ModelSpace::MirrorPosition(rotated.x, rotated.y, rotated.z);
        Vector3 n = ModelSpace::MirrorRotation(fileRot.x, fileRot.y, fileRot.z, fileRot.w) *
                    ModelSpace::MirrorPosition(p.x, p.y, p.z);
        ASSERT_NEAR(m.x, n.x, 1e-3f);
        ASSERT_NEAR(m.z, n.z, 1e-3f);
    }
}

TEST(ModelSpace, MirroredEulerDegreesNegateXAndZ) {
    EXPECT_EQ(ModelSpace::MirrorEulerDegrees(30, 40, 50), Quaternion::Euler(-30, 40, -50));
}

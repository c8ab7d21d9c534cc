// The easing curve solver and the rotation arithmetic through Euler angles.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "motion/BezierCurve.h"
#include "motion/VMD.h"
#include "motion/VMDReader.h"

using namespace RendoVMDReader;
using engine::Quaternion;

namespace {
BezierCurve Curve(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) { return {{{x1, y1}, {x2, y2}}}; }
// Both control points lie on the diagonal, so the curve gives back its input. They also mirror
// each other, as 20 + 107 = 127.
const BezierCurve kLinear = Curve(20, 20, 107, 107);
}  // namespace

// The step counts are part of the contract, since they show where the halving of t stops. With
// both points at zero x is t cubed, so x = 0.5 needs t near 0.7937. At the start t goes from 1/2
// through 15 halvings to 2^-16, where the value is about 3 x 20/127 x 2^-16 = 7.2e-6.
TEST(BezierEasing, ReferenceValues) {
    struct Case {
        const char* what;
        BezierCurve curve;
        int current, begin, end;
        int iterations;
        float t, value, tolerance;
    };
    const Case cases[] = {
        {"halfway on the linear curve stops at once", kLinear, 5, 0, 10, 1, 0.5f, 0.5f, 1e-7f},
        {"both points at zero stop after 12 steps", Curve(0, 0, 0, 0), 5, 0, 10, 12, 0.7937012f, 0.5000012f, 1e-7f},
        {"the start is not 0: 15 steps down to 2^-16", kLinear, 0, 0, 10, 15, 1.0f / 65536, 7.2e-6f, 1e-7f},
        {"the end is not 1", kLinear, 10, 0, 10, 15, 1.0f - 1.0f / 65536, 0.9999928f, 1e-7f},
        {"begin and end need not start at 0", kLinear, 105, 100, 110, 1, 0.5f, 0.5f, 1e-7f},
    };
    for (const Case& c : cases) {
        float x = static_cast<float>(c.current - c.begin) / static_cast<float>(c.end - c.begin);
        BezierSolution s = SolveBezierCurve(c.curve, x);
        EXPECT_EQ(s.iterations, c.iterations) << c.what;
        EXPECT_NEAR(s.t, c.t, 1e-7f) << c.what;
        EXPECT_NEAR(s.value, c.value, c.tolerance) << c.what;
        // The comparison is exact, so the frame-based call must arrive at the same float x as the
        // division above.
        EXPECT_EQ(BezierCurveValue(c.curve, c.current, c.begin, c.end), s.value) << c.what;
    }
}

TEST(BezierEasing, EaseInOutCurveIsMonotonicAndSymmetric) {
    // Point symmetry needs the two points to add up to 127 on each axis: 64 + 63 and 0 + 127.
    const BezierCurve easeInOut = Curve(64, 0, 63, 127);  // point-symmetric about the middle
    float previous = -1.0f;
    for (int f = 0; f <= 30; ++f) {
        float v = BezierCurveValue(easeInOut, f, 0, 30);
        // The solver stops at an approximate t, so neighbouring values get a little slack.
        EXPECT_GE(v, previous - 1e-5f) << f;
        EXPECT_NEAR(v + BezierCurveValue(easeInOut, 30 - f, 0, 30), 1.0f, 2e-4f) << f;
        previous = v;
    }
    EXPECT_LT(BezierCurveValue(easeInOut, 5, 0, 30), 5.0f / 30) << "slow start";
}

TEST(BezierEasing, KeyCurvesArePickedByName) {
    VMD::BoneKeyFrame::Interpolation bone;
    // The two curves differ slightly at the middle, 0.5000012 against exactly 0.5, which reveals
    // which one was picked.
    bone.Rotation = Curve(0, 0, 0, 0);
    bone.X = kLinear;
    using Bone = VMD::BoneKeyFrame::Interpolation::BezierCurveNames;
    EXPECT_NEAR(bone.GetInterpolationValue(Bone::Rotation, 5, 0, 10), 0.5000012f, 1e-7f);
    EXPECT_EQ(bone.GetInterpolationValue(Bone::X, 5, 0, 10), 0.5f);
    VMD::CameraKeyFrame::Interpolation camera;
    camera.Angle = kLinear;
    using Camera = VMD::CameraKeyFrame::Interpolation::BezierCurveNames;
    EXPECT_EQ(camera.GetInterpolationValue(Camera::Angle, 5, 0, 10), 0.5f);
    // The enumerators serve as indices, so the order of the array must follow the enum. Comparing
    // addresses shows that the entry is the member itself and not a copy.
    EXPECT_EQ(camera.BezierCurves()[static_cast<int>(Camera::Distance)], &camera.Distance);
}

TEST(BezierEasing, ExtremeFrameNumbersDoNotOverflow) {
    // The span INT_MAX - INT_MIN is 2^32 - 1 and does not fit an int, so the differences have to
    // be taken in a wider type.
    float v = BezierCurveValue(kLinear, INT_MAX, INT_MIN, INT_MAX);
    EXPECT_NEAR(v, 1.0f, 1e-4f);
    EXPECT_NEAR(BezierCurveValue(kLinear, 0, INT_MIN, INT_MAX), 0.5f, 1e-4f);
}

TEST(RotationArithmetic, PlusAndMinusGoThroughEulerAngles) {
    // The last entry has a negative w, which covers the half of the quaternions that Euler does
    // not have to produce.
    const Quaternion rotations[] = {
        Quaternion::identity,
        Quaternion::Euler(30, 0, 0),
        Quaternion::Euler(10, 200, -45),
        Quaternion::Euler(-89, 5, 170),
        Quaternion::Normalize(Quaternion(-0.3f, 0.5f, 0.1f, -0.8f)),
    };
    for (const Quaternion& q : rotations) {
        Quaternion p = RendoVMDQuaternionExtentions::PlusRotation(Quaternion::identity, q);
        // q and -q are the same rotation, hence the absolute value of the dot product.
        EXPECT_NEAR(std::fabs(Quaternion::Dot(p, q)), 1.0f, 1e-5f) << "q or -q";
        Quaternion m = RendoVMDQuaternionExtentions::MinusRotation(q, q);
        EXPECT_NEAR(std::fabs(Quaternion::Dot(m, Quaternion::identity)), 1.0f, 1e-6f);
    }
    // The angles are added axis by axis, 10 + 5, 20 + 6 and 30 + 7, which in general is not the
    // same as multiplying the quaternions.
    Quaternion sum = RendoVMDQuaternionExtentions::PlusRotation(Quaternion::Euler(10, 20, 30), Quaternion::Euler(5, 6, 7));
    EXPECT_TRUE(sum == Quaternion::Euler(15, 26, 37));
    Quaternion difference = RendoVMDQuaternionExtentions::MinusRotation(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0));
    EXPECT_TRUE(difference == Quaternion::Euler(0, 340, 0));
}

#include <gtest/gtest.h>

#include <limits>

#include "engine/AnimationCurve.h"

using engine::AnimationCurve;
using engine::Keyframe;

TEST(AnimationCurve, HermiteBetweenKeysAndHeldOutside) {
    // Tangent 2 at both ends of [0, 1] from 0 to 1: h10*2 + h01 + h11*2.
    AnimationCurve c({Keyframe(0, 0, 0, 2), Keyframe(1, 1, 2, 0)});
    auto hermite = [](float s) {
        float s2 = s * s, s3 = s2 * s;
        return (s3 - 2 * s2 + s) * 2 + (-2 * s3 + 3 * s2) + (s3 - s2) * 2;
    };
    for (float t : {0.1f, 0.25f, 0.5f, 0.9f}) EXPECT_NEAR(c.Evaluate(t), hermite(t), 1e-6f) << t;
    EXPECT_EQ(c.Evaluate(-5), 0);
    EXPECT_EQ(c.Evaluate(7), 1);
    EXPECT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
    EXPECT_EQ(AnimationCurve({Keyframe(3, 4)}).Evaluate(-1), 4);
}

TEST(AnimationCurve, LinearConstantEaseInOutAndSteps) {
    struct Case {
        const char* name;
        AnimationCurve curve;
        float t, expected;
    };
    float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"linear middle", AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1.0f},
        {"linear uneven span", AnimationCurve::Linear(1, 10, 3, 0), 2.5f, 2.5f},
        {"constant", AnimationCurve::Constant(0, 1, 0.7f), 0.3f, 0.7f},
        {"ease middle", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease quarter", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"step on an infinite tangent", AnimationCurve({Keyframe(0, 1, 0, inf), Keyframe(1, 5)}), 0.99f, 1.0f},
        {"one-point linear", AnimationCurve::Linear(1, 2, 1, 3), 5.0f, 2.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-6f) << c.name;
}

TEST(AnimationCurve, AddKeyKeepsTimeOrderAndRefusesATakenTime) {
    AnimationCurve c;
    EXPECT_EQ(c.AddKey(1, 10), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(0.5f, 5), 1);
    EXPECT_EQ(c.AddKey(0.5f, 99), -1);
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys()[1].value, 5);
    EXPECT_EQ(c.keys()[2].time, 1);
}

/*
 * Runs the position, scalar and rotation Kalman filters on known samples and compares their
 * estimates and stored state. A call to Update takes a sample with a step length, or with an
 * absolute time for rotation, predicts the state, corrects it and returns the estimate. State
 * carries over between calls, so the order of the updates within a test matters. Bad samples and
 * unusable steps are checked for what they leave unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "physics/PositionKalmanFilter.h"

using engine::Vector3;
using namespace Mathematics::Extensions;

namespace {
// A tolerance of 0 demands equal components, which the tests use for state that must not move.
void ExpectNear(const Vector3& v, float x, float y, float z, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}
}  // namespace

TEST(KalmanFilter, ConstructionSetsStateAndNoise) {
    // The state is position, velocity, then acceleration, which starts at zero. The third argument
    // scales the process noise; the last three are exponents of the measurement noise, one for
    // each group of three: e^3 = 20.0855, e^7 = 1096.63, e^12 = 162754.79.
    PositionKalmanFilter f(Vector3(1, 2, 3), Vector3(4, 5, 6), 1, 3, 7, 12);
    EXPECT_TRUE(f.currentState.Equals(float9(1, 2, 3, 4, 5, 6, 0, 0, 0)));
    EXPECT_TRUE(f.fliterNoiseCovMat.Equals(float9x9::identity));
    EXPECT_TRUE(f.processNoiseCovMat.Equals(float9x9::identity));
    EXPECT_TRUE(f.transitionMat.Equals(float9x9::identity));
    float want[9] = {20.085537f, 20.085537f, 20.085537f, 1096.6332f, 1096.6332f, 1096.6332f,
                     162754.79f, 162754.79f, 162754.79f};
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 9; ++k) EXPECT_EQ(f.measurementNoiseCovMat[i][k], i == k ? want[i] : 0.0f);

    // Changing the parameters rebuilds both noise matrices, with e^0 = 1 giving the identity, and
    // keeps the tracked state.
    f.SetParameter(2, 0, 0, 0);
    EXPECT_TRUE(f.processNoiseCovMat.Equals(float9x9::identity * 2.0f));
    EXPECT_TRUE(f.measurementNoiseCovMat.Equals(float9x9::identity));
    EXPECT_TRUE(f.currentState.Equals(float9(1, 2, 3, 4, 5, 6, 0, 0, 0)));
}

TEST(KalmanFilter, UpdatesMatchHandComputedValues) {
    PositionKalmanFilter p(Vector3(), Vector3(), 1, 0, 0, 0);
    // Starting from zero with dt 1, the x sample 1 reads as position, velocity and acceleration 1.
    // With unit covariances the estimate is 1 - 6.5 / 40.5 = 0.8395. The axes do not mix, so y and
    // z are two and three times that.
    ExpectNear(p.Update(Vector3(1, 2, 3), 1), 0.8395f, 1.6790f, 2.5185f);
    ExpectNear(p.Update(Vector3(2, 4, 6), 1), 1.9492f, 3.8983f, 5.8475f);
    // The filter remembers the raw sample, not its estimate, and the difference from the sample
    // before: (2, 4, 6) - (1, 2, 3).
    ExpectNear(p.oldPosition, 2, 4, 6, 0);
    ExpectNear(p.oldDeltaPosition, 1, 2, 3, 0);

    FloatKalmanFilter s(0, 0, 1, 0, 0, 0);
    EXPECT_NEAR(s.Update(1, 1), 0.8395f, 1e-4f);
    EXPECT_NEAR(s.Update(2, 1), 1.9492f, 1e-4f);

    PositionKalmanFilter reference(Vector3(), Vector3(), 1, 0, 0, 0);
    // Rotation starts at time 10, so an update at 11 is a step of 1 and must match the position
    // filter exactly.
    RotationKalmanFilter r(Vector3(), Vector3(), 10, 1, 0, 0, 0);
    Vector3 a = r.Update(Vector3(1, 2, 3), 11);
    Vector3 b = reference.Update(Vector3(1, 2, 3), 1);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(r.oldTime, 11);
    // Time that does not advance returns the estimate and changes nothing.
    RotationKalmanFilter before = r;
    for (float t : {11.0f, 9.0f}) {
        ExpectNear(r.Update(Vector3(9, 9, 9), t), a.x, a.y, a.z, 0);
        EXPECT_EQ(r.oldTime, 11);
        EXPECT_TRUE(r.currentState.Equals(before.currentState));
    }
}

TEST(KalmanFilter, RejectsNaNAndSkipsNonPositiveSteps) {
    PositionKalmanFilter p(Vector3(1, 1, 1), Vector3(), 1, 3, 7, 12);
    float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN check comes before the step check: a NaN sample throws even for steps that would
    // otherwise be skipped.
    for (float dt : {1.0f, 0.0f, -1.0f}) {
        try {
            p.Update(Vector3(0, nan, 0), dt);
            ADD_FAILURE() << "no failure for dt " << dt;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Kalman input data cannot be NaN");
        }
    }
    EXPECT_THROW(FloatKalmanFilter(0, 0, 1, 0, 0, 0).Update(nan, 1), std::logic_error);
    for (float dt : {0.0f, -0.5f, nan}) ExpectNear(p.Update(Vector3(5, 5, 5), dt), 1, 1, 1, 0);
    // Still the identity, so none of the calls above got as far as the prediction.
    EXPECT_TRUE(p.transitionMat.Equals(float9x9::identity));

    // An infinite step makes the innovation covariance unusable after the prediction ran.
    PositionKalmanFilter q(Vector3(1, 1, 1), Vector3(), 1, 0, 0, 0);
    EXPECT_THROW(q.Update(Vector3(2, 2, 2), std::numeric_limits<float>::infinity()), ArithmeticException);
    // The old sample is replaced only once the correction has succeeded, while the transition
    // matrix has already taken the new step.
    ExpectNear(q.oldPosition, 1, 1, 1, 0);
    EXPECT_FALSE(q.transitionMat.Equals(float9x9::identity));
}

TEST(KalmanFilter, TracksAcceleratingSignalAndSmoothsNoise) {
    // x = 0.5 * a * t^2 without noise: the constant-acceleration model locks on.
    PositionKalmanFilter f(Vector3(), Vector3(), 1, 0, 0, 0);
    const float dt = 0.1f;
    Vector3 out;
    for (int i = 1; i <= 200; ++i) {
        float t = i * dt;
        out = f.Update(Vector3(0.5f * 2 * t * t, 3 * t, -t), dt);
    }
    float t = 200 * dt;
    // At t = 20 the targets are 400, 60 and -20, each allowed an error of one thousandth.
    EXPECT_NEAR(out.x, t * t, t * t * 1e-3f);
    EXPECT_NEAR(out.y, 3 * t, 3 * t * 1e-3f);
    EXPECT_NEAR(out.z, -t, t * 1e-3f);

    // A constant value with noise: the estimate varies less than the samples.
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0, 1);
    FloatKalmanFilter s(10, 0, 0.01f, 2, 6, 10);
    double inVar = 0, outVar = 0;
    int n = 0;
    for (int i = 0; i < 2000; ++i) {
        float sample = 10 + noise(rng);
        float est = s.Update(sample, 0.02f);
        // The first 200 estimates are left out so that settling does not count. Errors are taken
        // from the true value 10.
        if (i >= 200) {
            inVar += (sample - 10) * (sample - 10);
            outVar += (est - 10) * (est - 10);
            ++n;
        }
    }
    EXPECT_LT(outVar / n, 0.5 * inVar / n);
}

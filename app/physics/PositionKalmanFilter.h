/*
 * Declares three filters that estimate a value, its rate and its acceleration from samples: one
 * for a float, two for a 3-component vector. The vector filters differ in the clock they take, a
 * step length in one and an absolute time in the other. In each, SetParameter fills the noise
 * matrices and Update advances state, covariance and previous sample together, so one object
 * follows one signal.
 */
#pragma once

#include "engine/Vector3.h"
#include "physics/float9x9.h"

// Constant-acceleration Kalman filters. Inside them a matrix's member i (c0 ...) is row i.

// One number: state (p, v, a) with 3x3 matrices.
struct FloatKalmanFilter {
    struct Matrix3 {
        engine::Vector3 c0, c1, c2;
        static Matrix3 Identity() { return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; }
    };

    // Uncertainty added at each prediction: processCovariance times identity.
    Matrix3 processNoiseCovMat;
    // Diagonal, with exp of the three deviations for value, rate and acceleration.
    Matrix3 measurementNoiseCovMat;
    // Covariance of the current estimate. The parameter constructor starts it at identity, and
    // each accepted Update rewrites it.
    Matrix3 fliterNoiseCovMat;
    // Transition of the last accepted step; Update rebuilds it from the step length and does not
    // read the old one.
    Matrix3 transitionMat;
    // x is the value, y its rate, z its acceleration.
    engine::Vector3 currentState;
    // Last accepted raw sample, not the filtered one.
    float oldPosition = 0;
    // Rate between the last two raw samples, or the constructor's deltaPosition before the first.
    float oldDeltaPosition = 0;

    // Does not call SetParameter, so the noise matrices hold no chosen values until the caller
    // does.
    FloatKalmanFilter() = default;
    FloatKalmanFilter(float position, float deltaPosition, float processCovariance, float positionDeviation,
                      float deltaPositionDeviation, float deltaDeltaPositionDeviation);
    void SetParameter(float processCovariance, float positionDeviation, float deltaPositionDeviation,
                      float deltaDeltaPositionDeviation);
    // Throws std::logic_error "Kalman input data cannot be NaN".
    float Update(float position, float deltaTime);

    static float mul(const engine::Vector3& a, const engine::Vector3& b);
    // m * v, as each entry is a row of m dotted with v.
    static engine::Vector3 mul(const engine::Vector3& v, const Matrix3& m);
    static engine::Vector3 mulT(const Matrix3& m, const engine::Vector3& v);
    // a * transpose(b), while mulT below is the plain product a * b.
    static Matrix3 mul(const Matrix3& a, const Matrix3& b);
    static Matrix3 mulT(const Matrix3& a, const Matrix3& b);
    static float csum(const engine::Vector3& v);

private:
    // Update calls this before KalmanUpdate, which corrects the state and covariance it leaves.
    void KalmanPredict(const Matrix3& transition, const Matrix3& processNoise);
    void KalmanUpdate(const engine::Vector3& measure, const Matrix3& measurementMat, const Matrix3& measurementNoise);
};

// A 3-component position sampled at known time steps: state (p, v, a) per axis.
struct PositionKalmanFilter {
    using float9 = Mathematics::Extensions::float9;
    using float9x9 = Mathematics::Extensions::float9x9;

    float9x9 processNoiseCovMat;
    float9x9 measurementNoiseCovMat;
    float9x9 fliterNoiseCovMat;
    float9x9 transitionMat;
    // Entries 0 to 2 are the position, 3 to 5 its rate, 6 to 8 its acceleration.
    float9 currentState;
    engine::Vector3 oldPosition;
    engine::Vector3 oldDeltaPosition;

    PositionKalmanFilter() = default;
    PositionKalmanFilter(const engine::Vector3& position, const engine::Vector3& deltaPosition,
                         float processCovariance, float positionDeviation, float deltaPositionDeviation,
                         float deltaDeltaPositionDeviation);
    void SetParameter(float processCovariance, float positionDeviation, float deltaPositionDeviation,
                      float deltaDeltaPositionDeviation);
    // Throws std::logic_error on NaN input, ArithmeticException when the gain cannot be formed.
    engine::Vector3 Update(const engine::Vector3& position, float deltaTime);

    static float mul(const float9& a, const float9& b);
    static float9 mul(const float9& v, const float9x9& m);   // m * v
    static float9 mulT(const float9x9& m, const float9& v);  // m * v
    static float9x9 mul(const float9x9& a, const float9x9& b);   // a * transpose(b)
    static float9x9 mulT(const float9x9& a, const float9x9& b);  // a * b
    static float csum(const float9& v);

private:
    void KalmanPredict(const float9x9& transition, const float9x9& processNoise);
    void KalmanUpdate(const float9& measure, const float9x9& measurementMat, const float9x9& measurementNoise);
};

// A 3-component value sampled at absolute times; the position filter's arithmetic.
struct RotationKalmanFilter {
    using float9 = Mathematics::Extensions::float9;
    using float9x9 = Mathematics::Extensions::float9x9;

    float9x9 processNoiseCovMat;
    float9x9 measurementNoiseCovMat;
    float9x9 fliterNoiseCovMat;
    float9x9 transitionMat;
    float9 currentState;
    engine::Vector3 oldPosition;
    engine::Vector3 oldDeltaPosition;
    // Time of the last accepted sample; a sample not later than this is ignored.
    float oldTime = 0;

    RotationKalmanFilter() = default;
    RotationKalmanFilter(const engine::Vector3& position, const engine::Vector3& deltaPosition, float time,
                         float processCovariance, float positionDeviation, float deltaPositionDeviation,
                         float deltaDeltaPositionDeviation);
    void SetParameter(float processCovariance, float positionDeviation, float deltaPositionDeviation,
                      float deltaDeltaPositionDeviation);
    // A NaN position throws std::logic_error, checked before the time.
    engine::Vector3 Update(const engine::Vector3& position, float time);

    // These forward to the position filter, so both compute with the same rounding.
    float mul(const float9& a, const float9& b) const { return PositionKalmanFilter::mul(a, b); }
    float9 mul(const float9& v, const float9x9& m) const { return PositionKalmanFilter::mul(v, m); }
    float9 mulT(const float9x9& m, const float9& v) const { return PositionKalmanFilter::mulT(m, v); }
    float9x9 mul(const float9x9& a, const float9x9& b) const { return PositionKalmanFilter::mul(a, b); }
    float9x9 mulT(const float9x9& a, const float9x9& b) const { return PositionKalmanFilter::mulT(a, b); }
    float csum(const float9& v) const { return PositionKalmanFilter::csum(v); }

private:
    void KalmanPredict(const float9x9& transition, const float9x9& processNoise);
    void KalmanUpdate(const float9& measure, const float9x9& measurementMat, const float9x9& measurementNoise);
};

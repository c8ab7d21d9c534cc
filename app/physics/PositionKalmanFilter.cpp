/*
 * Smooths a noisy sampled value with a Kalman filter whose state is value, rate and acceleration.
 * An Update call derives rate and acceleration from successive raw samples, predicts the state
 * forward with the transition matrix, then corrects it with the measured triple and returns the
 * value part. The 3-component filters share PredictStep and UpdateStep on nine-element types, and
 * the scalar filter repeats the same formulas on 3x3 matrices. State, covariance and the previous
 * sample persist between calls, so samples must be fed in time order.
 */
#include "physics/PositionKalmanFilter.h"

#include <cmath>
#include <stdexcept>

using engine::Vector3;
using Mathematics::Extensions::float9;
using Mathematics::Extensions::float9x9;

namespace {

// Gives the members from r0 on as an array, so that index 0 to 8 follows their order in float9.
const float* V(const float9& v) { return &v.r0; }
float* V(float9& v) { return &v.r0; }
const float9* Rows(const float9x9& m) { return &m.c0; }
float9* Rows(float9x9& m) { return &m.c0; }

// Matrices are stored by rows, so a column has to be gathered from one element of each row.
float9 Column(const float9x9& m, int j) {
    float9 c;
    for (int i = 0; i < 9; ++i) V(c)[i] = V(Rows(m)[i])[j];
    return c;
}

// Q = q * I, R = diag(a, a, a, b, b, b, c, c, c).
void NoiseMatrices(float9x9& q, float9x9& r, float processCovariance, float a, float b, float c) {
    q = float9x9::identity * processCovariance;
    r = float9x9::zero;
    // a belongs to the position entries, b to the rate and c to the acceleration, matching the
    // order of float9(position, rate, acc).
    float d[9] = {a, a, a, b, b, b, c, c, c};
    for (int i = 0; i < 9; ++i) V(Rows(r)[i])[i] = d[i];
}

// Motion under constant acceleration: p' = p + v * dt + a * dt * dt / 2 and v' = v + a * dt. With
// dt 0.5, row 0 holds 1 in column 0, 0.5 in column 3 and 0.125 in column 6.
float9x9 Transition(float dt) {
    float9x9 f = float9x9::identity;
    float h = (dt * dt) * 0.5f;
    for (int k = 0; k < 3; ++k) {
        V(Rows(f)[k])[3 + k] = dt;
        V(Rows(f)[k])[6 + k] = h;
        V(Rows(f)[3 + k])[6 + k] = dt;
    }
    return f;
}

bool AnyNaN(const Vector3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

Vector3 Head(const float9& x) { return {x.r0, x.r1, x.r2}; }

}  // namespace

// ---- position filter ----

PositionKalmanFilter::PositionKalmanFilter(const Vector3& position, const Vector3& deltaPosition,
                                           float processCovariance, float positionDeviation,
                                           float deltaPositionDeviation, float deltaDeltaPositionDeviation)
    : processNoiseCovMat(float9x9::identity),
      measurementNoiseCovMat(float9x9::zero),
      fliterNoiseCovMat(float9x9::identity),
      transitionMat(float9x9::identity),
      currentState(position, deltaPosition, Vector3()),
      oldPosition(position),
      oldDeltaPosition(deltaPosition) {
    // Replaces the noise matrices from the initializer list; the covariance stays at identity
    // until the first accepted Update.
    SetParameter(processCovariance, positionDeviation, deltaPositionDeviation, deltaDeltaPositionDeviation);
}

// Only the noise matrices change, so the filter can be retuned between updates without losing its
// state. Each deviation goes through exp: 0 gives a variance of 1 and -2 about 0.135, so negative
// inputs are allowed, and a larger one makes the filter follow that measurement less.
void PositionKalmanFilter::SetParameter(float processCovariance, float positionDeviation,
                                        float deltaPositionDeviation, float deltaDeltaPositionDeviation) {
    NoiseMatrices(processNoiseCovMat, measurementNoiseCovMat, processCovariance,
                  static_cast<float>(std::exp(static_cast<double>(positionDeviation))),
                  static_cast<float>(std::exp(static_cast<double>(deltaPositionDeviation))),
                  static_cast<float>(std::exp(static_cast<double>(deltaDeltaPositionDeviation))));
}

Vector3 PositionKalmanFilter::Update(const Vector3& position, float deltaTime) {
    if (AnyNaN(position)) throw std::logic_error("Kalman input data cannot be NaN");
    // Zero, negative and NaN steps end here, before the divisions below. The sample is dropped:
    // the history keeps the last accepted one.
    if (!(deltaTime > 0.0f)) return Head(currentState);
    float9x9 f = Transition(deltaTime);
    transitionMat = f;
    // Prediction comes first, because the correction weighs the measurement against the predicted
    // state and covariance.
    KalmanPredict(f, processNoiseCovMat);
    // Rate and acceleration come from raw samples, not from the filtered state. With old position
    // 0, old rate 0, new position 1 and deltaTime 0.5, the rate is 2 and the acceleration 4.
    Vector3 rate = (position - oldPosition) / deltaTime;
    Vector3 acc = (rate - oldDeltaPosition) / deltaTime;
    KalmanUpdate(float9(position, rate, acc), float9x9::identity, measurementNoiseCovMat);
    // Stored last, as the differences above need the previous sample.
    oldPosition = position;
    oldDeltaPosition = rate;
    return Head(currentState);
}

namespace {

// The predict and update steps both nine-state filters share.
using F = PositionKalmanFilter;

void PredictStep(F::float9& state, F::float9x9& cov, const F::float9x9& transition,
                 const F::float9x9& processNoise) {
    // mul dots the vector with each row, which is transition * state.
    state = F::mul(state, transition);
    // The inner mul multiplies by the transposed transition, so this is F * P * transpose(F) + Q.
    cov = F::mulT(transition, F::mul(cov, transition)) + processNoise;
}

void UpdateStep(F::float9& state, F::float9x9& cov, const F::float9& measure, const F::float9x9& measurementMat,
                const F::float9x9& measurementNoise) {
    // t = P * transpose(H) serves the gain twice: as its left factor and, through H * t, inside
    // the inverse.
    F::float9x9 t = F::mul(cov, measurementMat);
    // Gain K = t * inverse(H * t + R). In one dimension with P, H and R all 1 it is 0.5.
    F::float9x9 k = F::mulT(t, (F::mulT(measurementMat, t) + measurementNoise).inverse());
    // The state moves by the gain times the gap between measurement and prediction; with gain 0.5
    // it ends halfway between them.
    state = state + F::mul(measure - F::mul(state, measurementMat), k);
    // P becomes (I - K * H) * P, computed from the predicted covariance; the same numbers take it
    // from 1 to 0.5.
    cov = F::mulT(F::float9x9::identity - F::mulT(k, measurementMat), cov);
}

}  // namespace

void PositionKalmanFilter::KalmanPredict(const float9x9& transition, const float9x9& processNoise) {
    PredictStep(currentState, fliterNoiseCovMat, transition, processNoise);
}

void PositionKalmanFilter::KalmanUpdate(const float9& measure, const float9x9& measurementMat,
                                        const float9x9& measurementNoise) {
    UpdateStep(currentState, fliterNoiseCovMat, measure, measurementMat, measurementNoise);
}

// Dot product, summed strictly from index 0 to 8; another order could change the float rounding.
float PositionKalmanFilter::mul(const float9& a, const float9& b) {
    float s = 0.0f;
    for (int i = 0; i < 9; ++i) {
        float p = V(a)[i] * V(b)[i];
        s = s + p;
    }
    return s;
}

float9 PositionKalmanFilter::mul(const float9& v, const float9x9& m) {
    float9 r;
    for (int i = 0; i < 9; ++i) V(r)[i] = mul(v, Rows(m)[i]);
    return r;
}

float9 PositionKalmanFilter::mulT(const float9x9& m, const float9& v) {
    float9 r;
    for (int i = 0; i < 9; ++i) V(r)[i] = mul(Rows(m)[i], v);
    return r;
}

float9x9 PositionKalmanFilter::mul(const float9x9& a, const float9x9& b) {
    float9x9 r;
    // Dotting rows with rows gives the transposed product without gathering columns.
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) V(Rows(r)[i])[j] = mul(Rows(a)[i], Rows(b)[j]);
    return r;
}

float9x9 PositionKalmanFilter::mulT(const float9x9& a, const float9x9& b) {
    float9 cols[9];
    // The columns are gathered once up front instead of for each of the 81 entries.
    for (int j = 0; j < 9; ++j) cols[j] = Column(b, j);
    float9x9 r;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) V(Rows(r)[i])[j] = mul(Rows(a)[i], cols[j]);
    return r;
}

float PositionKalmanFilter::csum(const float9& v) {
    float s = 0.0f;
    for (int i = 0; i < 9; ++i) s = s + V(v)[i];
    return s;
}

// ---- rotation filter ----

RotationKalmanFilter::RotationKalmanFilter(const Vector3& position, const Vector3& deltaPosition, float time,
                                           float processCovariance, float positionDeviation,
                                           float deltaPositionDeviation, float deltaDeltaPositionDeviation)
    : processNoiseCovMat(float9x9::identity),
      measurementNoiseCovMat(float9x9::zero),
      fliterNoiseCovMat(float9x9::identity),
      transitionMat(float9x9::identity),
      currentState(position, deltaPosition, Vector3()),
      oldPosition(position),
      oldDeltaPosition(deltaPosition),
      oldTime(time) {
    SetParameter(processCovariance, positionDeviation, deltaPositionDeviation, deltaDeltaPositionDeviation);
}

// Here exp is the float overload, whereas the position filter computes it in double and then
// narrows, so last digits may differ.
void RotationKalmanFilter::SetParameter(float processCovariance, float positionDeviation,
                                        float deltaPositionDeviation, float deltaDeltaPositionDeviation) {
    NoiseMatrices(processNoiseCovMat, measurementNoiseCovMat, processCovariance, std::exp(positionDeviation),
                  std::exp(deltaPositionDeviation), std::exp(deltaDeltaPositionDeviation));
}

Vector3 RotationKalmanFilter::Update(const Vector3& position, float time) {
    if (AnyNaN(position)) throw std::logic_error("Kalman input data cannot be NaN");
    // Times are absolute: oldTime 2.0 and time 2.5 give a step of 0.5.
    float dt = time - oldTime;
    // A repeated or earlier time returns the last estimate and leaves oldTime alone, so the next
    // step still spans back to the last accepted sample.
    if (!(dt > 0.0f)) return Head(currentState);
    float9x9 f = Transition(dt);
    transitionMat = f;
    KalmanPredict(f, processNoiseCovMat);
    Vector3 rate = (position - oldPosition) / dt;
    Vector3 acc = (rate - oldDeltaPosition) / dt;
    KalmanUpdate(float9(position, rate, acc), float9x9::identity, measurementNoiseCovMat);
    oldPosition = position;
    oldDeltaPosition = rate;
    oldTime = time;
    return Head(currentState);
}

void RotationKalmanFilter::KalmanPredict(const float9x9& transition, const float9x9& processNoise) {
    PredictStep(currentState, fliterNoiseCovMat, transition, processNoise);
}

void RotationKalmanFilter::KalmanUpdate(const float9& measure, const float9x9& measurementMat,
                                        const float9x9& measurementNoise) {
    UpdateStep(currentState, fliterNoiseCovMat, measure, measurementMat, measurementNoise);
}

// ---- scalar filter ----

namespace {

using M3 = FloatKalmanFilter::Matrix3;

// An index other than 0 and 1 selects the third row.
const Vector3& Row(const M3& m, int i) { return i == 0 ? m.c0 : i == 1 ? m.c1 : m.c2; }
Vector3& Row(M3& m, int i) { return i == 0 ? m.c0 : i == 1 ? m.c1 : m.c2; }

M3 Add(const M3& a, const M3& b) { return {a.c0 + b.c0, a.c1 + b.c1, a.c2 + b.c2}; }
M3 Sub(const M3& a, const M3& b) { return {a.c0 - b.c0, a.c1 - b.c1, a.c2 - b.c2}; }

// Adjugate times the reciprocal of the determinant; a singular matrix gives non-finite values.
M3 Inverse3(const M3& m) {
    float a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = Row(m, i)[j];
    // Cofactors of the first row, used both for the determinant and as the first column of the
    // result. For diag(2, 4, 5), c00 is 20, det is 40 and the first result entry is 0.5.
    float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    float inv = 1.0f / det;
    M3 r;
    // The adjugate is the transposed cofactor matrix, hence the order of the terms in each row.
    r.c0 = Vector3(c00, a[0][2] * a[2][1] - a[0][1] * a[2][2], a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    r.c1 = Vector3(c01, a[0][0] * a[2][2] - a[0][2] * a[2][0], a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    r.c2 = Vector3(c02, a[0][1] * a[2][0] - a[0][0] * a[2][1], a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    return r;
}

}  // namespace

FloatKalmanFilter::FloatKalmanFilter(float position, float deltaPosition, float processCovariance,
                                     float positionDeviation, float deltaPositionDeviation,
                                     float deltaDeltaPositionDeviation)
    : processNoiseCovMat(Matrix3::Identity()),
      measurementNoiseCovMat(),
      fliterNoiseCovMat(Matrix3::Identity()),
      transitionMat(Matrix3::Identity()),
      currentState(position, deltaPosition, 0.0f),
      oldPosition(position),
      oldDeltaPosition(deltaPosition) {
    SetParameter(processCovariance, positionDeviation, deltaPositionDeviation, deltaDeltaPositionDeviation);
}

void FloatKalmanFilter::SetParameter(float processCovariance, float positionDeviation, float deltaPositionDeviation,
                                     float deltaDeltaPositionDeviation) {
    // The same layout as NoiseMatrices, with one entry per state part instead of three.
    processNoiseCovMat = {{processCovariance, 0, 0}, {0, processCovariance, 0}, {0, 0, processCovariance}};
    measurementNoiseCovMat = {{static_cast<float>(std::exp(static_cast<double>(positionDeviation))), 0, 0},
                              {0, static_cast<float>(std::exp(static_cast<double>(deltaPositionDeviation))), 0},
                              {0, 0, static_cast<float>(std::exp(static_cast<double>(deltaDeltaPositionDeviation)))}};
}

float FloatKalmanFilter::Update(float position, float deltaTime) {
    if (std::isnan(position)) throw std::logic_error("Kalman input data cannot be NaN");
    if (!(deltaTime > 0.0f)) return currentState.x;
    float h = (deltaTime * deltaTime) * 0.5f;
    // Written row by row for value, rate and acceleration, as in Transition.
    Matrix3 f{{1, deltaTime, h}, {0, 1, deltaTime}, {0, 0, 1}};
    transitionMat = f;
    KalmanPredict(f, processNoiseCovMat);
    float rate = (position - oldPosition) / deltaTime;
    float acc = (rate - oldDeltaPosition) / deltaTime;
    KalmanUpdate(Vector3(position, rate, acc), Matrix3::Identity(), measurementNoiseCovMat);
    oldPosition = position;
    oldDeltaPosition = rate;
    return currentState.x;
}

void FloatKalmanFilter::KalmanPredict(const Matrix3& transition, const Matrix3& processNoise) {
    // The same formulas as PredictStep, in 3x3 form.
    currentState = mul(currentState, transition);
    fliterNoiseCovMat = Add(mulT(transition, mul(fliterNoiseCovMat, transition)), processNoise);
}

void FloatKalmanFilter::KalmanUpdate(const Vector3& measure, const Matrix3& measurementMat,
                                     const Matrix3& measurementNoise) {
    // Mirrors UpdateStep; a change to the formula belongs in both.
    Matrix3 t = mul(fliterNoiseCovMat, measurementMat);
    Matrix3 k = mulT(t, Inverse3(Add(mulT(measurementMat, t), measurementNoise)));
    currentState = currentState + mul(measure - mul(currentState, measurementMat), k);
    fliterNoiseCovMat = mulT(Sub(Matrix3::Identity(), mulT(k, measurementMat)), fliterNoiseCovMat);
}

float FloatKalmanFilter::mul(const Vector3& a, const Vector3& b) {
    float p0 = a.x * b.x, p1 = a.y * b.y, p2 = a.z * b.z;
    float s = p0 + p1;
    return s + p2;
}

Vector3 FloatKalmanFilter::mul(const Vector3& v, const Matrix3& m) {
    return {mul(v, m.c0), mul(v, m.c1), mul(v, m.c2)};
}

Vector3 FloatKalmanFilter::mulT(const Matrix3& m, const Vector3& v) {
    return {mul(m.c0, v), mul(m.c1, v), mul(m.c2, v)};
}

FloatKalmanFilter::Matrix3 FloatKalmanFilter::mul(const Matrix3& a, const Matrix3& b) {
    Matrix3 r;
    for (int i = 0; i < 3; ++i) Row(r, i) = Vector3(mul(Row(a, i), b.c0), mul(Row(a, i), b.c1), mul(Row(a, i), b.c2));
    return r;
}

FloatKalmanFilter::Matrix3 FloatKalmanFilter::mulT(const Matrix3& a, const Matrix3& b) {
    Vector3 col[3];
    // Element j of the three rows forms column j, so the result is the plain product a * b.
    for (int j = 0; j < 3; ++j) col[j] = Vector3(b.c0[j], b.c1[j], b.c2[j]);
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        Row(r, i) = Vector3(mul(Row(a, i), col[0]), mul(Row(a, i), col[1]), mul(Row(a, i), col[2]));
    return r;
}

float FloatKalmanFilter::csum(const Vector3& v) { return (v.x + v.y) + v.z; }

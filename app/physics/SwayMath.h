#pragma once

#include <cmath>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

// Small helpers of the bone-physics jobs.
namespace SwayRuntime::SwayMath {

constexpr float kEpsilon = 1.1920929e-7f;

// Values below the float epsilon, and NaN, become the epsilon.
inline float AtLeastEpsilon(float x) { return x >= kEpsilon ? x : kEpsilon; }

// Clamp to [0, 1] with NaN giving 1.
inline float Clamp01OrOne(float t) {
    if (std::isnan(t)) return 1.0f;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

inline bool IsFinite(const engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const engine::Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Exact comparison with the zero vector (the engine's == has a tolerance).
inline bool IsNonZero(const engine::Vector3& v) { return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f; }

// Conjugate divided by the squared norm.
inline engine::Quaternion InverseOf(const engine::Quaternion& q) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

inline engine::Vector3 ClampPerAxis(const engine::Vector3& v, const engine::Vector3& lo, const engine::Vector3& hi) {
    auto c = [](float x, float a, float b) { return x < a ? a : (x > b ? b : x); };
    return {c(v.x, lo.x, hi.x), c(v.y, lo.y, hi.y), c(v.z, lo.z, hi.z)};
}

}  // namespace SwayRuntime::SwayMath

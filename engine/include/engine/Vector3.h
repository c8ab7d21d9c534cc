/*
 * Holds a 3D vector as a plain value, with the products, projections, angles and interpolation
 * that directions and positions need. It follows the pattern of Vector2: static helpers return new
 * values, while the instance Normalize and Scale and the compound operators write to the object.
 * Angle and SignedAngle build on Dot and Cross, and every normalising call goes through the static
 * Normalize. The header also completes Vector2 by defining its conversion from Vector3, which
 * needs both types in full.
 */
#pragma once

#include <cmath>
#include <stdexcept>

#include "engine/Mathf.h"
#include "engine/Vector2.h"

namespace engine {

// Three floats in the engine's left-handed space (Y up, +Z forward). Default (0, 0, 0).
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static constexpr float kEpsilon = 0.00001f;
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    // Implicit, as is the conversion back, so (1, 2, 3) sent through a Vector2 silently returns as
    // (1, 2, 0). With both directions implicit, Vector2 + Vector3 is ambiguous and does not
    // compile; convert one side first.
    constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}

    static const Vector3 zero, one, up, down, left, right, forward, back, positiveInfinity,
        negativeInfinity;

    float& operator[](int i) {
        switch (i) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            default: throw std::out_of_range("Invalid Vector3 index!");
        }
    }
    // Shares the switch above, including its exception for a bad index, and returns a copy, so a
    // const vector cannot be written through it.
    float operator[](int i) const { return const_cast<Vector3&>(*this)[i]; }

    void Set(float nx, float ny, float nz) { x = nx; y = ny; z = nz; }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float SqrMagnitude(const Vector3& v) { return v.sqrMagnitude(); }
    static float Magnitude(const Vector3& v) { return v.magnitude(); }
    // Unit vector, or zero when the length is not above 1e-5.
    static Vector3 Normalize(const Vector3& v) {
        float mag = v.magnitude();
        if (mag > kEpsilon) return {v.x / mag, v.y / mag, v.z / mag};
        return {0.0f, 0.0f, 0.0f};
    }
    // Changes this vector, whereas normalized() leaves it alone and returns the unit vector.
    void Normalize() { *this = Normalize(*this); }
    Vector3 normalized() const { return Normalize(*this); }
    void Scale(const Vector3& s) { x *= s.x; y *= s.y; z *= s.z; }

    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of operands matters: up x forward gives right, (1, 0, 0), and swapping them gives
    // left. Parallel vectors give zero.
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) {
        float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Works per component, so the result may equal neither input: (1, 5, 0) and (3, 2, 0) give (1,
    // 2, 0).
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
        float dx = target.x - current.x, dy = target.y - current.y, dz = target.z - current.z;
        float sq = dx * dx + dy * dy + dz * dz;
        // Arrival is decided on squared lengths, and equal points leave here before the division
        // by dist. A negative step never counts as arrival, so it moves away from the target.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
            return target;
        float dist = std::sqrt(sq);
        return {current.x + dx / dist * maxDistanceDelta, current.y + dy / dist * maxDistanceDelta,
                current.z + dz / dist * maxDistanceDelta};
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        float sq = v.sqrMagnitude();
        // Comparing squares avoids the square root for vectors already short enough, which come
        // back unchanged. (6, 8, 0) limited to 5 has length 10 and becomes (3, 4, 0).
        if (sq > maxLength * maxLength) {
            float mag = std::sqrt(sq);
            return {v.x / mag * maxLength, v.y / mag * maxLength, v.z / mag * maxLength};
        }
        return v;
    }
    // Zero when onNormal is zero.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        float sq = Dot(onNormal, onNormal);
        if (sq < Mathf::Epsilon) return {0.0f, 0.0f, 0.0f};
        float d = Dot(v, onNormal);
        // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto
        // (2, 0, 0) has d = 6 and sq = 4, giving (3, 0, 0).
        return {onNormal.x * d / sq, onNormal.y * d / sq, onNormal.z * d / sq};
    }
    // v itself when planeNormal is zero.
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        float sq = Dot(planeNormal, planeNormal);
        if (sq < Mathf::Epsilon) return v;
        float d = Dot(v, planeNormal);
        // Subtracts what Project would return, so the two results add up to v. (3, 4, 0) with
        // normal (0, 2, 0) leaves (3, 0, 0).
        return {v.x - planeNormal.x * d / sq, v.y - planeNormal.y * d / sq, v.z - planeNormal.z * d / sq};
    }
    // inNormal must have unit length, since nothing here divides by it. (1, -1, 0) off (0, 1, 0)
    // gives f = 2 and the result (1, 1, 0); with a normal of (0, 2, 0), y would come out as 7.
    static Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal) {
        float f = -2.0f * Dot(inNormal, inDirection);
        return {f * inNormal.x + inDirection.x, f * inNormal.y + inDirection.y,
                f * inNormal.z + inDirection.z};
    }
    // Unsigned angle in degrees in [0, 180]; 0 when either vector is (near) zero.
    static float Angle(const Vector3& from, const Vector3& to) {
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < kEpsilonNormalSqrt) return 0.0f;
        // The clamp keeps rounding errors out of acos, which returns NaN beyond 1 or -1.
        float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
        return std::acos(dot) * Mathf::Rad2Deg;
    }
    // Angle signed by which side of axis the turn from "from" to "to" lies.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        float unsignedAngle = Angle(from, to);
        Vector3 c = Cross(from, to);
        // The axis only picks the sign; neither its length nor its tilt changes the size of the
        // angle. Forward to right has the cross product (0, 1, 0), so it is +90 about up and -90
        // about down.
        return unsignedAngle * Mathf::Sign(Dot(axis, c));
    }
    // Spring towards target as Mathf::SmoothDamp, per component with a shared speed limit.
    static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity,
                              float smoothTime, float maxSpeed, float deltaTime);

    friend Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
    friend Vector3 operator*(const Vector3& a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    friend Vector3 operator*(float d, const Vector3& a) { return {a.x * d, a.y * d, a.z * d}; }
    friend Vector3 operator/(const Vector3& a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    Vector3& operator+=(const Vector3& b) { x += b.x; y += b.y; z += b.z; return *this; }
    Vector3& operator-=(const Vector3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    Vector3& operator*=(float d) { x *= d; y *= d; z *= d; return *this; }
    // d is a copy, so v /= v.x divides all three components by the old x.
    Vector3& operator/=(float d) { x /= d; y /= d; z /= d; return *this; }
    // Equal when the squared distance is below 9.99999944e-11.
    friend bool operator==(const Vector3& a, const Vector3& b) {
        float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return dx * dx + dy * dy + dz * dz < 9.99999944e-11f;
    }
    // Defined as the negation of ==, so the two cannot disagree; with a NaN component == is false
    // and this is true.
    friend bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }
};

constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};
constexpr Vector3 Vector3::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
constexpr Vector3 Vector3::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                           Mathf::NegativeInfinity};

// Placed here because it reads the members of Vector3, and inline because the header may be
// included by many source files.
inline Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

}  // namespace engine

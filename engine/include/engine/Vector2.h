/*
 * Holds a 2D vector as a plain value with arithmetic, length, interpolation and angle helpers.
 * Static helpers and binary operators return new values, while Set, Normalize, the one-argument
 * Scale and the compound operators change the object in place. Lengths too small to divide by are
 * tested against two limits, and equality is approximate. Conversion from Vector3 is declared here
 * but gets its body in Vector3.h, which includes this header.
 */
#pragma once

#include <cmath>
#include <stdexcept>

#include "engine/Mathf.h"

namespace engine {

// A declaration is enough for a reference parameter, and including Vector3.h here would make the
// two headers include each other. Code that converts a Vector3 must include Vector3.h itself.
struct Vector3;

// Two floats. Default-constructed as (0, 0).
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    static constexpr float kEpsilon = 0.00001f;
    static constexpr float kEpsilonNormalSqrt = 1e-15f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2(const Vector3& v);  // drops z

    static const Vector2 zero, one, up, down, left, right, positiveInfinity, negativeInfinity;

    // Returns a reference, so v[1] = 5 writes y.
    float& operator[](int i) {
        if (i == 0) return x;
        if (i == 1) return y;
        throw std::out_of_range("Invalid Vector2 index!");
    }
    // Reuses the index check above; the cast is harmless because the component is only read and
    // returned by value.
    float operator[](int i) const { return const_cast<Vector2&>(*this)[i]; }

    void Set(float nx, float ny) { x = nx; y = ny; }
    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    static float SqrMagnitude(const Vector2& v) { return v.sqrMagnitude(); }
    Vector2 normalized() const { Vector2 v = *this; v.Normalize(); return v; }
    void Normalize() {
        float mag = magnitude();
        // Short vectors become exactly zero instead of being divided by a tiny or zero length, so
        // a result of (0, 0) means "no direction".
        if (mag > kEpsilon) { x /= mag; y /= mag; } else { x = 0.0f; y = 0.0f; }
    }
    void Scale(const Vector2& s) { x *= s.x; y *= s.y; }

    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b) {
        float dx = a.x - b.x, dy = a.y - b.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    static Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // t outside 0..1 extrapolates: from 2 to 6 with t = 1.5 gives 8, where Lerp stops at 6.
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
        float dx = target.x - current.x, dy = target.y - current.y;
        float sq = dx * dx + dy * dy;
        // The zero test comes first so that the division by dist below never sees 0. A step that
        // reaches the target returns it exactly, without overshoot.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
            return target;
        float dist = std::sqrt(sq);
        // From (0, 0) to (3, 4) with a step of 2, dist is 5 and the result is (1.2, 1.6). A
        // negative step moves away from the target.
        return {current.x + dx / dist * maxDistanceDelta, current.y + dy / dist * maxDistanceDelta};
    }
    // A quarter turn counterclockwise with y up: (1, 0) gives (0, 1). The length is kept.
    static Vector2 Perpendicular(const Vector2& d) { return {-d.y, d.x}; }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
        float sq = v.sqrMagnitude();
        if (sq > maxLength * maxLength) {
            float mag = std::sqrt(sq);
            return {v.x / mag * maxLength, v.y / mag * maxLength};
        }
        return v;
    }
    // Unsigned angle in degrees, 0 when either vector is (near) zero.
    static float Angle(const Vector2& from, const Vector2& to) {
        float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denom < kEpsilonNormalSqrt) return 0.0f;
        // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
        float dot = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
        return std::acos(dot) * Mathf::Rad2Deg;
    }
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        // The sign comes from the 2D cross product: (1, 0) to (0, 1) gives +90, the reverse -90.
        float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
        return Angle(from, to) * sign;
    }

    friend Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    friend Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
    friend Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
    friend Vector2 operator*(const Vector2& a, float d) { return {a.x * d, a.y * d}; }
    friend Vector2 operator*(float d, const Vector2& a) { return {a.x * d, a.y * d}; }
    friend Vector2 operator/(const Vector2& a, float d) { return {a.x / d, a.y / d}; }
    Vector2& operator+=(const Vector2& b) { x += b.x; y += b.y; return *this; }
    Vector2& operator-=(const Vector2& b) { x -= b.x; y -= b.y; return *this; }
    Vector2& operator*=(float d) { x *= d; y *= d; return *this; }
    Vector2& operator/=(float d) { x /= d; y /= d; return *this; }
    // Equal when the squared distance is below 9.99999944e-11.
    friend bool operator==(const Vector2& a, const Vector2& b) {
        float dx = a.x - b.x, dy = a.y - b.y;
        // Closeness does not chain: x values 0, 0.000009 and 0.000018 equal their neighbours, but
        // the first differs from the last.
        return dx * dx + dy * dy < 9.99999944e-11f;
    }
    friend bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
};

// Defined after the struct because a class cannot hold a constexpr object of its own type while it
// is still incomplete.
constexpr Vector2 Vector2::zero{0.0f, 0.0f};
constexpr Vector2 Vector2::one{1.0f, 1.0f};
constexpr Vector2 Vector2::up{0.0f, 1.0f};
constexpr Vector2 Vector2::down{0.0f, -1.0f};
constexpr Vector2 Vector2::left{-1.0f, 0.0f};
constexpr Vector2 Vector2::right{1.0f, 0.0f};
constexpr Vector2 Vector2::positiveInfinity{Mathf::Infinity, Mathf::Infinity};
constexpr Vector2 Vector2::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity};

}  // namespace engine

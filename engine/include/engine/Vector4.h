/*
 * Holds four floats as a plain value, with the same style of arithmetic, interpolation and
 * approximate equality as the smaller vectors. All four components count alike: w takes part in
 * lengths, dot products and comparisons and gets no special treatment as a homogeneous coordinate.
 * Smaller vectors widen to it implicitly with the missing components set to 0, while narrowing has
 * to be written as a cast.
 */
#pragma once

#include <cmath>
#include <stdexcept>

#include "engine/Mathf.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace engine {

// Four floats. Default (0, 0, 0, 0).
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    static constexpr float kEpsilon = 0.00001f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    // w becomes 0, so a 4x4 matrix product ignores translation for the result; a point needs w = 1
    // set explicitly.
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
    // Drops w without dividing by it. Being explicit, it also keeps mixed sums unambiguous: in
    // Vector4 + Vector3 only the Vector3 can convert, so the result is a Vector4.
    explicit operator Vector3() const { return {x, y, z}; }
    explicit operator Vector2() const { return {x, y}; }

    static const Vector4 zero, one, positiveInfinity, negativeInfinity;

    // Indices 0 to 3 are x, y, z, w; anything else throws. The reference allows writing through
    // it.
    float& operator[](int i) {
        switch (i) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
            default: throw std::out_of_range("Invalid Vector4 index!");
        }
    }
    float operator[](int i) const { return const_cast<Vector4&>(*this)[i]; }

    void Set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }
    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    static Vector4 Normalize(const Vector4& v) {
        float mag = v.magnitude();
        // w is part of the length and is scaled too: (0, 0, 3, 4) becomes (0, 0, 0.6, 0.8). A
        // length of 1e-5 or less gives all zeros, avoiding a division by zero.
        if (mag > kEpsilon) return {v.x / mag, v.y / mag, v.z / mag, v.w / mag};
        return {};
    }
    void Normalize() { *this = Normalize(*this); }
    Vector4 normalized() const { return Normalize(*this); }
    static float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b) {
        // The difference is built as a temporary vector, so this stays consistent with
        // magnitude(): (1, 1, 1, 1) to zero is 2.
        return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}.magnitude();
    }
    static Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    static Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }
    static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        // Limits t to 0..1, so the result stays between a and b; use LerpUnclamped to go beyond
        // them.
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }

    friend Vector4 operator+(const Vector4& a, const Vector4& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend Vector4 operator-(const Vector4& a, const Vector4& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend Vector4 operator*(const Vector4& a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend Vector4 operator*(float d, const Vector4& a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend Vector4 operator/(const Vector4& a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
    // The compound operators go through the binary ones: the full result exists before it is
    // assigned, so v += v is well defined.
    Vector4& operator+=(const Vector4& b) { *this = *this + b; return *this; }
    Vector4& operator-=(const Vector4& b) { *this = *this - b; return *this; }
    Vector4& operator*=(float d) { *this = *this * d; return *this; }
    Vector4& operator/=(float d) { *this = *this / d; return *this; }
    // Equal when the squared distance is below 9.99999944e-11.
    friend bool operator==(const Vector4& a, const Vector4& b) {
        float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
        // A difference in w alone makes vectors unequal, so a Vector3 compared with a Vector4
        // matches only if w is close to 0.
        return dx * dx + dy * dy + dz * dz + dw * dw < 9.99999944e-11f;
    }
    friend bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }
};

constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
// Has w = 1, unlike a Vector4 converted from Vector3::one, whose w is 0; the two do not compare
// equal.
constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Vector4 Vector4::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
constexpr Vector4 Vector4::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                           Mathf::NegativeInfinity, Mathf::NegativeInfinity};

}  // namespace engine

#pragma once

#include <stdexcept>

#include "engine/Vector3.h"

namespace engine {

// A rotation (x, y, z, w). Default-constructed as (0, 0, 0, 0), not the identity; use
// Quaternion::identity. The product a * b applies b first, then a. Euler angles are degrees,
// applied about Z, then X, then Y.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    static constexpr float kEpsilon = 0.000001f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quaternion identity;

    float& operator[](int i) {
        switch (i) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
            default: throw std::out_of_range("Invalid Quaternion index!");
        }
    }
    float operator[](int i) const { return const_cast<Quaternion&>(*this)[i]; }
    void Set(float nx, float ny, float nz, float nw) { x = nx; y = ny; z = nz; w = nw; }

    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Unit quaternion, or the identity when the length is (near) zero.
    static Quaternion Normalize(const Quaternion& q);
    void Normalize() { *this = Normalize(*this); }
    Quaternion normalized() const { return Normalize(*this); }
    static Quaternion Inverse(const Quaternion& q);

    // Rotation in degrees about axis (normalised here); identity for a zero axis.
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    // Angle in degrees in [0, 360] and unit axis; axis (1, 0, 0) and angle 0 for no rotation.
    void ToAngleAxis(float& angle, Vector3& axis) const;
    // Degrees, applied about Z, then X, then Y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    // Euler angles in degrees, each in [0, 360) (values within 1e-4 rad below 0 stay as they are).
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }
    // Shortest rotation from one direction to another; identity when either is (near) zero, a
    // half turn about an axis perpendicular to "from" when they are opposite.
    static Quaternion FromToRotation(const Vector3& fromDirection, const Vector3& toDirection);
    // Rotation whose +Z is forward and whose +Y lies towards upwards. A zero forward gives the
    // identity; an upwards parallel to forward gives the shortest rotation from +Z to forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up);
    void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::up) { *this = LookRotation(view, up); }
    void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }

    // Spherical interpolation along the shortest path; Slerp clamps t to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear interpolation along the shortest path; Lerp clamps t to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
    // Angle in degrees between two rotations, in [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b);

    friend Quaternion operator*(const Quaternion& l, const Quaternion& r) {
        return {l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y,
                l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
                l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x,
                l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z};
    }
    // Rotates the point.
    friend Vector3 operator*(const Quaternion& q, const Vector3& p) {
        float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
        float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        return {(1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
                (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
                (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z};
    }
    Quaternion& operator*=(const Quaternion& r) { *this = *this * r; return *this; }
    // Same rotation when the dot product exceeds 0.999999 (q and -q do not compare equal).
    friend bool operator==(const Quaternion& a, const Quaternion& b) { return Dot(a, b) > 1.0f - kEpsilon; }
    friend bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }
};

constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace engine

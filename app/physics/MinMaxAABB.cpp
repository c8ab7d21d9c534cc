/*
 * Provides resizing, area, text and transforms for axis-aligned boxes; the transforms return an
 * axis-aligned box around the turned one.
 */
#include "physics/MinMaxAABB.h"

#include <cmath>
#include <cstdio>

using engine::Vector3;

namespace SwayRuntime {

namespace {
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
std::string Text(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}
}  // namespace

// Resizes about the current centre, which must be read before Min changes. Absolute values keep
// Min at or below Max.
void MinMaxAABB::HalfExtents(const Vector3& h) {
    Vector3 c = Center();
    Vector3 a = Abs(h);
    Min = c - a;
    Max = c + a;
}

float MinMaxAABB::SurfaceArea() const {
    Vector3 d = Max - Min;
    return 2.0f * (d.x * d.y + d.x * d.z + d.y * d.z);
}

std::string MinMaxAABB::ToString() const { return "MinMaxAABB(" + Text(Min) + ", " + Text(Max) + ")"; }

MinMaxAABB MinMaxAABB::Transform(const engine::Quaternion& q, const Vector3& t, const MinMaxAABB& box) {
    Vector3 h = box.HalfExtents();
    Vector3 c = q * box.Center() + t;
    // Sums the absolute rotated half axes: a quarter turn about z takes half extents (1, 2, 3) to
    // (2, 1, 3).
    Vector3 half = Abs(q * Vector3(h.x, 0, 0)) + Abs(q * Vector3(0, h.y, 0)) + Abs(q * Vector3(0, 0, h.z));
    return MinMaxAABB(c - half, c + half);
}

MinMaxAABB MinMaxAABB::Transform(const engine::Matrix4x4& m, const MinMaxAABB& box) {
    MinMaxAABB r;
    for (int i = 0; i < 3; ++i) {
        float lo = 0, hi = 0;
        for (int j = 0; j < 3; ++j) {
            float a = m(i, j) * box.Min[j];
            float b = m(i, j) * box.Max[j];
            // A negative factor swaps the ends: -2 times the range 1 to 3 adds -6 to lo and -2 to
            // hi. Just the 3x3 part is read, so translation is not applied.
            lo += std::fmin(a, b);
            hi += std::fmax(a, b);
        }
        r.Min[i] = lo;
        r.Max[i] = hi;
    }
    return r;
}

MinMaxAABB MinMaxAABB::Rotate(const engine::Quaternion& q, const MinMaxAABB& box) {
    engine::Matrix4x4 m = engine::Matrix4x4::Rotate(q);
    Vector3 h = box.HalfExtents();
    Vector3 half;
    for (int j = 0; j < 3; ++j) {
        Vector3 col(std::fabs(m(0, j)), std::fabs(m(1, j)), std::fabs(m(2, j)));
        half += col * h[j];
    }
    // The centre stays put; just the extents turn.
    Vector3 c = box.Center();
    return MinMaxAABB(c - half, c + half);
}

}  // namespace SwayRuntime

/*
 * Keeps an axis-aligned box as two corners and answers containment, overlap and growth questions
 * on it. The two-point constructor sorts its corners per axis, while the Center setter and Expand
 * write them directly, so a box can end up with Min above Max, which IsValid reports. Extents
 * means the full size here and HalfExtents half of it.
 */
#pragma once

#include <string>

#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace SwayRuntime {

// An axis-aligned box given by its two corners; equal by value.
struct MinMaxAABB {
    engine::Vector3 Min;
    engine::Vector3 Max;

    static constexpr MinMaxAABB identity() { return {}; }

    constexpr MinMaxAABB() = default;
    // The two points may come in any order: (3, 0, 0) and (1, 2, 0) give Min (1, 0, 0) and Max (3,
    // 2, 0).
    MinMaxAABB(const engine::Vector3& a, const engine::Vector3& b)
        : Min(engine::Vector3::Min(a, b)), Max(engine::Vector3::Max(a, b)) {}
    // Smallest box around both a and b.
    MinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
        : Min(engine::Vector3::Min(a.Min, b.Min)), Max(engine::Vector3::Max(a.Max, b.Max)) {}
    MinMaxAABB& operator=(const MinMaxAABB&) = default;
    MinMaxAABB(const MinMaxAABB&) = default;

    static MinMaxAABB CreateFromCenterAndExtents(const engine::Vector3& center, const engine::Vector3& extents) {
        // extents is the full size: center 0 and extents 4 on an axis give -2 to 2.
        return CreateFromCenterAndHalfExtents(center, extents * 0.5f);
    }
    static MinMaxAABB CreateFromCenterAndHalfExtents(const engine::Vector3& center, const engine::Vector3& half) {
        return MinMaxAABB(center - half, center + half);
    }

    engine::Vector3 Center() const { return (Min + Max) / 2.0f; }
    void Center(const engine::Vector3& c) {
        // The half size is read before Min and Max change; read after the first write, it would
        // mix a new corner with an old one.
        engine::Vector3 h = HalfExtents();
        Min = c - h;
        Max = c + h;
    }
    engine::Vector3 Extents() const { return Max - Min; }
    void Extents(const engine::Vector3& e) { HalfExtents(e * 0.5f); }
    engine::Vector3 HalfExtents() const { return (Max - Min) / 2.0f; }
    void HalfExtents(const engine::Vector3& h);

    // A flat box with Min equal to Max is valid; a NaN in a corner fails the test.
    bool IsValid() const { return Min.x <= Max.x && Min.y <= Max.y && Min.z <= Max.z; }
    float SurfaceArea() const;
    // Points on a face count as inside.
    bool Contains(const engine::Vector3& p) const {
        return Min.x <= p.x && Min.y <= p.y && Min.z <= p.z && p.x <= Max.x && p.y <= Max.y && p.z <= Max.z;
    }
    bool Contains(const MinMaxAABB& o) const {
        return Min.x <= o.Min.x && Min.y <= o.Min.y && Min.z <= o.Min.z && o.Max.x <= Max.x &&
               o.Max.y <= Max.y && o.Max.z <= Max.z;
    }
    // Touching counts as overlapping.
    bool Overlaps(const MinMaxAABB& o) const { return Overlaps(o.Min, o.Max); }
    bool Overlaps(const engine::Vector3& min, const engine::Vector3& max) const {
        return Min.x <= max.x && Min.y <= max.y && Min.z <= max.z && Max.x >= min.x && Max.y >= min.y &&
               Max.z >= min.z;
    }
    void Expand(float d) { Expand(engine::Vector3(d, d, d)); }
    void Expand(const engine::Vector3& d) {
        // Each side moves by d, so the size grows by 2 * d; a negative d shrinks the box and can
        // swap its corners.
        Min -= d;
        Max += d;
    }
    void Encapsulate(const MinMaxAABB& o) {
        Min = engine::Vector3::Min(Min, o.Min);
        Max = engine::Vector3::Max(Max, o.Max);
    }
    void Encapsulate(const engine::Vector3& p) {
        Min = engine::Vector3::Min(Min, p);
        Max = engine::Vector3::Max(Max, p);
    }
    // Exact comparison per component, without tolerance.
    bool Equals(const MinMaxAABB& o) const {
        return Min.x == o.Min.x && Min.y == o.Min.y && Min.z == o.Min.z && Max.x == o.Max.x &&
               Max.y == o.Max.y && Max.z == o.Max.z;
    }
    friend bool operator==(const MinMaxAABB& a, const MinMaxAABB& b) { return a.Equals(b); }
    std::string ToString() const;

    // Rigid transform: rotation q then translation t.
    static MinMaxAABB Transform(const engine::Quaternion& q, const engine::Vector3& t, const MinMaxAABB& box);
    // The upper-left 3x3 of m.
    static MinMaxAABB Transform(const engine::Matrix4x4& m, const MinMaxAABB& box);
    // Rotation about the box's own centre.
    static MinMaxAABB Rotate(const engine::Quaternion& q, const MinMaxAABB& box);
};

}  // namespace SwayRuntime

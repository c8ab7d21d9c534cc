/*
 * Keeps a box as center and half size, and derives the corners from them on every call. Edits to
 * one face and growth around points go through SetMinMax, which turns two corners back into the
 * stored pair. Containment, overlap and distance tests work on the derived corners.
 */
#pragma once

#include "engine/Vector3.h"

namespace engine {

// Axis-aligned box given by its center and half size (extents).
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    // size is the full size; extents become size / 2.
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetSize(const Vector3& s) { extents = s * 0.5f; }
    // max() is read before anything changes, so the opposite face stays put and the center moves.
    void SetMin(const Vector3& v) { SetMinMax(v, max()); }
    void SetMax(const Vector3& v) { SetMinMax(min(), v); }
    void SetMinMax(const Vector3& mn, const Vector3& mx) {
        // The center needs the new extents, so they come first: corners 2 and 6 give extents 2,
        // center 4.
        extents = (mx - mn) * 0.5f;
        center = mn + extents;
    }
    // The old box always stays inside, so begin from a first point, not a default box.
    void Encapsulate(const Vector3& point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
    void Encapsulate(const Bounds& b) {
        Encapsulate(b.center - b.extents);
        Encapsulate(b.center + b.extents);
    }
    // The amount is added to the full size: 2 moves each face out by 1.
    void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    void Expand(const Vector3& amount) { extents += amount * 0.5f; }
    // Faces inclusive.
    bool Contains(const Vector3& p) const {
        Vector3 mn = min(), mx = max();
        return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
    }
    // Boxes that merely touch count as intersecting.
    bool Intersects(const Bounds& b) const {
        Vector3 mn = min(), mx = max(), bmn = b.min(), bmx = b.max();
        return mn.x <= bmx.x && mx.x >= bmn.x && mn.y <= bmx.y && mx.y >= bmn.y && mn.z <= bmx.z && mx.z >= bmn.z;
    }
    Vector3 ClosestPoint(const Vector3& p) const { return Vector3::Min(Vector3::Max(p, min()), max()); }
    // Zero for a point inside, since clamping leaves it unchanged.
    float SqrDistance(const Vector3& p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }

    friend bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
    friend bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }
};

}  // namespace engine

/*
 * Stores a rectangle as an origin corner plus a signed size and derives edges, corners and centre
 * from those four floats on each call. The edge setters rewrite origin or size so that later reads
 * agree. Containment and overlap tests build on the edge getters, and their allowInverse forms
 * also handle negative sizes.
 */
#pragma once

#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace engine {

// Axis-aligned rectangle from (x, y) with width and height (either may be negative).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }
    static constexpr Rect zero() { return {}; }

    // The min getters return the origin even when the size is negative, so xMin can exceed xMax: x
    // 10 with width -4 gives 10 and 6.
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 min() const { return {xMin(), yMin()}; }
    Vector2 max() const { return {xMax(), yMax()}; }
    Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }

    // Setters that keep the opposite edge in place.
    void SetXMin(float v) { float old = xMax(); x = v; width = old - x; }
    // The old max is read before y changes, because yMax depends on y. With y 2 and height 5,
    // setting 4 leaves height 3; a value past 7 makes the height negative.
    void SetYMin(float v) { float old = yMax(); y = v; height = old - y; }
    void SetXMax(float v) { width = v - x; }
    void SetYMax(float v) { height = v - y; }
    void SetMin(const Vector2& v) { SetXMin(v.x); SetYMin(v.y); }
    void SetMax(const Vector2& v) { SetXMax(v.x); SetYMax(v.y); }
    // Uses the current size, so a later SetSize, which holds the origin, moves the centre again.
    void SetCenter(const Vector2& c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }
    void SetPosition(const Vector2& p) { x = p.x; y = p.y; }
    void SetSize(const Vector2& s) { width = s.x; height = s.y; }
    void Set(float nx, float ny, float w, float h) { x = nx; y = ny; width = w; height = h; }

    // Min edges inclusive, max edges exclusive.
    bool Contains(const Vector2& p) const {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    bool Contains(const Vector3& p) const { return Contains(Vector2{p.x, p.y}); }
    // allowInverse: a rectangle with negative width or height counts as its mirrored extent.
    bool Contains(const Vector3& p, bool allowInverse) const {
        if (!allowInverse) return Contains(p);
        // The origin edge stays the inclusive one when mirrored: x 10 with width -4 accepts 10 but
        // not 6. Zero width accepts nothing.
        bool xIn = (width < 0.0f && p.x <= xMin() && p.x > xMax()) || (width >= 0.0f && p.x >= xMin() && p.x < xMax());
        bool yIn = (height < 0.0f && p.y <= yMin() && p.y > yMax()) || (height >= 0.0f && p.y >= yMin() && p.y < yMax());
        return xIn && yIn;
    }
    bool Overlaps(const Rect& o) const {
        // Strict comparisons mean rectangles that only share an edge do not overlap.
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    bool Overlaps(const Rect& o, bool allowInverse) const {
        if (!allowInverse) return Overlaps(o);
        return OrderMinMax(*this).Overlaps(OrderMinMax(o));
    }

    // Exact float comparison of the stored fields, so a mirrored rectangle covering the same area
    // is unequal.
    friend bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

private:
    static Rect OrderMinMax(Rect r) {
        // The old min is saved first because SetXMin overwrites it. For x 10 and width -4, x
        // becomes 6 with width 0, then SetXMax(10) gives width 4.
        if (r.xMin() > r.xMax()) { float t = r.xMin(); r.SetXMin(r.xMax()); r.SetXMax(t); }
        if (r.yMin() > r.yMax()) { float t = r.yMin(); r.SetYMin(r.yMax()); r.SetYMax(t); }
        return r;
    }
};

}  // namespace engine

/*
 * Places sphere, capsule and box colliders in world space and computes their axis-aligned bounds,
 * their overlap with a rotated box and the distance at which a ray enters them. Each shape first
 * derives its world form from the transform, and the bounds, overlap and ray methods build on that
 * form, with the overlap tests handed to Physics. Nothing is cached, so results follow the
 * transform at the time of the call. A shared list of colliders gains an entry in OnAttached and
 * loses it in BeforeDestroy or, at the latest, in the destructor.
 */
#include "engine/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/Physics.h"
#include "engine/Transform.h"
#include "ColliderRegistry.h"

namespace engine {

namespace {
float MaxAbs(const Vector3& v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

// The list holds plain pointers and owns nothing, so a collider has to leave it before its memory
// goes.
std::vector<Collider*>& ColliderRegistry() {
    static std::vector<Collider*> all;
    return all;
}

Collider::~Collider() {
    auto& all = ColliderRegistry();
    // Does nothing if BeforeDestroy has already taken the pointer out; the order of the others is
    // kept.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Collider::OnAttached() { ColliderRegistry().push_back(this); }

void Collider::BeforeDestroy() {
    auto& all = ColliderRegistry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// ---- sphere

Vector3 SphereCollider::worldCenter() const { return transform()->TransformPoint(center); }

// The largest axis scale wins, so the shape stays a sphere: radius 0.5 at scale (1, -3, 2) gives
// 1.5. A negative radius keeps its sign, which is why callers take fabs or square it.
float SphereCollider::worldRadius() const { return radius * MaxAbs(transform()->lossyScale()); }

void SphereCollider::WorldBounds(Vector3& min, Vector3& max) const {
    Vector3 c = worldCenter();
    float r = std::fabs(worldRadius());
    min = c - Vector3(r, r, r);
    max = c + Vector3(r, r, r);
}

bool SphereCollider::OverlapsBox(const Vector3& c, const Vector3& h, const Quaternion& q) const {
    return Physics::SphereOverlapsBox(worldCenter(), std::fabs(worldRadius()), c, h, q);
}

// ---- capsule

void CapsuleCollider::WorldSegment(Vector3& a, Vector3& b, float& r) const {
    // The value indexes vectors below, so anything outside 0 to 2 is pulled to the nearest axis.
    int axis = std::clamp(direction, 0, 2);
    Vector3 s = Abs(transform()->lossyScale());
    float axisScale = s[axis];
    float sideScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    r = std::fabs(radius) * sideScale;
    // The height includes both round caps, so half reaches from the centre to a cap's centre. At
    // scale 1, height 2 and radius 0.5 give 0.5; height 1 and radius 1 would give -0.5, which
    // becomes 0 and leaves a sphere.
    float half = std::max(std::fabs(height) * axisScale * 0.5f - r, 0.0f);
    Vector3 local;
    local[axis] = 1.0f;
    Vector3 dir = transform()->rotation() * local;
    Vector3 c = transform()->TransformPoint(center);
    a = c - dir * half;
    b = c + dir * half;
}

void CapsuleCollider::WorldBounds(Vector3& min, Vector3& max) const {
    Vector3 a, b;
    float r;
    WorldSegment(a, b, r);
    min = Vector3::Min(a, b) - Vector3(r, r, r);
    max = Vector3::Max(a, b) + Vector3(r, r, r);
}

bool CapsuleCollider::OverlapsBox(const Vector3& c, const Vector3& h, const Quaternion& q) const {
    Vector3 a, b;
    float r;
    WorldSegment(a, b, r);
    return Physics::CapsuleOverlapsBox(a, b, r, c, h, q);
}

// ---- box

void BoxCollider::WorldBox(Vector3& c, Vector3& half, Quaternion& rotation) const {
    c = transform()->TransformPoint(center);
    // Abs keeps the extents positive under a mirrored scale or a negative size.
    half = Abs(Vector3::Scale(size, transform()->lossyScale())) * 0.5f;
    rotation = transform()->rotation();
}

void BoxCollider::WorldBounds(Vector3& min, Vector3& max) const {
    Vector3 c, h;
    Quaternion q;
    WorldBox(c, h, q);
    // Adds up how far each rotated half axis reaches along the world axes. Half extents (1, 2, 3)
    // turned 90 degrees about z give (2, 1, 3).
    Vector3 e = Abs(q * Vector3(h.x, 0, 0)) + Abs(q * Vector3(0, h.y, 0)) + Abs(q * Vector3(0, 0, h.z));
    min = c - e;
    max = c + e;
}

bool BoxCollider::OverlapsBox(const Vector3& c, const Vector3& h, const Quaternion& q) const {
    Vector3 bc, bh;
    Quaternion bq;
    WorldBox(bc, bh, bq);
    return Physics::BoxOverlapsBox(c, h, q, bc, bh, bq);
}

}  // namespace engine

namespace engine {
namespace {

// Entry distance of a ray into an axis-aligned box, or -1.
float SlabDistance(const Vector3& o, const Vector3& d, const Vector3& min, const Vector3& max) {
    // Starting at 0 makes a box behind the origin fail the tMin > tMax test, and an origin inside
    // the box return 0.
    float tMin = 0.0f, tMax = 3.402823466e+38f;
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    const float lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to this pair of faces can't be divided by its direction; it either stays
        // between them or misses.
        if (std::fabs(ds[a]) < 1e-12f) {
            if (os[a] < lo[a] || os[a] > hi[a]) return -1.0f;
            continue;
        }
        float t1 = (lo[a] - os[a]) / ds[a], t2 = (hi[a] - os[a]) / ds[a];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        // The ray is inside the box only while it is between all three pairs of faces. From (-5,
        // 0, 0) along +x into a box of half size 1, x gives 4 and 6, so the result is 4.
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return -1.0f;
    }
    return tMin;
}

}  // namespace

// Measures against the world bounds, so the distance can be shorter than the one to the shape's
// real surface.
float Collider::RayDistance(const Vector3& origin, const Vector3& direction) const {
    Vector3 min, max;
    WorldBounds(min, max);
    return SlabDistance(origin, direction, min, max);
}

// Solves the ray and sphere quadratic for a direction of length 1. From 5 units in front of the
// centre with radius 1, b is -5, q is 24, disc is 1 and the result is 4.
float SphereCollider::RayDistance(const Vector3& origin, const Vector3& direction) const {
    const Vector3 c = worldCenter();
    const float r = worldRadius();
    const Vector3 oc = origin - c;
    const float b = Vector3::Dot(oc, direction);
    const float q = Vector3::Dot(oc, oc) - r * r;
    if (q <= 0.0f) return 0.0f;  // inside
    const float disc = b * b - q;
    // The origin is outside here, so b > 0 means the sphere lies behind it.
    if (disc < 0.0f || b > 0.0f) return -1.0f;
    return -b - std::sqrt(disc);
}

float BoxCollider::RayDistance(const Vector3& origin, const Vector3& direction) const {
    Vector3 c, half;
    Quaternion rotation;
    WorldBox(c, half, rotation);
    // Undoing the rotation turns the box into one aligned with the axes and centred on zero, which
    // SlabDistance can handle.
    const Quaternion inv = Quaternion::Inverse(rotation);
    // In the box's frame the ray keeps its length scale (rotation only).
    return SlabDistance(inv * (origin - c), inv * direction, -half, half);
}

}  // namespace engine

/*
 * Answers overlap and ray queries by scanning the registered colliders, and reports which trigger
 * pairs began or stopped touching. Queries filter by activity, layer and trigger setting before
 * asking a collider for its shape test; the public box tests move the other shape into the box's
 * own frame, where the box is axis-aligned. RunTriggerEvents compares world bounds only and diffs
 * the result against the pairs kept from its previous run, which ResetTriggerEvents forgets.
 */
#include "engine/Physics.h"

#include <algorithm>
#include <map>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "ColliderRegistry.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Debug.h"
#include "engine/Matrix4x4.h"
#include "engine/MonoBehaviour.h"

namespace engine {

namespace {

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Nearest point of an origin-centred box. Half extents must not be negative, as std::clamp needs
// low <= high; callers pass them through Abs.
Vector3 ClampBox(const Vector3& p, const Vector3& h) {
    return {std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y), std::clamp(p.z, -h.z, h.z)};
}

// Zero for a point inside the box or on its surface.
float PointBoxSqr(const Vector3& p, const Vector3& h) { return (p - ClampBox(p, h)).sqrMagnitude(); }

// Whether the segment p0-p1 meets the box -h..h.
bool SegmentHitsBox(const Vector3& p0, const Vector3& p1, const Vector3& h) {
    // t0 to t1 is the part of the segment inside the slabs tested so far; the box is missed once
    // it is empty.
    float t0 = 0.0f, t1 = 1.0f;
    Vector3 d = p1 - p0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this slab, so dividing would blow up: the start point alone decides.
        if (std::fabs(d[i]) < 1e-12f) {
            if (p0[i] < -h[i] || p0[i] > h[i]) return false;
            continue;
        }
        // For x running from -3 to 1 and a half extent of 1, d is 4 and the slab is crossed
        // between 0.5 and 1.
        float a = (-h[i] - p0[i]) / d[i], b = (h[i] - p0[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// Squared distance between segments p1-q1 and p2-q2.
float SegmentSegmentSqr(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
    // a and e are squared lengths, while s and t run from 0 to 1 along the first and second
    // segment. Near-zero lengths are handled as points first, because the general case divides by
    // both.
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
    float s, t;
    const float eps = 1e-12f;
    if (a <= eps && e <= eps) return r.sqrMagnitude();
    if (a <= eps) {
        s = 0.0f;
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Vector3::Dot(d1, r);
        if (e <= eps) {
            t = 0.0f;
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Vector3::Dot(d1, d2);
            float denom = a * e - b * b;
            // A tiny denominator means parallel segments, where no single s is nearest; 0 serves,
            // and t is worked out from it.
            s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Clamping t moves the nearest point to an end of the second segment, so s has to be
            // solved again for that end.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).sqrMagnitude();
}

// Adds up how far each rotated half axis reaches along the world axes. Half extents of 1 turned 45
// degrees about z reach about 1.414 in x and y, and 1 in z.
void BoxBounds(const Vector3& c, const Vector3& h, const Quaternion& q, Vector3& min, Vector3& max) {
    Vector3 e = Abs(q * Vector3(h.x, 0, 0)) + Abs(q * Vector3(0, h.y, 0)) + Abs(q * Vector3(0, 0, h.z));
    min = c - e;
    max = c + e;
}

}  // namespace

bool Physics::SphereOverlapsBox(const Vector3& s, float radius, const Vector3& c, const Vector3& h,
                                const Quaternion& q) {
    Vector3 local = Quaternion::Inverse(q) * (s - c);
    // Compares squares to avoid a root; a sphere that just touches counts as overlapping.
    return PointBoxSqr(local, Abs(h)) <= radius * radius;
}

bool Physics::CapsuleOverlapsBox(const Vector3& a, const Vector3& b, float radius, const Vector3& c,
                                 const Vector3& h, const Quaternion& q) {
    Quaternion inv = Quaternion::Inverse(q);
    Vector3 p0 = inv * (a - c), p1 = inv * (b - c);
    Vector3 hh = Abs(h);
    // Must come before the distance tests: a segment through the middle of a large box can be far
    // from every edge, and its ends may lie outside.
    if (SegmentHitsBox(p0, p1, hh)) return true;
    float best = std::min(PointBoxSqr(p0, hh), PointBoxSqr(p1, hh));
    // Otherwise the nearest pair lies on an end point or on one of the twelve edges.
    for (int axis = 0; axis < 3; ++axis) {
        // The two other axes each take both signs, which gives four edges per axis.
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int su = -1; su <= 1; su += 2)
            for (int sv = -1; sv <= 1; sv += 2) {
                Vector3 e0, e1;
                e0[axis] = -hh[axis];
                e1[axis] = hh[axis];
                e0[u] = e1[u] = su * hh[u];
                e0[v] = e1[v] = sv * hh[v];
                best = std::min(best, SegmentSegmentSqr(p0, p1, e0, e1));
            }
    }
    return best <= radius * radius;
}

bool Physics::BoxOverlapsBox(const Vector3& ca, const Vector3& ha, const Quaternion& qa, const Vector3& cb,
                             const Vector3& hb, const Quaternion& qb) {
    // Separating axes in A's frame: A's three axes, B's three, and their nine cross products.
    Quaternion inv = Quaternion::Inverse(qa);
    Matrix4x4 m = Matrix4x4::Rotate(inv * qb);
    Vector3 t = inv * (cb - ca);
    Vector3 a = Abs(ha), b = Abs(hb);
    float R[3][3], AR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = m(i, j);
            // The small padding matters when edges are nearly parallel: their cross product is
            // close to zero, and rounding could otherwise show a gap that isn't there. It leans
            // towards reporting overlap.
            AR[i][j] = std::fabs(R[i][j]) + 1e-6f;
        }
    for (int i = 0; i < 3; ++i) {
        float rb = b[0] * AR[i][0] + b[1] * AR[i][1] + b[2] * AR[i][2];
        // One axis with a gap proves the boxes apart. Aligned boxes with half extents of 1 whose
        // centres are 2.5 apart on x give 2.5 > 2; at about 2 they count as touching.
        if (std::fabs(t[i]) > a[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = a[0] * AR[0][j] + a[1] * AR[1][j] + a[2] * AR[2][j];
        float tp = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        if (std::fabs(tp) > ra + b[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The crossed axis is perpendicular to A's axis i and B's axis j, so only the other
            // two extents of each box contribute.
            float ra = a[i1] * AR[i2][j] + a[i2] * AR[i1][j];
            float rb = b[j1] * AR[i][j2] + b[j2] * AR[i][j1];
            float tp = t[i2] * R[i1][j] - t[i1] * R[i2][j];
            if (std::fabs(tp) > ra + rb) return false;
        }
    }
    return true;
}

// Returns how many entries were written and leaves the rest of results untouched. A full span ends
// the scan, so which colliders are returned follows registry order, not distance.
int Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                const Quaternion& orientation, int layerMask, QueryTriggerInteraction triggers) {
    bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                       (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    Vector3 qMin, qMax;
    BoxBounds(center, halfExtents, orientation, qMin, qMax);
    int count = 0;
    for (Collider* c : ColliderRegistry()) {
        if (count >= static_cast<int>(results.size())) break;
        if (!c->enabled() || !c->gameObject() || !c->gameObject()->activeInHierarchy()) continue;
        int layer = c->gameObject()->layer;
        // The range test keeps the shift within the mask's 32 bits; layer 3 is tested with 1 << 3
        // = 8.
        if (layer < 0 || layer > 31 || (layerMask & (1 << layer)) == 0) continue;
        if (c->isTrigger && !hitTriggers) continue;
        Vector3 cMin, cMax;
        c->WorldBounds(cMin, cMax);
        // Cheap rejection by world bounds before the exact shape test.
        if (cMin.x > qMax.x || cMin.y > qMax.y || cMin.z > qMax.z || cMax.x < qMin.x || cMax.y < qMin.y ||
            cMax.z < qMin.z)
            continue;
        if (c->OverlapsBox(center, halfExtents, orientation)) results[static_cast<size_t>(count++)] = c;
    }
    return count;
}

}  // namespace engine

namespace engine {

// Finds the nearest accepted collider. The direction is normalized so that distances are in world
// units, and a zero direction finds nothing. Without a hit, the caller's hit is left as it was.
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                       (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    const Vector3 direction = ray.direction.normalized();
    if (direction == Vector3{}) return false;
    bool found = false;
    for (Collider* c : ColliderRegistry()) {
        if (!c->enabled() || !c->gameObject() || !c->gameObject()->activeInHierarchy()) continue;
        int layer = c->gameObject()->layer;
        if (layer < 0 || layer > 31 || (layerMask & (1 << layer)) == 0) continue;
        if (c->isTrigger && !hitTriggers) continue;
        const float d = c->RayDistance(ray.origin, direction);
        // A negative distance is treated as a miss. Testing found first keeps the caller's old
        // hit.distance out of the comparison; on a tie the earlier collider stays.
        if (d < 0.0f || d > maxDistance || (found && d >= hit.distance)) continue;
        found = true;
        hit.collider = c;
        hit.distance = d;
        hit.point = ray.origin + direction * d;
    }
    return found;
}

}  // namespace engine

// ---- trigger entries

namespace engine {

namespace {

// The pairs in touch after the last step, by their instance ids, with both colliders.
using TouchingPairs = std::map<std::pair<int, int>, std::pair<Ref<Collider>, Ref<Collider>>>;
TouchingPairs& PairsInTouch() {
    static TouchingPairs pairs;
    return pairs;
}

bool BoundsOverlap(const Collider& a, const Collider& b) {
    Vector3 amin, amax, bmin, bmax;
    a.WorldBounds(amin, amax);
    b.WorldBounds(bmin, bmax);
    return amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y && amin.z <= bmax.z &&
           bmin.z <= amax.z;
}

// Handlers may destroy either collider or a later behaviour, so all three are checked again before
// each call. Catching per handler lets the rest still be told when one throws.
void Tell(const Ref<Collider>& self, const Ref<Collider>& other, bool entered) {
    if (!self || !other) return;
    for (MonoBehaviour* behaviour : self->gameObject()->GetComponents<MonoBehaviour>()) {
        Ref<MonoBehaviour> alive(behaviour);
        if (!alive || !alive->isActiveAndEnabled() || !other) continue;
        try {
            if (entered) alive->OnTriggerEnter(other.get());
            else alive->OnTriggerExit(other.get());
        } catch (...) {
            Debug::LogException(std::current_exception());
        }
    }
}

}  // namespace

// Collects the pairs touching now, then compares them with the previous set in both directions:
// new ones are entered, vanished ones left. Exits are reported before enters, and both colliders
// of a pair are told.
void Physics::RunTriggerEvents() {
    std::vector<Collider*> live, triggers;
    for (Collider* c : ColliderRegistry()) {
        if (!c->isActiveAndEnabled()) continue;
        live.push_back(c);
        if (c->isTrigger) triggers.push_back(c);
    }
    TouchingPairs now;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered, left;
    for (Collider* a : triggers) {
        for (Collider* b : live) {
            // Two triggers meet twice in these loops, and only the turn with the lower id first
            // counts: for ids 4 and 9, a = 4 takes the pair and a = 9 skips it.
            if (a == b || (b->isTrigger && b->GetInstanceID() < a->GetInstanceID())) continue;
            if (a->gameObject() == b->gameObject() || !BoundsOverlap(*a, *b)) continue;
            // minmax returns references to temporaries, so the result must be copied into a pair
            // of ints here; auto would leave them dangling.
            std::pair<int, int> key = std::minmax(a->GetInstanceID(), b->GetInstanceID());
            if (!now.emplace(key, std::pair<Ref<Collider>, Ref<Collider>>(a, b)).second) continue;
            if (!PairsInTouch().count(key)) entered.emplace_back(a, b);
        }
    }
    // Pairs no longer in touch (moved apart, a collider disabled or its object deactivated); a
    // destroyed collider is forgotten without a call.
    for (auto& [key, pair] : PairsInTouch())
        if (!now.count(key) && pair.first && pair.second) left.push_back(pair);
    // Stored before any handler runs. The loops below walk local lists, so a handler that calls
    // ResetTriggerEvents doesn't disturb them.
    PairsInTouch() = std::move(now);
    for (auto& [a, b] : left) {
        Tell(a, b, false);
        Tell(b, a, false);
    }
    for (auto& [a, b] : entered) {
        Tell(a, b, true);
        Tell(b, a, true);
    }
}

// Sends no exit calls; pairs still touching are reported as entered again on the next run.
void Physics::ResetTriggerEvents() { PairsInTouch().clear(); }

}  // namespace engine

/*
 * Simulates chains of points that are pulled by forces, held together by length constraints and
 * pushed by colliders. Each job's Execute handles one element of arrays shared with the other
 * jobs, so order matters: ColliderClacAABB writes the start poses and bounds that the collision
 * code reads, and ColliderMaskLists then copies those bounds for PointUpdate. PointRestOffsets,
 * when used, must run before PointUpdate. ConstraintUpdate writes both ends of a constraint, so
 * two constraints sharing a point must not run at the same time; ConstraintForceUpdateByPoint
 * writes only its own point. ColliderPositionUpdate moves the colliders on between substeps.
 */
#include "physics/SwayRunTimeJobsTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/NativeMultiHashMap.h"
#include "physics/SwayMath.h"

using engine::Quaternion;
using engine::Vector3;

namespace SwayRuntime::Internal {

using namespace SwayMath;

// ---------------------------------------------------------------- shared helpers

Vector3 ConstrainToSegment(const Vector3& target, const Vector3& start, const Vector3& direction, float* t) {
    // Projects the target on the line as a fraction of direction: with start 0, direction (2, 0,
    // 0) and target (1, 5, 0), u is 2 / 4 = 0.5 and the result is (1, 0, 0). Clamping keeps the
    // result between the two ends. A zero direction gives 0 / 0 here, which is why the helper is
    // more than a plain clamp.
    float u = Clamp01OrOne(Vector3::Dot(target - start, direction) / Vector3::Dot(direction, direction));
    if (t) *t = u;
    return start + direction * u;
}

// Turns from towards to by the fraction t of the angle between them: for vectors 90 degrees apart,
// t = 0.5 gives a turn of 45 degrees. The lengths of the inputs don't matter.
Quaternion FromToRotation(Vector3 from, Vector3 to, float t) {
    float lf = from.magnitude(), lt = to.magnitude();
    // Written as negated comparisons so that a length that is not a number is rejected too, before
    // the divisions below.
    if (!(lf > 0.0f) || !(lt > 0.0f) || !IsFinite(from) || !IsFinite(to)) return Quaternion::identity;
    from = from / lf;
    to = to / lt;
    float x = Vector3::Dot(from, to);
    Vector3 axis;
    float angle;
    // Opposite vectors have a zero cross product, so the axis must come from a helper vector; any
    // axis perpendicular to from gives a valid half turn.
    if (std::fabs(x + 1.0f) < 0.000001f) {
        axis = (from.x > from.y && from.x > from.z) ? Vector3::Cross(from, Vector3(0, 1, 0))
                                                     : Vector3::Cross(from, Vector3(1, 0, 0));
        // A vector along -x (or +x) gives no axis with the first choice of helper: use the other.
        if (axis.sqrMagnitude() < 1e-12f) axis = Vector3::Cross(from, Vector3(0, 1, 0));
        angle = 3.1415927f;
    } else {
        axis = Vector3::Cross(from, to);
        angle = std::acos(std::clamp(x, -1.0f, 1.0f));
    }
    // Nearly equal directions also have a cross product close to zero, whose direction would be
    // mostly rounding noise.
    if (std::fabs(1.0f - x) < 0.000001f) return Quaternion::identity;
    float al = axis.magnitude();
    if (!(al > 0.0f)) return Quaternion::identity;
    axis = axis / al;
    // A quaternion stores the sine and cosine of half the angle, hence the division by 2.
    float half = angle * t / 2.0f;
    float s = std::sin(half);
    return Quaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

// ---------------------------------------------------------------- collider lists

void ColliderMaskLists::SetPoints(const PointRead* points, int count) {
    // Clears the collider lists as well, because they are built per mask: SetColliders has to run
    // again after this.
    Clear();
    pointGroup_.resize(static_cast<size_t>(std::max(count, 0)));
    // Points with equal masks share one group, numbered in order of first appearance. Masks 1, 2,
    // 1 give masks_ = {1, 2} and groups 0, 1, 0.
    std::unordered_map<int32_t, int> groupOf;
    for (int i = 0; i < count; ++i) {
        auto [it, added] = groupOf.try_emplace(points[i].colliderMask, static_cast<int>(masks_.size()));
        if (added) masks_.push_back(points[i].colliderMask);
        pointGroup_[static_cast<size_t>(i)] = it->second;
    }
}

void ColliderMaskLists::SetColliders(const ColliderRead* colliders, int count) {
    // Stays false on the early return, and PointUpdate then tests the colliders one by one instead
    // of using lists.
    ready_ = false;
    boundsReady_ = false;
    start_.clear();
    colliders_.clear();
    // The empty test comes first because it guards the division; dividing also avoids the overflow
    // that count times masks could have.
    if (masks_.empty() || static_cast<size_t>(std::max(count, 0)) > kMaxEntries / masks_.size()) return;
    start_.push_back(0);
    for (int32_t mask : masks_) {
        // Closed colliders are left out now, so one that opens later is met through the lists only
        // after another call.
        for (int c = 0; c < count; ++c)
            if (colliders[c].isOpen && (mask & colliders[c].colliderChoice) != 0) colliders_.push_back(c);
        while (colliders_.size() % 4 != 0) colliders_.push_back(-1);
        // One more start than there are masks, so a group ends where the next begins: groups of 5
        // and 2 colliders give starts 0, 8, 12.
        start_.push_back(static_cast<int>(colliders_.size()));
    }
    ready_ = true;
}

// Copies the bounds into one array per component, in list order, so that four neighbours load at
// once. These are copies: after the colliders' bounds or isOpen change, this must run again before
// the points are updated.
void ColliderMaskLists::GatherBounds(const ColliderRead* colliders) {
    boundsReady_ = false;
    if (!ready_) return;
    const size_t n = colliders_.size();
    for (auto* v : {&minX_, &minY_, &minZ_, &maxX_, &maxY_, &maxZ_}) v->resize(n);
    hitIfOverlap_.resize(n);
    hitIfApart_.resize(n);
    for (size_t j = 0; j < n; ++j) {
        const int c = colliders_[j];
        if (c < 0) {
            minX_[j] = minY_[j] = minZ_[j] = maxX_[j] = maxY_[j] = maxZ_[j] = 0.0f;
            // Padding has both masks at 0, so it is no hit whether or not its zero box overlaps
            // the point.
            hitIfOverlap_[j] = hitIfApart_[j] = 0;
            continue;
        }
        const ColliderRead& cr = colliders[c];
        minX_[j] = cr.AABB.Min.x;
        minY_[j] = cr.AABB.Min.y;
        minZ_[j] = cr.AABB.Min.z;
        maxX_[j] = cr.AABB.Max.x;
        maxY_[j] = cr.AABB.Max.y;
        maxZ_[j] = cr.AABB.Max.z;
        const bool inside = cr.collideFunc == CollideFunc::InsideLimit || cr.collideFunc == CollideFunc::InsideNoLimit;
        // -1 has all bits set, which makes the value usable as a bit mask in Hits4. An open
        // collider has exactly one of the two masks set, and a closed one has neither.
        hitIfOverlap_[j] = cr.isOpen && !inside ? -1 : 0;
        hitIfApart_[j] = cr.isOpen && inside ? -1 : 0;
    }
    boundsReady_ = true;
}

void ColliderMaskLists::Clear() {
    pointGroup_.clear();
    masks_.clear();
    start_.clear();
    colliders_.clear();
    ready_ = false;
    boundsReady_ = false;
}

// ---------------------------------------------------------------- point update

namespace {

// Bit i set when entry first + i (first a multiple of four) is open and its bounds overlap
// [lo, hi] for an outside collider, or miss it for an inside one: what MinMaxAABB::Overlaps and
// the collider's function decide, entry by entry.
inline unsigned Hits4(const ColliderMaskLists::Bounds& b, int first, const Vector3& lo, const Vector3& hi) {
    // The loads read entries first to first + 3, so the lists must be padded to fours.
    const size_t j = static_cast<size_t>(first);
#if defined(__SSE2__)
    // Ordered comparisons: a NaN on either side fails, as in MinMaxAABB::Overlaps.
    __m128 overlap = _mm_cmple_ps(_mm_loadu_ps(&b.minX[j]), _mm_set1_ps(hi.x));
    overlap = _mm_and_ps(overlap, _mm_cmple_ps(_mm_loadu_ps(&b.minY[j]), _mm_set1_ps(hi.y)));
    overlap = _mm_and_ps(overlap, _mm_cmple_ps(_mm_loadu_ps(&b.minZ[j]), _mm_set1_ps(hi.z)));
    overlap = _mm_and_ps(overlap, _mm_cmpge_ps(_mm_loadu_ps(&b.maxX[j]), _mm_set1_ps(lo.x)));
    overlap = _mm_and_ps(overlap, _mm_cmpge_ps(_mm_loadu_ps(&b.maxY[j]), _mm_set1_ps(lo.y)));
    overlap = _mm_and_ps(overlap, _mm_cmpge_ps(_mm_loadu_ps(&b.maxZ[j]), _mm_set1_ps(lo.z)));
    const __m128 ifOverlap = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&b.hitIfOverlap[j])));
    const __m128 ifApart = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&b.hitIfApart[j])));
    // Chooses per entry: where the boxes overlap the first mask counts, elsewhere the second. A
    // failed comparison with a NaN therefore counts as apart and hits an inside collider.
    const __m128 hit = _mm_or_ps(_mm_and_ps(overlap, ifOverlap), _mm_andnot_ps(overlap, ifApart));
    // Takes the sign bit of each entry, which the -1 masks set; hits in entries 0 and 2 give
    // binary 0101.
    return static_cast<unsigned>(_mm_movemask_ps(hit));
#else
    unsigned bits = 0;
    for (size_t i = 0; i < 4; ++i) {
        const size_t e = j + i;
        const bool overlap = b.minX[e] <= hi.x && b.minY[e] <= hi.y && b.minZ[e] <= hi.z && b.maxX[e] >= lo.x &&
                             b.maxY[e] >= lo.y && b.maxZ[e] >= lo.z;
        if (overlap ? b.hitIfOverlap[e] != 0 : b.hitIfApart[e] != 0) bits |= 1u << i;
    }
    return bits;
#endif
}

}  // namespace

Vector3 PointUpdate::parentPosition(int index) const {
    // The snapshot, when given, makes the result independent of whether the parent was already
    // updated in this pass.
    return pPositionSnapshot ? pPositionSnapshot[index] : pReadWritePoints[index].position;
}

void PointUpdate::Execute(int index) {
    const PointRead& p = pReadPoints[index];
    PointReadWrite& s = pReadWritePoints[index];
    // A point that is its own fixed point is the root of its chain and is not simulated here.
    if (p.fixedIndex == index) return;
    // Kept whole so that a bad result can be undone at the end.
    const PointReadWrite before = s;
    const float n = oneDivideIteration;

    EvaluatePosition(p, s);
    // deltaPosition is the movement for a whole step, and each iteration applies its share: with
    // oneDivideIteration 0.25, a deltaPosition of 0.4 moves the point by 0.1.
    s.position += s.deltaPosition * n;

    if (isCollision) {
        const Vector3 r(p.radius, p.radius, p.radius);
        // A push out of one collider can leave the point inside another met before it (a hand
        // and its forearm, an arm against the chest): while one update has pushed the point out
        // of two or more colliders, the colliders are met again, up to kCollisionPasses times.
        int firstPushed = -1;
        // Declared outside the pass loop, so once two different colliders have pushed, later
        // passes go on until one of them moves nothing or the limit is reached. A single collider
        // never causes a second pass.
        bool several = false;
        bool pushed = false;
        auto collideWith = [&](int c) {
            const CollideFunc f = pReadColliders[c].collideFunc;
            if (!CollideProcess(pReadWriteColliders[c], p, s,
                                f == CollideFunc::InsideLimit || f == CollideFunc::InsideNoLimit))
                return;
            if (f != CollideFunc::OutsideLimit && f != CollideFunc::InsideLimit) return;  // a push of speed only
            pushed = true;
            if (firstPushed < 0) firstPushed = c;
            else if (c != firstPushed) several = true;
        };
        auto collide = [&](int c) {
            const ColliderRead& cr = pReadColliders[c];
            if (!cr.isOpen) return;
            bool insideMode = cr.collideFunc == CollideFunc::InsideLimit || cr.collideFunc == CollideFunc::InsideNoLimit;
            // An outside collider matters when the boxes overlap. An inside one matters when they
            // don't, since the point has then left it.
            bool overlap = cr.AABB.Overlaps(s.position - r, s.position + r);
            if (overlap != insideMode) collideWith(c);
        };
        for (int pass = 0; pass < kCollisionPasses; ++pass) {
            pushed = false;
            if (pColliderLists && pColliderLists->BoundsReady()) {
                // Four entries tested at once; after each hit the rest of the four are tested again
                // from where the point now stands, so hits come in list order as one by one.
                const ColliderMaskLists& lists = *pColliderLists;
                const ColliderMaskLists::Bounds bounds = lists.GatheredBounds();
                const int last = lists.Last(index);
                for (int j = lists.First(index); j < last; j += 4) {
                    unsigned hits = Hits4(bounds, j, s.position - r, s.position + r);
                    while (hits != 0) {
                        const int i = std::countr_zero(hits);
                        collideWith(lists.Collider(j + i));
                        // Keeps only the entries after i: for i = 1 the mask is 0xC, leaving
                        // entries 2 and 3, and for i = 3 it is 0. Each entry is thus handled at
                        // most once and the loop ends.
                        hits = Hits4(bounds, j, s.position - r, s.position + r) & (0xEu << i) & 0xFu;
                    }
                }
            } else if (pColliderLists && pColliderLists->Ready()) {
                const ColliderMaskLists& lists = *pColliderLists;
                const int last = lists.Last(index);
                for (int j = lists.First(index); j < last; ++j)
                    if (lists.Collider(j) >= 0) collide(lists.Collider(j));
            } else {
                // Without lists the mask is tested per collider; the lists already did this when
                // they were built.
                for (int c = 0; c < colliderCount; ++c)
                    if ((p.colliderMask & pReadColliders[c].colliderChoice) != 0) collide(c);
            }
            if (!pushed || !several) break;
        }
    }
    // A value that is not a number never enters the state: the point keeps its last good place.
    if (!IsFinite(s.position) || !IsFinite(s.deltaPosition)) {
        s = before;
        // The old speed is dropped as well, so that the point starts again from rest.
        s.deltaPosition = Vector3();
    }
}

// Stores the rest offsets that UpdateSwayrig and UpdateFreeze otherwise compute in each iteration.
// They hold only as long as the parent's and the fixed point's rotations stay as they are. The
// conditions must match those in EvaluatePosition, or an entry that was not written would be read.
void PointRestOffsets::Execute(int index) {
    const PointRead& p = pReadPoints[index];
    if (p.fixedIndex == index) return;
    if (p.stiffnessLocal != 0 || p.elasticity != 0 || p.elasticityVelocity != 0 || p.lengthLimitForceScale != 0)
        pSwayrigRest[index] =
            (pReadWritePoints[p.parentIndex].rotationNoSelfRotateChange * p.initialLocalPosition) * p.initialLocalPositionLength;
    if (p.stiffnessWorld != 0)
        pFreezeRest[index] = pReadWritePoints[p.fixedIndex].rotationNoSelfRotateChange * p.initialPosition;
}

void PointUpdate::EvaluatePosition(const PointRead& p, PointReadWrite& s) const {
    // Damping comes first, so it slows the speed carried over and not the forces added below.
    s.deltaPosition *= p.dampDivIteration;
    if (p.stiffnessLocal != 0 || p.elasticity != 0 || p.elasticityVelocity != 0 || p.lengthLimitForceScale != 0)
        UpdateSwayrig(p, s);
    if (p.velocityIncrease != 0 || p.moveInert != 0) UpdateFixedPointChain(p, s);
    if (IsNonZero(p.gravity)) UpdateGravity(p, s);
    if (p.stiffnessWorld != 0) UpdateFreeze(p, s);
    if (IsNonZero(addForcePower)) UpdateExternalForce(p, s);
    // Last, because it limits the sum of what the steps above added.
    if (isOptimize) OptimeizeForce(p, s);
}

void PointUpdate::UpdateSwayrig(const PointRead& p, PointReadWrite& s) const {
    const PointReadWrite& q = pReadWritePoints[p.parentIndex];
    Vector3 qPos = parentPosition(p.parentIndex);
    const float L = p.initialLocalPositionLength;
    // The index is recovered from the address of p, so p must refer to the array element itself; a
    // copy would give a meaningless index.
    Vector3 rest = pSwayrigRest ? pSwayrigRest[&p - pReadPoints] : (q.rotationNoSelfRotateChange * p.initialLocalPosition) * L;
    Vector3 offset = s.position - qPos;
    Vector3 d = offset - rest;
    float m = AtLeastEpsilon(d.magnitude());
    // The deviation from rest is limited to 2L * (1 - stiffnessLocal). With L = 0.5 and
    // stiffnessLocal = 0.8 that is 0.2, so a deviation of 0.3 is cut to 0.2. At stiffness 0 the
    // limit is 2L, the farthest apart two offsets of length L can be.
    float allowed = std::max(std::min(m, 2.0f * L * (1.0f - p.stiffnessLocal)), 0.0f);
    offset += d / m * (allowed - m);
    // Moves the offset towards rest by the fraction elasticity; 1 puts it exactly at rest.
    offset += (rest - offset) * p.elasticity;
    float r = AtLeastEpsilon(offset.magnitude());
    // Blends the length towards L: a scale of 1 gives exactly L and 0 leaves r as it is. With r =
    // 0.6, L = 0.5 and scale 0.5 the new length is 0.55.
    float factor = (r + (L - r) * p.lengthLimitForceScale) / r;
    // The share of the correction applied now, scaled to a rate of 60 steps per second: a
    // deltaTime of 1/60 and oneDivideIteration of 0.25 give 0.25. The cap of 0.5 keeps long frames
    // from jumping to the target. The isnan test is needed because std::min would pass a NaN
    // through.
    float k = oneDivideIteration * deltaTime * 60.0f;
    k = std::isnan(k) ? 0.5f : std::min(k, 0.5f);
    Vector3 move = (qPos + offset * factor - s.position) * k;
    s.position += move;
    // Only this part of the move is carried on as speed.
    s.deltaPosition += move * p.elasticityVelocity;
}

void PointUpdate::UpdateFixedPointChain(const PointRead& p, PointReadWrite& s) const {
    // The root's movement acts twice: moveInert carries the point along with it, while
    // velocityIncrease adds speed against it, so that the point lags behind.
    Vector3 d = pReadWritePoints[p.fixedIndex].deltaPosition;
    s.position += d * p.moveInert * oneDivideIteration;
    s.deltaPosition -= d * p.velocityIncrease * oneDivideIteration;
}

void PointUpdate::UpdateGravity(const PointRead& p, PointReadWrite& s) const {
    // deltaPosition is a distance per step, so an acceleration enters with the square of the time:
    // 9.81 at deltaTime 0.02 adds about 0.0039 over the step, spread over the iterations.
    s.deltaPosition += p.gravity * (deltaTime * deltaTime) * oneDivideIteration;
}

void PointUpdate::UpdateFreeze(const PointRead& p, PointReadWrite& s) const {
    const PointReadWrite& f = pReadWritePoints[p.fixedIndex];
    const float w = p.stiffnessWorld;
    // The vector from the point to where it would stand if the chain turned rigidly with its fixed
    // point.
    Vector3 r = (pFreezeRest ? pFreezeRest[&p - pReadPoints] : f.rotationNoSelfRotateChange * p.initialPosition) -
                (s.position - f.position);
    // The pull is r with its length capped at 0.1 * w.
    float q = std::sqrt(AtLeastEpsilon(r.sqrMagnitude()));
    // With w = 0.5 the cap is 0.05: an r of length 0.2 is scaled by 0.25, and one of length 0.02
    // keeps its length. The strength w then enters once more in the next line.
    float c = std::clamp(q, -0.1f * std::fabs(w), 0.1f * std::fabs(w)) / q;
    s.deltaPosition += r * c * (oneDivideIteration * deltaTime * w);
}

void PointUpdate::UpdateExternalForce(const PointRead& p, PointReadWrite& s) const {
    // Heavier points react less. A mass of 0 gives a non-finite value, which Execute undoes.
    s.deltaPosition += addForcePower * oneDivideIteration * p.addForceScale / p.mass;
}

void PointUpdate::OptimeizeForce(const PointRead& p, PointReadWrite& s) const {
    // Limits the movement per step to the length of the point's own bone: at twice that length the
    // ratio is 2 and the movement is halved, while a ratio below 1 gives a factor of 1.
    float ratio = AtLeastEpsilon(s.deltaPosition.magnitude() / p.initialLocalPositionLength);
    s.deltaPosition *= std::min(ratio, 1.0f) / ratio;
}

bool PointUpdate::CollideProcess(const ColliderReadWrite& c, const PointRead& p, PointReadWrite& s,
                                 bool insideMode) const {
    switch (c.colliderType) {
        case ColliderType::Sphere:
            // A sphere keeps its radius in size.x; the point's radius is added, so the point can
            // then be treated as having no size.
            return ClacPowerWhenCollision(c, p, s, s.position - c.position, c.size.x + p.radius);
        case ColliderType::Capsule: {
            // A capsule is a sphere around the nearest point of its axis; position is one end of
            // the axis and size.y its length.
            Vector3 nearest = ConstrainToSegment(s.position, c.position, c.direction * c.size.y);
            return ClacPowerWhenCollision(c, p, s, s.position - nearest, c.size.x + p.radius);
        }
        case ColliderType::OBB: {
            // In the box's own frame its faces lie along the axes, so each axis can be tested
            // alone.
            Vector3 local = InverseOf(c.rotation) * (s.position - c.position);
            Vector3 half = c.size + Vector3(p.radius, p.radius, p.radius);
            bool inside = local.x >= -half.x && local.x <= half.x && local.y >= -half.y && local.y <= half.y &&
                     local.z >= -half.z && local.z <= half.z;
            // Nothing to do for a point outside an outside box or inside an inside box.
            if (inside == insideMode) return false;
            Vector3 push;
            if (insideMode) {
                // Zero on the axes where the point is within the box, so it moves only to the
                // nearest place inside.
                push = ClampPerAxis(local, -half, half) - local;
            } else {
                Vector3 d;
                for (int i = 0; i < 3; ++i) {
                    float toMax = half[i] - local[i], toMin = -half[i] - local[i];
                    d[i] = std::fabs(toMax) < std::fabs(toMin) ? toMax : toMin;
                }
                float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
                // Leaves through the nearest face: with half sizes of 1 and a point at (0.2, 0.9,
                // 0), the distances are 0.8, 0.1 and 1, and the push is 0.1 along y. When y and z
                // tie, y is taken.
                if (ax <= ay && ax <= az) push.x = d.x;
                else if (az < ay) push.z = d.z;
                else push.y = d.y;
            }
            DistributionPower(c, p, s, c.rotation * push);
            return true;
        }
    }
    return false;
}

bool PointUpdate::ClacPowerWhenCollision(const ColliderReadWrite& c, const PointRead& p, PointReadWrite& s,
                                         const Vector3& push, float reach) const {
    float a = push.sqrMagnitude();
    int func = static_cast<int>(c.collideFunc);
    // At the very centre there is no direction to push in.
    if (a == 0.0f || func < 1 || func > 4) return false;
    bool outside = c.collideFunc == CollideFunc::OutsideLimit || c.collideFunc == CollideFunc::OutsideNoLimit;
    if (outside ? a > reach * reach : a < reach * reach) return false;
    // Scales the vector so that the point ends at distance reach: at 0.3 with reach 0.5 the factor
    // is about 0.667 and the push 0.2 outwards. Beyond reach the factor turns negative, which
    // pulls a point back into an inside collider.
    DistributionPower(c, p, s, push * (reach / std::sqrt(a) - 1.0f));
    // Exact contact applies friction through the call above but moves nothing, so it is not
    // reported as a push.
    return a != reach * reach;
}

void PointUpdate::DistributionPower(const ColliderReadWrite& c, const PointRead& p, PointReadWrite& s,
                                    const Vector3& push) const {
    if (c.collideFunc == CollideFunc::OutsideNoLimit || c.collideFunc == CollideFunc::InsideNoLimit) {
        // The functions without limit change only the speed, by a small part of the push, and
        // leave the position to follow.
        s.deltaPosition += push * oneDivideIteration * 0.01f * p.addForceScale;
    } else {
        // Friction acts on the speed after the push is added; a friction of 1 stops the point.
        s.deltaPosition = (s.deltaPosition + push) * (1.0f - p.friction);
        s.position += push;
    }
}

// ---------------------------------------------------------------- constraint update

struct ConstraintUpdate::Ends {
    const ConstraintRead& k;
    const PointRead& pa;
    const PointRead& pb;
    PointReadWrite& sa;
    PointReadWrite& sb;
    // Collisions are tested against these, even though the length correction has moved the points
    // by then.
    Vector3 posA, posB;  // before the length correction
    float w;             // A's share
};

void ConstraintUpdate::Execute(int index) {
    const ConstraintRead& k = pConstraintsRead[index];
    const PointRead& pa = pReadPoints[k.indexA];
    const PointRead& pb = pReadPoints[k.indexB];
    // Two roots are not moved by the simulation, so nothing could give way.
    if (pa.parentIndex == -1 && pb.parentIndex == -1) return;
    PointReadWrite& sa = pReadWritePoints[k.indexA];
    PointReadWrite& sb = pReadWritePoints[k.indexB];
    const PointReadWrite beforeA = sa, beforeB = sb;
    // The lighter end gives way more: with masses A = 1 and B = 3, A takes 0.75 of a correction
    // and B 0.25.
    Ends e{k, pa, pb, sa, sb, sa.position, sb.position, pb.mass / (pa.mass + pb.mass)};
    Vector3 diff = e.posB - e.posA;
    if (!IsNonZero(diff)) return;
    float len = diff.magnitude();
    float lo = k.length * k.shrink, hi = k.length * k.stretch;
    // The part of the length outside the allowed range, positive when too long and negative when
    // too short. For length 1, shrink 0.9 and stretch 1.1, a len of 1.3 gives 0.2 and a len of 1
    // gives 0.
    float h = len - std::max(lo, std::min(hi, len));
    if (h != 0.0f) {
        float strength = ConstraintStrength(pa, k.type, h >= 0) + ConstraintStrength(pb, k.type, h >= 0);
        if (strength > 0.0f) {
            // Points from A to B when too long, so adding it to A and subtracting it from B draws
            // the ends together; a negative h drives them apart.
            Vector3 corr = diff / len * h * strength;
            sa.position += corr * e.w;
            sa.deltaPosition += corr * e.w;
            sb.position -= corr * (1.0f - e.w);
            sb.deltaPosition -= corr * (1.0f - e.w);
        }
    }
    if (isCollision && k.isCollider) {
        MinMaxAABB box(e.posA, e.posB);
        box.Expand(k.radius);
        for (int c = 0; c < colliderCount; ++c) {
            const ColliderRead& cr = pReadColliders[c];
            // End A's mask decides for the whole segment.
            if (!cr.isOpen || (pa.colliderMask & cr.colliderChoice) == 0) continue;
            bool insideMode = cr.collideFunc == CollideFunc::InsideLimit || cr.collideFunc == CollideFunc::InsideNoLimit;
            if (cr.AABB.Overlaps(box) != insideMode) ComputeCollider(e, pReadWriteColliders[c], insideMode);
        }
    }
    // Weights that are not numbers (both masses 0) or non-finite pushes change nothing.
    if (!IsFinite(sa.position) || !IsFinite(sa.deltaPosition) || !IsFinite(sb.position) ||
        !IsFinite(sb.deltaPosition)) {
        sa = beforeA;
        sb = beforeB;
    }
}

void ConstraintUpdate::ComputeCollider(Ends& e, const ColliderReadWrite& c, bool insideMode) const {
    Vector3 seg = e.posB - e.posA;
    float reach = c.size.x + e.k.radius;
    switch (c.colliderType) {
        case ColliderType::Sphere: {
            float t;
            // t tells where on the segment the contact is, 0 at A and 1 at B, and later divides
            // the push between them.
            Vector3 p = ConstrainToSegment(c.position, e.posA, seg, &t);
            ClacPowerWhenCollision(e, c, p - c.position, reach, t);
            break;
        }
        case ColliderType::Capsule: {
            Nearest n = SqrComputeNearestPoints(c.position, c.direction * c.size.y, e.posA, seg);
            // Q is the constraint's segment and P the capsule's axis, so the push points from the
            // axis towards the segment.
            ClacPowerWhenCollision(e, c, n.pointQ - n.pointP, reach, n.tQ);
            break;
        }
        case ColliderType::OBB: {
            Vector3 half = c.size + Vector3(e.k.radius, e.k.radius, e.k.radius);
            Quaternion inv = InverseOf(c.rotation);
            float t1, t2;
            SegmentToOBB(e.posA, e.posB, c.position, half, inv, t1, t2);
            t1 = Clamp01OrOne(t1);
            t2 = Clamp01OrOne(t2);
            // After clamping, t2 > t1 means that some part of the segment lies within the box. A
            // miss leaves them equal or in reverse order.
            if (!insideMode && t2 > t1) {
                // The middle of the part inside the box stands for the whole contact and is pushed
                // out through the nearest face.
                float mid = (t1 + t2) / 2.0f;
                Vector3 local = inv * (e.posA + seg * mid - c.position);
                Vector3 face, dist;
                for (int i = 0; i < 3; ++i) {
                    face[i] = local[i] > 0 ? half[i] : -half[i];
                    dist[i] = std::fabs(face[i] - local[i]);
                }
                Vector3 push;
                if (dist.z <= dist.y && dist.z <= dist.x) push.z = face.z - local.z;
                else if (dist.x < dist.y) push.x = face.x - local.x;
                else push.y = face.y - local.y;
                DistributionPower(e, c.collideFunc, c.rotation * push, mid);
            } else if (insideMode && !(t1 > 0 && t1 < 1 && t2 > 0 && t2 < 1)) {
                Vector3 la = inv * (e.posA - c.position), lb = inv * (e.posB - c.position);
                Vector3 pushA = c.rotation * (ClampPerAxis(la, -half, half) - la);
                Vector3 pushB = c.rotation * (ClampPerAxis(lb, -half, half) - lb);
                if (e.w >= 0.000001f) Push(e.pa, e.sa, c.collideFunc, pushA, true);
                Push(e.pb, e.sb, c.collideFunc, pushB, true);
            }
            break;
        }
    }
}

void ConstraintUpdate::ClacPowerWhenCollision(Ends& e, const ColliderReadWrite& c, const Vector3& push, float reach,
                                              float t) const {
    float a = push.sqrMagnitude();
    // Without a distance there is no direction to push in, and the division below would fail.
    if (a == 0.0f) return;
    switch (c.collideFunc) {
        case CollideFunc::OutsideLimit:
        case CollideFunc::OutsideNoLimit:
            if (a >= reach * reach) return;
            break;
        case CollideFunc::InsideLimit:
        case CollideFunc::InsideNoLimit:
            if (a < reach * reach) return;
            break;
        default: break;
    }
    DistributionPower(e, c.collideFunc, push * (reach / std::sqrt(a) - 1.0f), t);
}

void ConstraintUpdate::DistributionPower(Ends& e, CollideFunc func, const Vector3& p, float t) const {
    // Divides the push by where the contact lies: at t = 0.25, A gets 0.75 of it and B 0.25. When
    // A has practically no share in moving, B takes all of it.
    if (e.w > 0.000001f) Push(e.pa, e.sa, func, p * (1.0f - t), false);
    else t = 1.0f;
    Push(e.pb, e.sb, func, p * t, false);
}

void ConstraintUpdate::Push(const PointRead& p, PointReadWrite& s, CollideFunc func, const Vector3& q,
                            bool velocityOnly) const {
    bool noLimit = func == CollideFunc::OutsideNoLimit || func == CollideFunc::InsideNoLimit;
    // Used by the inside box case: the ends are steered back by their speed, without being moved
    // at once.
    if (velocityOnly) {
        if (func == CollideFunc::InsideNoLimit) s.deltaPosition += q * oneDivideIteration * 0.01f * p.addForceScale;
        else s.deltaPosition = (s.deltaPosition + q) * (1.0f - p.friction);
        return;
    }
    if (noLimit) {
        s.deltaPosition += q * oneDivideIteration * 0.01f * p.addForceScale;
    } else {
        s.deltaPosition = (s.deltaPosition + q) * (1.0f - p.friction);
        s.position += q;
    }
}

ConstraintUpdate::Nearest ConstraintUpdate::SqrComputeNearestPoints(const Vector3& posP, const Vector3& dirP,
                                                                    const Vector3& posQ, const Vector3& dirQ) {
    // Execute has already returned for coinciding ends, so the segment Q has a length to divide
    // by.
    float dq = Vector3::Dot(dirQ, dirQ);
    Vector3 endP = posP + dirP;
    // Removes the part along dirQ, which projects both ends of P on the plane through posQ at
    // right angles to Q. In that plane the line of Q is a single point, so finding the nearest
    // place on P becomes a search against posQ.
    Vector3 q0 = posP - dirQ * (Vector3::Dot(posP - posQ, dirQ) / dq);
    Vector3 q1 = endP - dirQ * (Vector3::Dot(endP - posQ, dirQ) / dq);
    float s = 0.0f;
    if (q1.x != q0.x && q1.y != q0.y && q1.z != q0.z) {
        Vector3 d = q1 - q0;
        s = Vector3::Dot(posQ - q0, d) / Vector3::Dot(d, d);
    }
    s = Clamp01OrOne(s);
    Nearest n;
    // Takes the point of Q nearest to the chosen point of P, then looks for P again from there,
    // because clamping Q to its ends can shift the best place on P.
    n.pointQ = ConstrainToSegment(posP + dirP * s, posQ, dirQ, &n.tQ);
    n.pointP = ConstrainToSegment(n.pointQ, posP, dirP, &n.tP);
    n.sqrDistance = (n.pointP - n.pointQ).sqrMagnitude();
    return n;
}

void ConstraintUpdate::SegmentToOBB(const Vector3& start, const Vector3& end, const Vector3& centre,
                                    const Vector3& half, const Quaternion& inverseRotation, float& t1, float& t2) {
    // The offsets run from the segment to the centre, the mirror image of the segment in the box's
    // frame. The box is symmetric about its centre, so the fractions come out the same.
    SegmentToAABB(inverseRotation * (centre - start), inverseRotation * (centre - end), -half, half, t1, t2);
}

void ConstraintUpdate::SegmentToAABB(const Vector3& start, const Vector3& end, const Vector3& min,
                                     const Vector3& max, float& t1, float& t2) {
    // Starts with the whole line, and each axis narrows it to the part between its two faces. The
    // line meets the box when t1 does not exceed t2.
    t1 = -INFINITY;
    t2 = INFINITY;
    for (int i = 0; i < 3; ++i) {
        float d = end[i] - start[i];
        // Fractions of the segment at which it crosses the two faces: from -2 to 2 with faces at
        // -1 and 1 gives 0.25 and 0.75. A segment parallel to the faces divides by 0, giving
        // infinities that leave the range open when it lies between them and empty it otherwise.
        float ta = (min[i] - start[i]) / d;
        float tb = (max[i] - start[i]) / d;
        // An axis giving 0/0 (an end exactly on a face of a flat slab) does not decide.
        t1 = std::fmax(t1, std::fmin(ta, tb));
        t2 = std::fmin(t2, std::fmax(ta, tb));
    }
}

// ---------------------------------------------------------------- per-point constraints

void ConstraintForceUpdateByPoint::Execute(int index) {
    const PointRead& p = pReadPoints[index];
    if (p.parentIndex < 0) return;
    PointReadWrite& s = pReadWritePoints[index];
    const Vector3 pos = s.position;
    Vector3 sum;
    int count = 0;
    constraintsRead->ForEachValue(index, [&](const ConstraintRead& k) {
        // Counted before the early returns, so satisfied constraints weaken the average: one
        // correction of 0.3 among three constraints moves the point by 0.1.
        ++count;
        // With the snapshot each point sees the same state of its neighbours, whatever the order
        // of the calls.
        Vector3 other = pPositionSnapshot ? pPositionSnapshot[k.indexB] : pReadWritePoints[k.indexB].position;
        Vector3 diff = other - pos;
        if (!IsNonZero(diff)) return;
        float len = diff.magnitude();
        float h = len - std::max(k.length * k.shrink, std::min(k.length * k.stretch, len));
        if (h == 0.0f) return;
        const PointRead& o = pReadPoints[k.indexB];
        float strength = ConstraintStrength(p, k.type, !(h < 0)) + ConstraintStrength(o, k.type, !(h < 0));
        float w = o.mass / (o.mass + p.mass);
        // Collects only this point's share; the other end moves when its own constraints are
        // handled.
        sum += diff / len * h * strength * w;
    });
    if (count == 0) return;  // a point without constraints has nothing to average
    Vector3 corr = sum / static_cast<float>(count);
    if (!IsFinite(corr)) return;
    s.position += corr;
    s.deltaPosition += corr;
}

// ---------------------------------------------------------------- spring bone

void ClacSpringBonePhysics::Execute(int index) {
    const PointRead& p = pReadPoints[index];
    PointReadWrite& s = pReadWritePoints[index];
    // A bone is turned by where its first child swings, so a point without a child has nothing to
    // follow.
    if (p.childFirstIndex == -1 || p.vrmstiffnessForce == 0) return;
    // The bone's orientation before any swing. It uses the parent's Rotation, which this job
    // writes, so parents must be handled before their children.
    Quaternion base = p.parentIndex == -1 ? s.rotationNoSelfRotateChange
                                          : pReadWritePoints[p.parentIndex].Rotation * p.initialLocalRotation;
    const PointRead& pc = pReadPoints[p.childFirstIndex];
    PointReadWrite& c = pReadWritePoints[p.childFirstIndex];
    Vector3 axis = base * pc.initialLocalPosition;
    // Where the child would go from here: its last movement scaled by damping, plus a pull along
    // the rest direction. Subtracting s.position makes it relative to this bone.
    Vector3 next = c.position + (c.position - c.oldPosition) * p.damping + axis * p.vrmstiffnessForce * deltaTime -
                   s.position;
    // Must happen before c.position is replaced, since the difference between the two is the speed
    // of the next step.
    c.oldPosition = c.position;
    if (!IsNonZero(next) || !IsFinite(next)) return;
    float sq = next.sqrMagnitude();
    Vector3 dir = sq <= 1.1754944e-38f ? Vector3() : next / std::sqrt(sq);
    // Puts the child back at its rest distance, so the swing changes the direction of the bone and
    // not its length.
    Vector3 placed = s.position + dir * pc.initialLocalPositionLength;
    Quaternion rotation = FromToRotation(axis, dir, 1.0f) * base;
    if (!IsFinite(placed) || !IsFinite(rotation)) return;
    c.position = placed;
    s.Rotation = rotation;
    // Expressed against base, so that base times this value gives Rotation again.
    s.LoacalRotation = InverseOf(base) * s.Rotation;
}

// ---------------------------------------------------------------- colliders

void ColliderClacAABB::Execute(int index) {
    ColliderRead& r = pReadColliders[index];
    ColliderReadWrite& w = pReadWriteColliders[index];
    const float ls = localScale;
    // A sphere or capsule can't stretch along one axis, so the largest scale counts: localScale
    // 0.5 and scale (1, 2, 1) give 1.
    const float s = ls * std::max(r.scale.x, std::max(r.scale.y, r.scale.z));
    w.colliderType = r.colliderType;
    w.collideFunc = r.collideFunc;
    Vector3 from = r.fromPosition * ls, to = r.toPosition * ls;
    // Places the collider at the start of the step, discarding what ColliderPositionUpdate added
    // during the last one.
    w.position = from;
    r.deltaPosition = (r.toPosition - r.fromPosition) * ls * oneDivideIteration;
    switch (r.colliderType) {
        case ColliderType::Sphere: {
            float rad = r.originRadius * s;
            Vector3 g(rad, rad, rad);
            w.size = Vector3(rad, 0, 0);
            // Spans the start and end positions, so the bounds need no update while the sphere
            // moves between substeps.
            r.AABB = MinMaxAABB(Vector3::Min(from, to) - g, Vector3::Max(from, to) + g);
            break;
        }
        case ColliderType::Capsule: {
            w.direction = r.fromDirection;
            r.deltaDirection = (r.toDirection - r.fromDirection) * oneDivideIteration;
            float height = r.originHeight * s;
            w.size = Vector3(r.originRadius * s, height, 0);
            // Joins the axis at the start with the axis at the end of the step; the radius is
            // added around both below.
            r.AABB = MinMaxAABB(MinMaxAABB(from, from + r.fromDirection * height),
                                MinMaxAABB(to, to + r.toDirection * height));
            r.AABB.Expand(r.originRadius * s);
            break;
        }
        case ColliderType::OBB: {
            w.rotation = r.fromRotation;
            r.deltaRotation = Quaternion::Slerp(r.fromRotation, r.toRotation, oneDivideIteration);
            // The box itself scales per axis, while the bounds below use the largest scale, which
            // with positive scales makes them at least as large.
            w.size = Vector3::Scale(r.originBoxSize, r.scale) * ls;
            Vector3 half = r.originBoxSize * s;
            r.AABB = MinMaxAABB(MinMaxAABB::Rotate(r.fromRotation, MinMaxAABB::CreateFromCenterAndHalfExtents(from, half)),
                                MinMaxAABB::Rotate(r.toRotation, MinMaxAABB::CreateFromCenterAndHalfExtents(to, half)));
            break;
        }
        default: r.AABB = MinMaxAABB(); break;
    }
    // A collider whose place or size is not a number takes no part in this step.
    if (!IsFinite(r.AABB.Min) || !IsFinite(r.AABB.Max) || !IsFinite(w.position) || !IsFinite(w.size) ||
        !IsFinite(w.direction) || !IsFinite(r.deltaPosition) || !IsFinite(r.deltaDirection))
        r.isOpen = false;
}

void ColliderPositionUpdate::Execute(int index) {
    const ColliderRead& r = pReadColliders[index];
    ColliderReadWrite& w = pReadWriteColliders[index];
    // Adds up over the calls: with oneDivideIteration 0.25, four calls bring the collider from the
    // start to the end position.
    w.position += r.deltaPosition;
    // The rotation, by contrast, is computed anew from the start, so it depends on subStepCount
    // and not on earlier calls: 2 times 0.25 gives the halfway rotation.
    if (r.colliderType == ColliderType::Capsule) w.direction += r.deltaDirection;
    else if (r.colliderType == ColliderType::OBB)
        w.rotation = Quaternion::Slerp(r.fromRotation, r.toRotation, static_cast<float>(subStepCount) * oneDivideIteration);
}

}  // namespace SwayRuntime::Internal

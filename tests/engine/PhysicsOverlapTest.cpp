/*
 * Compares the engine's box overlap query with a slow, separately written geometric check over
 * randomly built scenes. For each query the reference applies the same filters as the engine call,
 * measures a signed clearance to every remaining collider and collects those that touch or
 * overlap. Queries with a collider too near the surface are dropped, since rounding could decide
 * them either way. A last part covers a result buffer that is smaller than the number of hits, and
 * a collider that has been destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Player.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

// Independent checks: distances by direct minimisation, boxes by separating axes built from
// world-space vectors.
struct Box {
    // Centre, half extents along the box's own axes, and rotation. The rotation must be of unit
    // length, or the axes would not be unit vectors and the distances below would be scaled.
    Vector3 c, h;
    Quaternion q;
    Vector3 axis(int i) const {
        Vector3 e;
        e[i] = 1;
        return q * e;
    }
};

float PointBoxDistance(const Box& b, const Vector3& p) {
    Vector3 d = p - b.c;
    float sq = 0;
    for (int i = 0; i < 3; ++i) {
        // Along each box axis only the part beyond the half extent counts: an offset of 3 against
        // a half extent of 1 leaves 2. A point inside gives 0, not a negative depth.
        float u = Vector3::Dot(d, b.axis(i));
        float excess = std::max(std::fabs(u) - b.h[i], 0.0f);
        sq += excess * excess;
    }
    return std::sqrt(sq);
}

float SegmentBoxDistance(const Box& b, const Vector3& a, const Vector3& e) {
    // The distance along the segment is convex: golden-section search.
    double lo = 0, hi = 1;
    const double g = 0.6180339887498949;
    for (int i = 0; i < 200; ++i) {
        double m1 = hi - (hi - lo) * g, m2 = lo + (hi - lo) * g;
        float d1 = PointBoxDistance(b, a + (e - a) * float(m1)), d2 = PointBoxDistance(b, a + (e - a) * float(m2));
        // On equal distances a minimum still lies at or above m1, so dropping the lower part loses
        // nothing.
        if (d1 < d2) hi = m2;
        else lo = m1;
    }
    // The search only closes in on an end of the segment, so both ends are measured as well.
    return std::min({PointBoxDistance(b, a + (e - a) * float((lo + hi) / 2)), PointBoxDistance(b, a),
                     PointBoxDistance(b, e)});
}

// Smallest gap over the separating axes: > 0 apart, < 0 overlapping.
float BoxGap(const Box& a, const Box& b) {
    std::vector<Vector3> axes;
    for (int i = 0; i < 3; ++i) axes.push_back(a.axis(i)), axes.push_back(b.axis(i));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            Vector3 c = Vector3::Cross(a.axis(i), b.axis(j));
            // Nearly parallel edges give a cross product close to zero with no reliable direction;
            // it is left out, and the face axes cover that case.
            if (c.sqrMagnitude() > 1e-6f) axes.push_back(c.normalized());
        }
    float gap = -1e9f;
    for (const Vector3& n : axes) {
        float ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += a.h[i] * std::fabs(Vector3::Dot(a.axis(i), n));
            rb += b.h[i] * std::fabs(Vector3::Dot(b.axis(i), n));
        }
        // The centre distance along the axis minus both projected half sizes. The maximum is kept
        // because a single axis with a positive value proves the boxes apart.
        gap = std::max(gap, std::fabs(Vector3::Dot(b.c - a.c, n)) - ra - rb);
    }
    return gap;
}

float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Signed clearance between a collider and the query box (negative: overlapping).
float Clearance(Collider* c, const Box& query) {
    Transform* t = c->transform();
    Vector3 s = t->lossyScale();
    // A sphere stays a sphere under uneven scale, its radius growing with the largest absolute
    // factor. With the centre inside the query box the result is minus the radius.
    if (auto* sp = dynamic_cast<SphereCollider*>(c))
        return PointBoxDistance(query, t->TransformPoint(sp->center)) - sp->radius * MaxAbs(s);
    if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
        int ax = cap->direction;
        // The radius follows the larger scale of the two axes across the capsule, the height the
        // scale along it. Taking off the round ends leaves the half length of the inner segment:
        // height 2 and radius 0.5 give 0.5. A capsule shorter than its two ends becomes a sphere.
        float r = cap->radius * std::max(std::fabs(s[(ax + 1) % 3]), std::fabs(s[(ax + 2) % 3]));
        float half = std::max(cap->height * std::fabs(s[ax]) / 2 - r, 0.0f);
        Vector3 local;
        local[ax] = 1;
        Vector3 dir = t->rotation() * local, mid = t->TransformPoint(cap->center);
        return SegmentBoxDistance(query, mid - dir * half, mid + dir * half) - r;
    }
    // Only spheres, capsules and boxes are created here, so what remains is a box.
    auto* box = dynamic_cast<BoxCollider*>(c);
    Box b{t->TransformPoint(box->center),
          Vector3(std::fabs(box->size.x * s.x), std::fabs(box->size.y * s.y), std::fabs(box->size.z * s.z)) * 0.5f,
          t->rotation()};
    // For separated boxes this can be less than the true distance, so only its sign and its
    // closeness to zero are used.
    float gap = BoxGap(query, b);
    return gap;
}

}  // namespace

TEST(PhysicsOverlap, BoxQueryFindsExactlyWhatABruteForceCheckFinds) {
    Player player;
    // The fixed seed repeats the same scenes for a given build. Adding or removing a draw shifts
    // every later value, so the counts checked at the end may change.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-4, 4), size(0.1f, 1.5f), angle(0, 360), scale(0.5f, 2.0f), u(0, 1);
    int checked = 0, hitsSeen = 0;
    for (int scene = 0; scene < 30; ++scene) {
        std::vector<GameObject*> objects;
        std::vector<Collider*> all;
        for (int i = 0; i < 40; ++i) {
            auto* parent = GameObject::Create("P");
            parent->transform()->SetPositionAndRotation(Vector3(pos(rng), pos(rng), pos(rng)),
                                                        Quaternion::Euler(angle(rng), angle(rng), angle(rng)));
            // Uneven parent scale combined with a rotated child exercises the scaling rules of
            // each shape.
            parent->transform()->SetLocalScale(Vector3(scale(rng), scale(rng), scale(rng)));
            auto* go = GameObject::Create("C", parent->transform());
            go->transform()->SetLocalPosition(Vector3(u(rng), u(rng), u(rng)));
            go->transform()->SetLocalRotation(Quaternion::Euler(angle(rng), angle(rng), angle(rng)));
            objects.push_back(parent);
            Collider* c;
            switch (i % 3) {
                case 0: {
                    auto* s = go->AddComponent<SphereCollider>();
                    s->radius = size(rng);
                    s->center = Vector3(u(rng), 0, 0);
                    c = s;
                    break;
                }
                case 1: {
                    auto* s = go->AddComponent<CapsuleCollider>();
                    s->radius = size(rng) * 0.5f;
                    s->height = size(rng) * 3;
                    s->direction = static_cast<int>(rng() % 3);
                    c = s;
                    break;
                }
                default: {
                    auto* s = go->AddComponent<BoxCollider>();
                    s->size = Vector3(size(rng), size(rng), size(rng));
                    s->center = Vector3(0, u(rng), 0);
                    c = s;
                }
            }
            // About one in ten colliders is disabled, on an inactive object or on layer 31; the
            // reference loop below must leave out the same ones.
            if (rng() % 10 == 0) c->SetEnabled(false);
            if (rng() % 10 == 0) go->SetActive(false);
            if (rng() % 10 == 0) go->layer = 31;
            if (rng() % 5 == 0) c->isTrigger = true;
            all.push_back(c);
        }
        for (int q = 0; q < 10; ++q) {
            Box query{Vector3(pos(rng), pos(rng), pos(rng)) * 0.5f, Vector3(size(rng), size(rng), size(rng)) * 1.5f,
                      Quaternion::Euler(angle(rng), angle(rng), angle(rng))};
            bool triggers = q % 2 == 0;
            // Larger than the 40 colliders of a scene, so the buffer cannot cut off a result here.
            Collider* buffer[64];
            // The mask has bits 0 to 30 set, which leaves out layer 31 alone.
            int n = Physics::OverlapBoxNonAlloc(query.c, query.h, buffer, query.q, 0x7FFFFFFF,
                                                triggers ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore);
            std::vector<Collider*> got(buffer, buffer + n);
            std::vector<Collider*> want;
            bool ambiguous = false;
            for (Collider* c : all) {
                if (!c->enabled() || !c->gameObject()->activeInHierarchy() || c->gameObject()->layer == 31) continue;
                if (c->isTrigger && !triggers) continue;
                float clearance = Clearance(c, query);
                // One doubtful collider spoils the whole query, because the lists are compared as
                // a whole.
                if (std::fabs(clearance) < 2e-3f) ambiguous = true;
                if (clearance <= 0) want.push_back(c);
            }
            if (ambiguous) continue;  // too close to the surface to call either way
            ++checked;
            hitsSeen += n;
            // The order counts too: the reference list is in creation order, so the query must
            // return its hits that way.
            EXPECT_EQ(got, want) << "scene " << scene << " query " << q;
        }
        // Deleting at once, children included, keeps this scene's colliders out of the next one.
        for (auto* o : objects) Object::DestroyImmediate(o);
    }
    // Of the 300 queries enough must survive the ambiguity filter, and enough must hit something,
    // for the comparison to mean anything.
    EXPECT_GT(checked, 200);
    EXPECT_GT(hitsSeen, 100);

    // The buffer bounds the result.
    auto* a = GameObject::Create("A");
    a->AddComponent<SphereCollider>();
    auto* b = GameObject::Create("B");
    b->AddComponent<SphereCollider>();
    Collider* one[1];
    EXPECT_EQ(Physics::OverlapBoxNonAlloc(Vector3(), Vector3(1, 1, 1), one), 1);
    // Both spheres touch the query box, and the single slot goes to the one created first.
    EXPECT_EQ(one[0], a->GetComponent<Collider>());
    EXPECT_NE(a->GetComponent<Collider>()->GetInstanceID(), b->GetComponent<Collider>()->GetInstanceID());
    Object::DestroyImmediate(a);
    Collider* two[2];
    EXPECT_EQ(Physics::OverlapBoxNonAlloc(Vector3(), Vector3(1, 1, 1), two), 1);
    EXPECT_EQ(two[0], b->GetComponent<Collider>());
}

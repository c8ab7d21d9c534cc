// World poses of transforms checked against a reference computed from the local values alone,
// after random sequences of sets and re-parenting.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "TestApp.h"
#include "engine/Debug.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

Transform* Make(const char* name, Transform* parent = nullptr) {
    return GameObject::Create(name, parent)->transform();
}

// The world matrix and rotation from the local values up the chain, with no cache involved.
Matrix4x4 ReferenceMatrix(const Transform* t) {
    // Built from the three local values alone, so a wrong cached world matrix in the transform
    // cannot leak into the reference. The parent goes on the left: a point is taken through the
    // local matrix first, then up the chain.
    Matrix4x4 local = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
    return t->parent() ? ReferenceMatrix(t->parent()) * local : local;
}
// Multiplies the local rotations directly instead of extracting a rotation from ReferenceMatrix,
// whose axes also carry scale, mirroring and possibly shear.
Quaternion ReferenceRotation(const Transform* t) {
    return t->parent() ? ReferenceRotation(t->parent()) * t->localRotation() : t->localRotation();
}

::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tol = 1e-4f) {
    // q and -q are the same rotation, so the sign of the dot product is dropped. The dot is the
    // cosine of half the angle between the two, which makes the tolerance quadratic: 1e-4 accepts
    // about 1.6 degrees, 1e-6 about 0.16.
    float d = std::fabs(Quaternion::Dot(a, b));
    if (std::fabs(d - 1.0f) < tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ: |dot| = " << d;
}
::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tol = 1e-3f) {
    // The comparison includes the bound, so a tolerance of 0 demands exactly equal components. A
    // NaN component fails it.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}
::testing::AssertionResult MatchesReference(const Transform* t, float tol = 1e-3f) {
    Matrix4x4 ref = ReferenceMatrix(t);
    const Matrix4x4& got = t->localToWorldMatrix();
    for (int i = 0; i < 16; ++i) {
        // The tolerance is relative for elements larger than 1 and absolute below that. With tol
        // 1e-3, a translation of 500 may be off by 0.5, while a rotation term may be off by 0.001.
        float scale = std::max(1.0f, std::fabs(ref[i]));
        if (std::fabs(got[i] - ref[i]) > tol * scale)
            return ::testing::AssertionFailure()
                   << t->gameObject()->name << " element " << i << ": " << got[i] << " vs " << ref[i];
    }
    // The world rotation and position are compared as well as the matrix, because each getter
    // could return a stale value of its own. The failure text is extended with the object's name
    // to show which node went wrong.
    if (auto r = SameRotation(t->rotation(), ReferenceRotation(t)); !r) return r << " at " << t->gameObject()->name;
    if (auto r = Near(t->position(), ref.GetPosition(), tol * std::max(1.0f, ref.GetPosition().magnitude())); !r)
        return r << " position of " << t->gameObject()->name;
    return ::testing::AssertionSuccess();
}

// Seeded source of test values, so a failing run can be repeated with the same build. The
// distributions and the order of function arguments are not fixed by the language, so another
// compiler or library may give another sequence for the same seed.
struct Random {
    std::mt19937 rng;
    explicit Random(unsigned seed) : rng(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    // Gives 0 to n - 1, so n must be at least 1.
    int Index(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    Vector3 Point(float r) { return {Uniform(-r, r), Uniform(-r, r), Uniform(-r, r)}; }
    Quaternion Rotation() { return Quaternion::Euler(Uniform(0, 360), Uniform(0, 360), Uniform(0, 360)); }
    // The magnitude stays between 0.5 and 2, away from zero, so parents remain invertible. About
    // one in eight values is negative, which brings mirrored parents into the random tests.
    float Scale() { return Uniform(0.5f, 2.0f) * (Index(8) == 0 ? -1.0f : 1.0f); }
};

}  // namespace

// Applies 3000 random changes to a growing hierarchy and compares all nodes with the reference
// after each. World values are read between changes because a missing invalidation shows up only
// if something was cached beforehand.
TEST(TransformPose, NoStaleWorldValueAfterAnySequenceOfSets) {
    TestApp app;
    Random r(21);
    std::vector<Transform*> nodes;
    for (int i = 0; i < 12; ++i) {
        // Parents are picked among the nodes made so far, so the starting hierarchy has no cycle.
        // Testing i == 0 first also keeps Index from being called with 0. About a quarter of the
        // later nodes become roots too.
        Transform* parent = i == 0 || r.Index(4) == 0 ? nullptr : nodes[r.Index(i)];
        nodes.push_back(Make(("N" + std::to_string(i)).c_str(), parent));
    }
    for (int step = 0; step < 3000; ++step) {
        Transform* t = nodes[r.Index(static_cast<int>(nodes.size()))];
        // Read some world values first, so that caches are filled before the change.
        for (int k = 0; k < 3; ++k) (void)nodes[r.Index(static_cast<int>(nodes.size()))]->position();
        switch (r.Index(13)) {
            case 0: t->SetLocalPosition(r.Point(5)); break;
            case 1: t->SetLocalRotation(r.Rotation()); break;
            // Uniform scales keep the world pose expressible when re-parenting keeps it.
            case 2: { float s = r.Scale(); t->SetLocalScale({s, s, s}); } break;
            case 3: t->SetPosition(r.Point(10)); break;
            case 4: t->SetRotation(r.Rotation()); break;
            case 5: t->SetPositionAndRotation(r.Point(10), r.Rotation()); break;
            case 6: t->Translate(r.Point(1), r.Index(2) ? Space::Self : Space::World); break;
            case 7: t->Rotate(r.Point(90), r.Index(2) ? Space::Self : Space::World); break;
            case 8: t->RotateAround(r.Point(3), r.Point(1), r.Uniform(-180, 180)); break;
            case 9:
            case 10: {
                // The new parent may be t itself or one of its descendants, so refused moves are
                // tried along with valid ones. One time in five t is detached instead.
                Transform* p = r.Index(5) == 0 ? nullptr : nodes[r.Index(static_cast<int>(nodes.size()))];
                bool stays = r.Index(2) == 0;
                Vector3 wasPos = t->position();
                Quaternion wasRot = t->rotation();
                Vector3 wasLocal = t->localPosition();
                // This and the saved poses must be taken before SetParent changes the hierarchy.
                // The check below relies on IsChildOf being true for p == t as well, since making
                // a transform its own parent is refused.
                bool cycle = p && p->IsChildOf(t);
                {
                    // Refused cycles log an error, so the capture covers just this one call.
                    LogCapture log;
                    ASSERT_EQ(t->SetParent(p, stays), !cycle);
                }
                if (!cycle && stays) {
                    ASSERT_TRUE(Near(t->position(), wasPos, 1e-3f * std::max(1.0f, wasPos.magnitude())));
                    ASSERT_TRUE(SameRotation(t->rotation(), wasRot));
                } else if (!cycle) {
                    // Local values have to be left untouched here, not recomputed, hence the zero
                    // tolerance.
                    ASSERT_TRUE(Near(t->localPosition(), wasLocal, 0));
                }
            } break;
            case 11: t->SetSiblingIndex(r.Index(4)); break;
            case 12:
                // New nodes are leaves under t. Growth stops at 24 nodes, after which this case
                // does nothing.
                if (nodes.size() < 24) nodes.push_back(Make(("M" + std::to_string(step)).c_str(), t));
                break;
        }
        // Keep values in a range where float error stays small.
        for (Transform* n : nodes) {
            if (n->position().magnitude() > 1e3f) n->SetPosition(Vector3::zero);
            // Scales multiply down the chain: six levels of 0.5 give about 0.016, which is below
            // the limit. Testing x is enough because this test sets uniform scales, and fabs is
            // needed because they can be negative.
            if (std::fabs(n->lossyScale().x) > 50 || std::fabs(n->lossyScale().x) < 0.02f) {
                n->SetLocalScale(Vector3::one);
            }
        }
        // Checks the whole set, not just t, since a change to t shows in its descendants. It is a
        // separate loop because the corrections above can move nodes that were already visited.
        for (Transform* n : nodes) ASSERT_TRUE(MatchesReference(n)) << "step " << step;
    }
}

// Moves a child with its own subtree from a uniformly scaled parent to one under a rotated,
// unevenly scaled grandparent, then back. Such a target can introduce shear that a local scale
// cannot cancel, so position and rotation are compared across the move, but not scale.
TEST(TransformPose, ReparentKeepsWorldPoseUnderRotatedScaledParents) {
    TestApp app;
    Random r(22);
    Transform* a = Make("A");
    Transform* b = Make("B", Make("B0"));
    for (int i = 0; i < 500; ++i) {
        Transform* c = Make("C", a);
        a->SetPositionAndRotation(r.Point(10), r.Rotation());
        float s = r.Scale();
        a->SetLocalScale({s, s, s});
        b->parent()->SetPositionAndRotation(r.Point(10), r.Rotation());
        b->parent()->SetLocalScale({r.Uniform(0.5f, 2), r.Uniform(0.5f, 2), r.Uniform(0.5f, 2)});
        b->SetLocalRotation(r.Rotation());
        float bs = r.Scale();
        b->SetLocalScale({bs, bs, bs});
        c->SetLocalPosition(r.Point(3));
        c->SetLocalRotation(r.Rotation());
        Transform* grandchild = Make("G", c);
        grandchild->SetLocalPosition(r.Point(2));

        // Reading the pose here records what must be kept and also gives c a chance to cache it
        // before the parent changes.
        Vector3 pos = c->position();
        Quaternion rot = c->rotation();
        ASSERT_TRUE(c->SetParent(b, true));
        ASSERT_TRUE(Near(c->position(), pos, 1e-3f));
        ASSERT_TRUE(SameRotation(c->rotation(), rot));
        // The subtree follows, with no stale cached value.
        ASSERT_TRUE(MatchesReference(c));
        ASSERT_TRUE(MatchesReference(grandchild));

        // Without keeping the world pose the local values stay and the world pose follows b.
        Vector3 local = c->localPosition();
        Quaternion localRot = c->localRotation();
        ASSERT_TRUE(c->SetParent(a, false));
        ASSERT_TRUE(Near(c->localPosition(), local, 0));
        ASSERT_TRUE(SameRotation(c->localRotation(), localRot, 1e-6f));
        // With the local values kept, the new world pose must be what a makes of them.
        ASSERT_TRUE(Near(c->position(), a->TransformPoint(local), 1e-3f));
        ASSERT_TRUE(SameRotation(c->rotation(), a->rotation() * localRot));
        ASSERT_TRUE(MatchesReference(grandchild));
    }
}

TEST(TransformPose, ScaledAndMirroredParents) {
    TestApp app;
    Transform* p = Make("P");
    p->SetPosition({10, 0, 0});
    p->SetRotation(Quaternion::Euler(0, 90, 0));  // +X turns to -Z, +Z to +X
    p->SetLocalScale({2, 3, 4});
    Transform* c = Make("C", p);
    c->SetLocalPosition({1, 1, 1});
    // (1, 1, 1) scaled to (2, 3, 4), turned to (4, 3, -2), moved by (10, 0, 0).
    EXPECT_TRUE(Near(c->position(), {14, 3, -2}, 1e-4f));
    EXPECT_TRUE(Near(c->lossyScale(), {2, 3, 4}, 1e-4f));
    // TransformDirection turns without scaling, so the result has length 1. TransformVector also
    // applies the x scale of 2, and neither adds the position.
    EXPECT_TRUE(Near(p->TransformDirection({1, 0, 0}), {0, 0, -1}, 1e-5f));
    EXPECT_TRUE(Near(p->TransformVector({1, 0, 0}), {0, 0, -2}, 1e-5f));
    EXPECT_TRUE(Near(p->InverseTransformPoint({14, 3, -2}), {1, 1, 1}, 1e-4f));
    c->SetPosition({0, 0, 0});
    EXPECT_TRUE(Near(c->position(), {0, 0, 0}, 1e-4f));
    EXPECT_TRUE(Near(c->localPosition(), {0, 0, -2.5f}, 1e-4f));  // -10 along world X is -Z/4 locally

    // A mirrored parent: world points mirror, the world rotation is still the product of rotations.
    p->SetLocalScale({-1, 1, 1});
    p->SetRotation(Quaternion::identity);
    c->SetLocalPosition({1, 2, 3});
    // With a 30 degree turn, cos squared is 0.75 and sin squared 0.25. The x entry of the lossy
    // scale becomes -0.75 + 0.25 = -0.5, and the z entry 0.75 - 0.25 = 0.5.
    c->SetLocalRotation(Quaternion::Euler(0, 30, 0));
    // x is mirrored to -1 and then moved by 10, giving 9.
    EXPECT_TRUE(Near(c->position(), {9, 2, 3}, 1e-4f));
    EXPECT_TRUE(SameRotation(c->rotation(), Quaternion::Euler(0, 30, 0)));
    // Lossy: the diagonal of the mirror seen from the child's turned axes, (-cos 60, 1, cos 60).
    EXPECT_TRUE(Near(c->lossyScale(), {-0.5f, 1, 0.5f}, 1e-4f));
    c->SetLocalRotation(Quaternion::identity);
    EXPECT_TRUE(Near(c->lossyScale(), {-1, 1, 1}, 1e-4f));
    EXPECT_TRUE(MatchesReference(c));
}

TEST(TransformPose, RotateAroundAPointInsideAHierarchy) {
    TestApp app;
    Transform* p = Make("P");
    p->SetPositionAndRotation({3, -1, 2}, Quaternion::Euler(20, 40, 60));
    p->SetLocalScale({1.5f, 1.5f, 1.5f});
    Transform* t = Make("T", p);
    t->SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 0, 30));

    // A quarter turn about the world Y axis through (4, 7, 0): (5, y, 0) goes to (4, y, -1).
    t->RotateAround({4, 7, 0}, Vector3::up, 90);
    // The offset from the pivot is (1, -7, 0). The turn takes +X to -Z, giving (0, -7, -1), and
    // adding the pivot gives (4, 0, -1).
    EXPECT_TRUE(Near(t->position(), {4, 0, -1}, 1e-4f));
    // The turn is about a world axis, so it multiplies the old rotation from the left.
    EXPECT_TRUE(SameRotation(t->rotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(0, 0, 30)));
    // Turning about its own position keeps the position.
    Vector3 before = t->position();
    t->RotateAround(before, {1, 2, 3}, 77);
    EXPECT_TRUE(Near(t->position(), before, 1e-4f));
    // Four quarter turns about any axis through any point come back.
    Quaternion rot = t->rotation();
    // The axis is not of unit length, so this also relies on RotateAround accepting such axes.
    // Four quarter turns multiply to a quaternion of -1, so the rotation can come back negated,
    // which SameRotation treats as equal.
    for (int i = 0; i < 4; ++i) t->RotateAround({-2, 1, 8}, {0.3f, -1, 0.2f}, 90);
    EXPECT_TRUE(Near(t->position(), before, 1e-3f));
    EXPECT_TRUE(SameRotation(t->rotation(), rot));
    EXPECT_TRUE(MatchesReference(t));
}

TEST(TransformPose, CyclesAreRefusedAndChangeNothing) {
    TestApp app;
    Transform* a = Make("A");
    Transform* b = Make("B", a);
    Transform* c = Make("C", b);
    a->SetPosition({1, 2, 3});
    b->SetLocalRotation(Quaternion::Euler(0, 45, 0));
    c->SetLocalPosition({0, 0, 1});
    Vector3 cPos = c->position();
    LogCapture log;
    // Tries the transform itself, its child and its grandchild, with and without keeping the world
    // pose. These six refusals plus b under c make the seven errors counted below.
    for (Transform* target : {a, b, c}) {
        EXPECT_FALSE(a->SetParent(target));
        EXPECT_FALSE(a->SetParent(target, false));
    }
    EXPECT_FALSE(b->SetParent(c));
    EXPECT_EQ(log.Count(LogType::Error), 7);
    // Parent links and child counts are both checked, since a refusal halfway through could leave
    // one side changed.
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(c->parent(), b);
    EXPECT_EQ(a->childCount(), 1);
    EXPECT_EQ(b->childCount(), 1);
    EXPECT_EQ(c->childCount(), 0);
    EXPECT_TRUE(Near(c->position(), cPos, 1e-5f));
    EXPECT_EQ(a->Find("B/C"), c);
    // The reverse order is allowed and keeps the world pose.
    EXPECT_TRUE(c->SetParent(nullptr));
    EXPECT_TRUE(a->SetParent(c));
    EXPECT_TRUE(Near(c->position(), cPos, 1e-5f));
    EXPECT_TRUE(Near(a->position(), {1, 2, 3}, 1e-5f));
    EXPECT_TRUE(MatchesReference(b));
}

TEST(TransformPose, DeepChainFollowsItsRootAndClosesAPolygon) {
    TestApp app;
    constexpr int kDepth = 360;
    Transform* root = Make("Root");
    std::vector<Transform*> chain{root};
    for (int i = 0; i < kDepth; ++i) {
        Transform* t = Make("N", chain.back());
        t->SetLocalPosition({1, 0, 0});
        t->SetLocalRotation(Quaternion::AngleAxis(1, Vector3::up));
        chain.push_back(t);
    }
    // 360 unit steps each turned one degree further: a closed regular polygon.
    EXPECT_TRUE(Near(chain.back()->position(), Vector3::zero, 2e-3f));
    EXPECT_TRUE(SameRotation(chain.back()->rotation(), Quaternion::identity));
    // For sides of length 1 the radius is about 57.3. The chord after i steps is 2 * 57.3 * sin(i
    // / 2 degrees), which gives 1 for i = 1.
    const double circumradius = 0.5 / std::sin(3.14159265358979 / kDepth);
    // Node i is the chord of i steps away from the first node.
    for (int i = 1; i < kDepth; i += 37) {
        ASSERT_NEAR((chain[i]->position() - chain[0]->position()).magnitude(),
                    2 * circumradius * std::sin(3.14159265358979 * i / kDepth), 2e-3);
    }
    // Moving, turning and scaling the root reaches the leaf, also after the leaf was read.
    root->SetPositionAndRotation({100, 0, 0}, Quaternion::Euler(90, 0, 0));
    root->SetLocalScale({2, 2, 2});
    // The polygon closes at any position, rotation or uniform scale, so the leaf still coincides
    // with the root.
    EXPECT_TRUE(Near(chain.back()->position(), {100, 0, 0}, 5e-3f));
    EXPECT_TRUE(Near(chain[90]->lossyScale(), {2, 2, 2}, 1e-3f));
    EXPECT_TRUE(MatchesReference(chain[kDepth / 2], 1e-3f));
    // Re-parenting the middle of the chain carries its whole tail.
    Transform* mid = chain[kDepth / 2];
    Vector3 leafBefore = chain.back()->position();
    EXPECT_TRUE(mid->SetParent(nullptr, true));
    EXPECT_TRUE(Near(chain.back()->position(), leafBefore, 5e-3f));
    // The step is in world space, so the tail moves by exactly (0, 5, 0) despite mid's own
    // rotation and scale.
    mid->Translate({0, 5, 0}, Space::World);
    EXPECT_TRUE(Near(chain.back()->position(), leafBefore + Vector3(0, 5, 0), 5e-3f));
}

TEST(TransformHierarchy, OrderedChildrenSiblingIndexAndFind) {
    TestApp app;
    Transform* root = Make("Root");
    Transform* a = Make("a", root);
    Transform* b = Make("b", root);
    Transform* c = Make("c", root);
    // The inner Make runs first and creates the middle node. Names b and c now occur at two
    // depths, so Find must follow the path rather than match a name anywhere.
    Transform* deep = Make("c", Make("b", a));  // Root/a/b/c
    auto order = [&] {
        std::string s;
        for (int i = 0; i < root->childCount(); ++i) s += root->GetChild(i)->gameObject()->name;
        return s;
    };
    EXPECT_EQ(order(), "abc");
    EXPECT_EQ(c->GetSiblingIndex(), 2);
    // The index is the final position, and the other children keep their relative order.
    c->SetSiblingIndex(0);
    EXPECT_EQ(order(), "cab");
    a->SetAsLastSibling();
    EXPECT_EQ(order(), "cba");
    b->SetSiblingIndex(99);  // clamped to the end
    EXPECT_EQ(order(), "cab");
    b->SetAsFirstSibling();
    EXPECT_EQ(order(), "bca");
    // An index outside the list gives null on either side.
    EXPECT_EQ(root->GetChild(3), nullptr);
    EXPECT_EQ(root->GetChild(-1), nullptr);

    EXPECT_EQ(root->Find("a/b/c"), deep);
    EXPECT_EQ(root->Find("c"), c);
    EXPECT_EQ(root->Find("a/x/c"), nullptr);
    EXPECT_EQ(root->Find("a/b/c/d"), nullptr);
    // The path starts with the root's own name, whereas Find takes names relative to the transform
    // it is called on.
    EXPECT_EQ(deep->path(), "Root/a/b/c");

    // A re-parented child goes to the end of its new parent's children; the old list closes up.
    EXPECT_TRUE(deep->SetParent(root));
    EXPECT_EQ(order(), "bcac");
    EXPECT_EQ(deep->GetSiblingIndex(), 3);
    EXPECT_EQ(root->Find("a/b")->childCount(), 0);
    EXPECT_EQ(root->Find("c"), c);  // the first of two children with the same name
    // Detaching leaves the children alive as roots, so deep can still be queried.
    root->DetachChildren();
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_EQ(deep->parent(), nullptr);
}

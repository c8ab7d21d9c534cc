/*
 * Checks the axis-aligned box kept as a Min and a Max corner: how it is built and resized, what it
 * contains or touches, and what box encloses it after rotation or a matrix. Expected corners are
 * worked out by hand and compared with a small tolerance. Several tests change one box step by
 * step, so each expectation builds on the previous call.
 */
#include <gtest/gtest.h>

#include "physics/MinMaxAABB.h"

using engine::Quaternion;
using engine::Vector3;
using SwayRuntime::MinMaxAABB;

namespace {
void ExpectBox(const MinMaxAABB& b, Vector3 min, Vector3 max) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.Min[i], min[i], 1e-5f) << b.ToString();
        EXPECT_NEAR(b.Max[i], max[i], 1e-5f) << b.ToString();
    }
}
}  // namespace

TEST(MinMaxAABB, ConstructionAndProperties) {
    // The corners may come in any order, as each axis is sorted by itself: y 5 and 2 become 2 to
    // 5.
    ExpectBox(MinMaxAABB(Vector3(1, 5, 0), Vector3(3, 2, 0)), {1, 2, 0}, {3, 5, 0});
    ExpectBox(MinMaxAABB(MinMaxAABB({0, 0, 0}, {1, 1, 1}), MinMaxAABB({2, -1, 0}, {3, 0, 0})), {0, -1, 0}, {3, 1, 1});
    // Extents here are full sizes and their sign is dropped: centre 1 with size -6 gives -2 to 4.
    ExpectBox(MinMaxAABB::CreateFromCenterAndExtents({1, 1, 1}, {2, 4, -6}), {0, -1, -2}, {2, 3, 4});
    MinMaxAABB b({0, 0, 0}, {2, 2, 2});
    // Resizing keeps the centre at 1, so a half size of 3 gives -2 to 4.
    b.HalfExtents(Vector3(3, 3, 3));
    ExpectBox(b, {-2, -2, -2}, {4, 4, 4});
    b.HalfExtents(Vector3(-1, -1, -1));
    ExpectBox(b, {0, 0, 0}, {2, 2, 2});
    b.Center(Vector3(5, 0, 0));
    ExpectBox(b, {4, -1, -1}, {6, 1, 1});
    b.Extents(Vector3(4, 4, 4));
    ExpectBox(b, {3, -2, -2}, {7, 2, 2});
    // 2 * (1*2 + 2*3 + 1*3) = 22.
    EXPECT_FLOAT_EQ(MinMaxAABB({0, 0, 0}, {1, 2, 3}).SurfaceArea(), 22.0f);
    MinMaxAABB id = MinMaxAABB::identity();
    EXPECT_TRUE(id.IsValid());
    EXPECT_EQ(id.SurfaceArea(), 0.0f);
    MinMaxAABB bad;
    // Writing Min directly bypasses the constructor's sorting, so only IsValid reveals the
    // inverted box.
    bad.Min = Vector3(1, 0, 0);
    EXPECT_FALSE(bad.IsValid());
    EXPECT_EQ(MinMaxAABB({0, 0, 0}, {1, 2, 3}).ToString(), "MinMaxAABB((0.00, 0.00, 0.00), (1.00, 2.00, 3.00))");
}

TEST(MinMaxAABB, ContainsOverlapsExpandEncapsulate) {
    MinMaxAABB a({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(a.Contains(Vector3(1, 1, 1)));  // bounds inclusive
    EXPECT_FALSE(a.Contains(Vector3(1.01f, 0.5f, 0.5f)));
    EXPECT_TRUE(a.Contains(MinMaxAABB({0, 0, 0}, {0.5f, 1, 1})));
    EXPECT_FALSE(a.Contains(MinMaxAABB({-0.1f, 0, 0}, {0.5f, 1, 1})));
    EXPECT_TRUE(a.Overlaps(MinMaxAABB({1, 0, 0}, {2, 1, 1})));  // touching on a face
    EXPECT_FALSE(a.Overlaps(MinMaxAABB({1.001f, 0, 0}, {2, 1, 1})));
    EXPECT_TRUE(a.Overlaps(Vector3(0.5f, 0.5f, 0.5f), Vector3(0.6f, 0.6f, 0.6f)));
    MinMaxAABB e = a;
    e.Expand(0.5f);
    ExpectBox(e, {-0.5f, -0.5f, -0.5f}, {1.5f, 1.5f, 1.5f});
    // A negative amount shrinks its axis alone: x goes from -0.5..1.5 to 0..1.
    e.Expand(Vector3(-0.5f, 0, 0));
    ExpectBox(e, {0, -0.5f, -0.5f}, {1, 1.5f, 1.5f});
    a.Encapsulate(Vector3(-1, 3, 0.5f));
    ExpectBox(a, {-1, 0, 0}, {1, 3, 1});
    a.Encapsulate(MinMaxAABB({0, 0, 5}, {0, 0, 6}));
    ExpectBox(a, {-1, 0, 0}, {1, 3, 6});
    EXPECT_TRUE(a.Equals(a));
    EXPECT_FALSE(a == e);
}

TEST(MinMaxAABB, RotateAndTransform) {
    Quaternion y90 = Quaternion::Euler(0, 90, 0);
    // Rotate turns the box about its own centre (1, 1, 2), so the half sizes 1 and 2 of x and z
    // change places around it.
    ExpectBox(MinMaxAABB::Rotate(y90, MinMaxAABB({0, 0, 0}, {2, 2, 4})), {-1, 0, 1}, {3, 2, 3});
    // Rigid: rotate about the origin, then move.
    ExpectBox(MinMaxAABB::Transform(y90, Vector3(10, 0, 0), MinMaxAABB({0, 0, 0}, {2, 2, 4})), {10, 0, -2},
              {14, 2, 0});
    engine::Matrix4x4 m = engine::Matrix4x4::identity;
    m(0, 0) = -2;
    m(1, 2) = 1;  // y' = y + z
    // x runs from -2 * 2 to -2 * 1, and y from 0 + 0 to 1 + 3.
    ExpectBox(MinMaxAABB::Transform(m, MinMaxAABB({1, 0, 0}, {2, 1, 3})), {-4, 0, 0}, {-2, 4, 3});
}

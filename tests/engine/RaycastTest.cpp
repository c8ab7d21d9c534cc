/*
 * Casts physics rays at boxes and a sphere placed at known distances, then sends a camera ray
 * through a projected point. The hits are checked against distances worked out by hand.
 */
#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"

using namespace engine;

TEST(Raycast, TheNearestEnabledShapeOnTheRayIsHitAtItsSurface) {
    TestApp app;
    auto* far = GameObject::Create("Far")->AddComponent<BoxCollider>();
    far->transform()->SetPosition({0, 0, -10});
    auto* nearBox = GameObject::Create("Near")->AddComponent<BoxCollider>();
    // Turned 45 degrees, a unit box shows an edge to the ray: half its diagonal is 0.5 * 1.41421 =
    // 0.70711, so the hit comes at about 4.293 instead of 4.5.
    nearBox->transform()->SetPositionAndRotation({0, 0, -5}, Quaternion::Euler(0, 45, 0));
    auto* sphere = GameObject::Create("Sphere")->AddComponent<SphereCollider>();
    sphere->transform()->SetPosition({3, 0, -5});
    sphere->radius = 1.0f;

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, -1}), hit));
    EXPECT_EQ(hit.collider, nearBox);
    EXPECT_NEAR(hit.distance, 5.0f - 0.70710678f, 1e-4f);  // the turned box's corner
    ASSERT_TRUE(Physics::Raycast(Ray({3, 0, 0}, {0, 0, -1}), hit));
    EXPECT_EQ(hit.collider, sphere);
    // The centre is 5 away and the radius 1, so the surface is met at 4.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_EQ(hit.point, Vector3(3, 0, -4));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 5, 0}, {0, 0, -1}), hit));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));  // behind the origin
    // The limit of 4 ends short of the box at 4.293.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, -1}), hit, 4.0f));

    // An inactive object drops out and the ray reaches the box behind it; below, disabling just
    // the collider does the same.
    nearBox->gameObject()->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, -1}), hit));
    EXPECT_EQ(hit.collider, far);
    far->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, -1}), hit));
}

TEST(Raycast, ACameraRayThroughAProjectedPointReachesIt) {
    TestApp app;
    auto* cam = GameObject::Create("Cam");
    cam->transform()->SetPositionAndRotation({1, 2, 5}, Quaternion::Euler(10, 200, 0));
    auto* camera = cam->AddComponent<Camera>();
    const Vector3 target{0.3f, 1.1f, -2.0f};
    const Vector3 screen = camera->WorldToScreenPoint(target);
    Ray ray = camera->ScreenPointToRay(screen);
    // Measured from the ray's own origin, so the check holds wherever along the line the camera
    // starts its rays.
    const Vector3 toTarget = (target - ray.origin).normalized();
    // A cosine above 0.99999 allows about a quarter of a degree.
    EXPECT_GT(Vector3::Dot(ray.direction, toTarget), 0.99999f);
}

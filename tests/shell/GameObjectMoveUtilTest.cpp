/*
 * Checks that moving an object also sets its heading without losing its tilt. The object starts at
 * pitch 10 and yaw 30, and is read back through its transform after one call.
 */
#include "shell/GameObjectMoveUtil.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"

using namespace engine;

TEST(GameObjectMoveUtil, KeepsTheTiltAndOnlyTurnsAboutY) {
    Player player;
    auto* npc = GameObject::Create("Npc");
    npc->transform()->SetRotation(Quaternion::Euler(10.0f, 30.0f, 0.0f));
    // The last argument is an absolute yaw: 90 replaces the starting 30 and is not added to it,
    // which would give 120.
    GameObjectMoveUtil::SetPositionAndRotation(npc, 1.0f, 2.0f, 3.0f, 90.0f);
    Vector3 p = npc->transform()->position();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);
    Vector3 e = npc->transform()->eulerAngles();
    EXPECT_NEAR(e.x, 10.0f, 1e-3f);
    EXPECT_NEAR(e.y, 90.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
}

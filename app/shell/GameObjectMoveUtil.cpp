/*
 * Moves an object and sets its heading in one call, doing nothing when IsAlive rejects the object.
 */
#include "shell/GameObjectMoveUtil.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

namespace {
// std::fmod keeps the sign of its input, so -30 stays -30 and becomes 330, while 370 becomes 10.
float Wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    return r < 0.0f ? r + 360.0f : r;
}
}  // namespace

void GameObjectMoveUtil::SetPositionAndRotation(engine::GameObject* obj, float x, float y, float z, float rotationY) {
    if (!engine::IsAlive(obj)) return;
    engine::Transform* t = obj->transform();
    t->SetPosition(engine::Vector3(x, y, z));
    engine::Vector3 euler = t->eulerAngles();
    t->SetRotation(engine::Quaternion::Euler(Wrap360(euler.x), rotationY, Wrap360(euler.z)));
}

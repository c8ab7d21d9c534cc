#pragma once

namespace engine {
class GameObject;
}

class GameObjectMoveUtil {
public:
    // Places `obj` at the world position (x, y, z) heading `rotationY` degrees about Y, keeping its
    // tilt about X and Z.
    static void SetPositionAndRotation(engine::GameObject* obj, float x, float y, float z, float rotationY);
};

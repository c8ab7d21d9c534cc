#pragma once
// The UI ray test of one canvas: every graphic of it under a screen point that takes pointer
// events, topmost first.
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Vector2.h"

namespace engine {

class GameObject;
class Graphic;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
};

class GraphicRaycaster : public MonoBehaviour {
public:
    // Appends the hits below this object (its canvas) at `position`, topmost first.
    void Raycast(const Vector2& position, std::vector<RaycastResult>& resultAppendList) const;
};

}  // namespace engine

#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Vector2.h"

namespace engine {

// An outline drawn around the graphic of its object while enabled.
class Outline : public Behaviour {
public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 effectDistance{1.0f, -1.0f};
};

}  // namespace engine

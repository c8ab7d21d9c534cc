#pragma once

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"

namespace engine {

// Something a canvas would draw. Headless: only its state is kept.
class Graphic : public MonoBehaviour {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;
};

}  // namespace engine

#pragma once

#include "engine/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    float fillAmount = 1.0f;
};

}  // namespace engine

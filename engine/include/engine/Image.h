#pragma once

#include <memory>

#include "engine/Graphic.h"
#include "engine/Sprite.h"

namespace engine {

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    float fillAmount = 1.0f;
};

}  // namespace engine

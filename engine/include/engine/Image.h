#pragma once

#include <memory>

#include "engine/Graphic.h"
#include "engine/Sprite.h"

namespace engine {

// A coloured rectangle, or a sprite tinted by the colour. Filled images show `fillAmount` of
// themselves, cut along the fill method from the fill origin.
class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // 0: left or bottom, 1: right or top
    float fillAmount = 1.0f;
};

}  // namespace engine

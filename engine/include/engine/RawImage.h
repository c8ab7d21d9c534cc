#pragma once

#include <memory>

#include "engine/Graphic.h"
#include "engine/Rect.h"

namespace engine {

class Texture2D;

// Shows a texture as it is.
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture2D> texture;
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine

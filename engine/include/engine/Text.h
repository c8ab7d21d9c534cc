#pragma once

#include <string>

#include "engine/Graphic.h"

namespace engine {

// A text label. `text` is what the user sees.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
};

}  // namespace engine

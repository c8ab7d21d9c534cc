#pragma once

#include <memory>
#include <string>

#include "engine/Font.h"
#include "engine/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// A text label. `text` is what the user sees, laid out in the object's rectangle: wrapped at its
// width (between words, or between any two CJK characters), aligned by `alignment`; with
// Truncate, lines after the first that do not fit in the height are left out.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    std::shared_ptr<Font> font = Font::Default();  // what measures the glyphs
};

}  // namespace engine

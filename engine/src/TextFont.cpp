/*
 * Reports character widths from the font atlas, or estimates them when no fonts are available.
 */
#include <cmath>

#include "Font.h"
#include "engine/Font.h"

namespace engine {

bool Font::GetCharacterInfo(char32_t ch, CharacterInfo& info, int size, FontStyle style) {
    if (size <= 0) return false;
    info.index = ch;
    info.size = size;
    info.style = style;
    if (ui::Fonts::Get().available()) {
        info.advance = static_cast<int>(std::lround(ui::Fonts::Get().Atlas(size).Get(ch).advance));
    } else {
        // Without an atlas, characters from U+2E80 up count as full width and others as half: size
        // 15 gives 15 or 8.
        info.advance = ch >= 0x2E80 ? size : static_cast<int>(std::lround(size * 0.5));
    }
    return true;
}

std::shared_ptr<Font> Font::Default() {
    static const std::shared_ptr<Font> font = std::make_shared<Font>();
    return font;
}

}  // namespace engine

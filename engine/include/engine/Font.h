#pragma once

#include <memory>

namespace engine {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// What a font knows of one glyph at one size.
struct CharacterInfo {
    char32_t index = 0;
    int size = 0;
    FontStyle style = FontStyle::Normal;
    int advance = 0;  // whole pixels to the next glyph
};

// A text font. The stand-in measures with the UI font the texts are drawn with; without one, a
// wide (CJK) glyph is `size` pixels and any other half of it. A derived font may answer otherwise,
// or not at all.
class Font {
public:
    virtual ~Font() = default;

    // False when the font has no information for the glyph at that size.
    virtual bool GetCharacterInfo(char32_t ch, CharacterInfo& info, int size, FontStyle style = FontStyle::Normal);

    // The font a text uses when it names none.
    static std::shared_ptr<Font> Default();
};

}  // namespace engine

#pragma once
// What a canvas pass collects (internal): every graphic to draw, in order, with its screen
// rectangle, clipping and group state; shared by drawing and by the event system's hit tests.
#include <string>
#include <vector>

#include "Font.h"
#include "engine/Color.h"
#include "engine/Rect.h"

namespace engine {
class Canvas;
class Dropdown;
class Graphic;
class InputField;
class Text;
}  // namespace engine

namespace engine::ui {

struct Item {
    Graphic* graphic = nullptr;
    Rect rect;         // screen pixels, bottom left origin
    Rect clip;         // valid when clipped
    bool clipped = false;
    float alpha = 1;   // canvas groups' alpha product
    bool raycast = false;  // takes pointer events
    bool draw = true;      // false: hidden by its widget's state (toggle off, placeholder)
    Color tint{1, 1, 1, 1};
    InputField* field = nullptr;  // the Text shows this field (caret, selection, composition)
};

struct DropdownList {
    Dropdown* dropdown = nullptr;
    Rect rect;                 // the whole list
    std::vector<Rect> rows;    // one per option, top first
    int fontSize = 14;
};

struct Pass {
    std::vector<Item> items;
    std::vector<DropdownList> dropdowns;
    int canvases = 0;
};

// Lays out (placing scroll contents and slider parts) and collects every active canvas.
void Collect(Pass& pass);

// Intersection (empty rectangles have no area).
Rect Intersect(const Rect& a, const Rect& b);

// A text laid out in a rectangle.
struct PlacedGlyph {
    float x = 0, baseline = 0;  // pen position
    const Glyph* glyph = nullptr;
    int byte = 0;               // offset in the laid-out string
};
struct TextLine {
    float baseline = 0, left = 0, width = 0;
    std::size_t first = 0, end = 0;  // glyph range
    int byteStart = 0, byteEnd = 0;
};
struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    GlyphAtlas* atlas = nullptr;
    float lineHeight = 0;
    // The pen x of the boundary before byte `offset` (the end of the line it is on after the
    // last glyph), and the baseline of that line.
    void CaretAt(int offset, float& x, float& baseline) const;
    // The byte offset of the boundary nearest to `x` on the line nearest to `y`.
    int OffsetAt(float x, float y, int textSize) const;
};
TextLayout LayoutText(const std::string& text, const Text& style, const Rect& rect);

// What an input field shows: its text with the composition at the caret.
std::string ShownText(const InputField& field);

}  // namespace engine::ui

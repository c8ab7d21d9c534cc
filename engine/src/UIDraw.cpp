/*
 * Turns the canvases of all scenes into one ordered list of drawable items, then either draws that
 * list or hit-tests it. Collect sorts the root canvases and a Walker descends each tree, carrying
 * rectangle, clip, alpha and raycast state downwards. Renderer converts the items to textured
 * quads, batches them and issues the OpenGL calls, while RaycastAll reads a list of its own
 * backwards. LayoutText places text for drawing and also answers caret questions. Coordinates are
 * screen pixels with y pointing up.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Font.h"
#include "RenderDevice.h"
#include "UILayout.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Texture2D.h"
#include "engine/Time.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "engine/UI.h"

namespace engine {

namespace {

Rect ScreenBounds() { return {0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)}; }

// Such a canvas fills the screen, whatever its own anchors and offsets say.
bool IsRootCanvas(const RectTransform& r) {
    return r.parentRect() == nullptr && r.gameObject()->GetComponent<Canvas>() != nullptr;
}

// Anchors are fractions of the parent and offsets are pixels added to them. In a parent 100 wide,
// anchors 0 and 1 with offsets 10 and -10 span 10 to 90.
Rect ChildRect(const RectTransform& r, const Rect& parent) {
    const float ax0 = parent.x + parent.width * r.anchorMin.x, ax1 = parent.x + parent.width * r.anchorMax.x;
    const float ay0 = parent.y + parent.height * r.anchorMin.y, ay1 = parent.y + parent.height * r.anchorMax.y;
    const Vector2 lo = r.offsetMin(), hi = r.offsetMax();
    return Rect::MinMaxRect(ax0 + lo.x, ay0 + lo.y, ax1 + hi.x, ay1 + hi.y);
}

}  // namespace

// Recomputed up the parent chain on each call, so it reflects anchors and positions changed
// earlier in the same pass.
Rect UI::ScreenRect(const RectTransform& r) {
    if (IsRootCanvas(r)) return ScreenBounds();
    const RectTransform* parent = r.parentRect();
    return ChildRect(r, parent ? ScreenRect(*parent) : ScreenBounds());
}

namespace ui {

// Rectangles that don't overlap give an empty one, not a negative size: 0 to 10 with 20 to 30
// starts at 20 with width 0, and Draw skips items clipped to that.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// Inserts the text being composed at the caret without changing the field's own text. The caret
// counts bytes: "ab" with caret 1 and composition "X" shows as "aXb".
std::string ShownText(const InputField& field) {
    const std::string& t = field.text();
    if (field.composition().empty()) return t;
    const auto at = static_cast<std::size_t>(std::clamp(field.caretPosition(), 0, static_cast<int>(t.size())));
    return t.substr(0, at) + field.composition() + t.substr(at);
}

namespace {

// LayoutText may break a line before or after characters from this value up, with no space needed.
bool IsWide(char32_t c) { return c >= 0x2E80; }

// Puts a scroll view's content where its position says, along the axes it scrolls.
void PlaceContent(ScrollRect& scroll) {
    if (!scroll.content) return;
    RectTransform* view = scroll.viewport ? scroll.viewport.get() : scroll.gameObject()->GetComponent<RectTransform>();
    if (!view) return;
    // Position 0 lines up the low edges and 1 the high edges. With a view from 0 to 100, content
    // 300 wide and position 0.5, the content should start at -100. Only the difference from where
    // it is now is added, so content already in place doesn't move.
    const Rect v = UI::ScreenRect(*view), c = UI::ScreenRect(*scroll.content);
    const Vector2 pos = scroll.normalizedPosition();
    if (scroll.horizontal) {
        const float want = v.xMin() - pos.x * (c.width - v.width);
        scroll.content->anchoredPosition.x += want - c.xMin();
    }
    if (scroll.vertical) {
        const float want = v.yMin() - pos.y * (c.height - v.height);
        scroll.content->anchoredPosition.y += want - c.yMin();
    }
}

// Anchors the fill from the start to the value and the handle at the value.
void PlaceSlider(Slider& slider) {
    // With a value of 0.3, left to right fills anchors 0 to 0.3 and puts the handle at 0.3; right
    // to left fills 0.7 to 1 with the handle at 0.7. Anchors on the other axis keep their values.
    const float t = slider.normalizedValue();
    const bool reverse = slider.direction == Slider::Direction::RightToLeft ||
                         slider.direction == Slider::Direction::TopToBottom;
    const int axis = (slider.direction == Slider::Direction::LeftToRight ||
                      slider.direction == Slider::Direction::RightToLeft) ? 0 : 1;
    if (slider.fillRect) {
        Vector2 lo = slider.fillRect->anchorMin, hi = slider.fillRect->anchorMax;
        lo[axis] = reverse ? 1.0f - t : 0.0f;
        hi[axis] = reverse ? 1.0f : t;
        slider.fillRect->anchorMin = lo;
        slider.fillRect->anchorMax = hi;
    }
    if (slider.handleRect) {
        Vector2 lo = slider.handleRect->anchorMin, hi = slider.handleRect->anchorMax;
        lo[axis] = hi[axis] = reverse ? 1.0f - t : t;
        slider.handleRect->anchorMin = lo;
        slider.handleRect->anchorMax = hi;
    }
}

// Walks an object tree depth first and appends its graphics in painting order. The maps carry
// facts from a control to the graphics it governs, which may sit on other objects. They are filled
// when the control is visited and read when the graphic is, so the control has to come first, as a
// parent or an object on the path before it does.
struct Walker {
    Pass& pass;
    std::unordered_map<const Graphic*, Color> tints;
    std::unordered_map<const Graphic*, bool> hidden;
    std::unordered_map<const Graphic*, InputField*> fields;

    // State is passed by value, so a change made for this object reaches its descendants but not
    // its siblings.
    void Visit(GameObject* go, Rect parentRect, bool clipped, Rect clip, float alpha, bool raycast, bool root) {
        if (!go->activeInHierarchy()) return;
        if (!root) {
            // Collect starts a separate walk for an enabled canvas of this kind; descending here
            // too would list its graphics twice.
            if (Canvas* nested = go->GetComponent<Canvas>(); nested && nested->overrideSorting) return;
        }
        Rect rect = parentRect;
        // A nested canvas that starts its own walk still has a parent rectangle, so it is placed
        // by its anchors like any other child.
        if (auto* rt = go->GetComponent<RectTransform>()) rect = root && IsRootCanvas(*rt) ? ScreenBounds() : ChildRect(*rt, parentRect);
        // Groups multiply on the way down: 0.5 inside 0.5 gives 0.25. One that ignores its parents
        // starts again from its own values.
        for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
            if (g->ignoreParentGroups) {
                alpha = g->alpha;
                raycast = g->blocksRaycasts;
            } else {
                alpha *= g->alpha;
                raycast = raycast && g->blocksRaycasts;
            }
        }
        // Controls are handled before this object's graphics and children, so tints, clips and
        // slider anchors are in place when those are read.
        for (Component* c : go->GetComponents<Component>()) {
            auto* b = dynamic_cast<Behaviour*>(c);
            // Components that aren't Behaviours have no enabled flag and pass through.
            if (b && !b->enabled()) continue;
            if (auto* s = dynamic_cast<Selectable*>(c); s && s->targetGraphic) tints[s->targetGraphic.get()] = s->CurrentTint();
            if (auto* t = dynamic_cast<Toggle*>(c); t && t->graphic) hidden[t->graphic.get()] = !t->isOn();
            if (auto* f = dynamic_cast<InputField*>(c)) {
                // The placeholder gives way as soon as composition begins, before any text is
                // committed.
                const bool empty = f->text().empty() && f->composition().empty();
                if (f->placeholder) hidden[f->placeholder.get()] = !empty;
                if (f->textComponent) fields[f->textComponent.get()] = f;
            }
            if (auto* d = dynamic_cast<Dropdown*>(c); d && d->IsExpanded()) AddList(*d, rect);
            if (auto* sl = dynamic_cast<Slider*>(c)) PlaceSlider(*sl);
            if (auto* sc = dynamic_cast<ScrollRect*>(c)) {
                PlaceContent(*sc);
                // Descendants of the viewport (or of the view itself) are clipped to it.
                RectTransform* view = sc->viewport ? sc->viewport.get() : nullptr;
                Rect v = view ? UI::ScreenRect(*view) : rect;
                // Nested scroll views narrow the clip to the overlap of both. It is set before
                // this object's own graphics are gathered, so they are clipped as well.
                clip = clipped ? Intersect(clip, v) : v;
                clipped = true;
            }
        }
        // A graphic is laid out by its own RectTransform; one without is neither drawn nor hit.
        const bool laidOut = go->GetComponent<RectTransform>() != nullptr;
        for (Graphic* g : laidOut ? go->GetComponents<Graphic>() : std::vector<Graphic*>{}) {
            if (!g->enabled()) continue;
            Item item;
            item.graphic = g;
            item.rect = rect;
            item.clipped = clipped;
            item.clip = clip;
            item.alpha = alpha;
            item.raycast = raycast && g->raycastTarget;
            // A hidden graphic stays in the list. Drawing skips it, but RaycastAll doesn't look at
            // this flag, so it can still be hit.
            if (auto it = hidden.find(g); it != hidden.end()) item.draw = !it->second;
            if (auto it = tints.find(g); it != tints.end()) item.tint = it->second;
            if (auto it = fields.find(g); it != fields.end()) item.field = it->second;
            pass.items.push_back(item);
        }
        Transform* t = go->transform();
        // Children come after their parent and in sibling order, which puts later ones on top.
        for (int i = 0; i < t->childCount(); ++i) Visit(t->GetChild(i)->gameObject(), rect, clipped, clip, alpha, raycast, false);
    }

    // Works out the box and row rectangles of an open dropdown. A 30 pixel control with font size
    // 14 has rows of max(30, 25.2) = 30, so four options need 120. If it spans y 100 to 130 on a
    // screen 600 high, 100 is too little below and less than the 470 above, so the list covers 130
    // to 250, with option 0 at 220 to 250.
    void AddList(Dropdown& d, const Rect& rect) {
        DropdownList list;
        list.dropdown = &d;
        list.fontSize = d.captionText ? d.captionText->fontSize : 14;
        const float rowH = std::max(rect.height, list.fontSize * 1.8f);
        const float total = rowH * static_cast<float>(d.options.size());
        // Below the dropdown when it fits on the screen, else above it.
        const bool below = rect.yMin() - total >= 0 || rect.yMin() >= Screen::height - rect.yMax();
        float top = below ? rect.yMin() : rect.yMax() + total;
        list.rect = Rect(rect.x, top - total, rect.width, total);
        for (std::size_t i = 0; i < d.options.size(); ++i) list.rows.push_back(Rect(rect.x, top - rowH * (i + 1), rect.width, rowH));
        pass.dropdowns.push_back(std::move(list));
    }
};

}  // namespace

// Builds the item list from scratch. It also moves scroll content and slider parts as it walks, so
// a hit test places them just as drawing does.
void Collect(Pass& pass) {
    pass.items.clear();
    pass.dropdowns.clear();
    std::vector<Canvas*> roots;
    for (Scene* scene : SceneManager::AllScenes()) {
        for (GameObject* go : scene->AllObjects()) {
            if (!go->activeInHierarchy()) continue;
            for (Canvas* c : go->GetComponents<Canvas>()) {
                if (!c->enabled()) continue;
                bool nested = false;
                // A canvas below another belongs to the outer one's walk, unless it overrides
                // sorting and so becomes a root itself.
                for (Transform* p = go->transform()->parent(); p && !c->overrideSorting; p = p->parent())
                    if (p->gameObject()->GetComponent<Canvas>()) nested = true;
                if (!nested) roots.push_back(c);
                // One entry per object is enough, because the walk covers all of the object's
                // graphics.
                break;
            }
        }
    }
    // Stable, so canvases with equal order keep the order in which the scenes list them.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    // One walker serves all roots, so a control can affect a graphic under a canvas that is walked
    // later.
    Walker walker{pass, {}, {}, {}};
    for (Canvas* c : roots) {
        GameObject* go = c->gameObject();
        // A nested canvas that sorts on its own starts from its parent's rectangle and groups.
        Rect parent = ScreenBounds();
        float alpha = 1;
        bool raycast = true;
        if (auto* rt = go->GetComponent<RectTransform>()) {
            if (RectTransform* p = rt->parentRect()) parent = UI::ScreenRect(*p);
        }
        // Gathers the groups above the canvas, which the walk itself won't visit. A group that
        // ignores its parents still counts, but nothing above it does.
        for (Transform* p = go->transform()->parent(); p; p = p->parent()) {
            bool stop = false;
            for (CanvasGroup* g : p->gameObject()->GetComponents<CanvasGroup>()) {
                alpha *= g->alpha;
                raycast = raycast && g->blocksRaycasts;
                stop = stop || g->ignoreParentGroups;
            }
            if (stop) break;
        }
        // The walk starts unclipped, so a canvas sorted on its own isn't cut off by a scroll view
        // around it.
        walker.Visit(go, parent, false, Rect(), alpha, raycast, true);
        ++pass.canvases;
    }
}

// Splits the text into lines, drops those that don't fit when truncating, then gives each
// character a pen position. Byte offsets into the UTF-8 text are kept beside the glyphs so that
// carets and clicks can be mapped back to it.
TextLayout LayoutText(const std::string& text, const Text& style, const Rect& rect) {
    TextLayout out;
    GlyphAtlas& atlas = Fonts::Get().Atlas(style.fontSize);
    out.atlas = &atlas;
    out.lineHeight = atlas.lineHeight() * (style.lineSpacing > 0 ? style.lineSpacing : 1.0f);
    std::vector<int> offsets;
    const std::u32string cps = DecodeUtf8(text, &offsets);
    const bool wrap = style.horizontalOverflow == HorizontalWrapMode::Wrap;

    // Break into lines: [start, end) code point ranges.
    struct Range { std::size_t start, end; float width; };
    std::vector<Range> ranges;
    std::size_t start = 0, lastBreak = 0;
    float width = 0, widthAtBreak = 0;
    // Runs one step past the end to close the last line, so empty text still yields one empty
    // line.
    for (std::size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size()) {
            ranges.push_back({start, i, width});
            break;
        }
        const char32_t c = cps[i];
        // The newline itself belongs to neither line's range.
        if (c == U'\n') {
            ranges.push_back({start, i, width});
            start = i + 1;
            lastBreak = start;
            width = widthAtBreak = 0;
            continue;
        }
        const float adv = atlas.Get(c).advance;
        // A line may break after a space and on either side of a wide character. The width up to
        // this point is remembered, so breaking here later needs no new measuring of the finished
        // line.
        if (i > start && (IsWide(c) || IsWide(cps[i - 1]) || cps[i - 1] == U' ')) {
            lastBreak = i;
            widthAtBreak = width;
        }
        // With 10 pixel glyphs in 50 pixels, "abc defg" overflows at "e" (50 + 10 > 50.5). The
        // line ends after the space, and "d" is carried over with width 10. A word with no break
        // point inside the line is cut at the current character. A space never triggers a break,
        // so trailing ones may hang past the edge.
        if (wrap && i > start && width + adv > rect.width + 0.5f && c != U' ') {
            std::size_t at = lastBreak > start ? lastBreak : i;
            float w = lastBreak > start ? widthAtBreak : width;
            ranges.push_back({start, at, w});
            start = at;
            // Spaces that caused the break do not start the next line.
            width = 0;
            for (std::size_t k = at; k < i; ++k) width += atlas.Get(cps[k]).advance;
            lastBreak = start;
            widthAtBreak = 0;
        }
        width += adv;
    }

    // Lines that fit (the first one always shows).
    std::size_t shown = ranges.size();
    if (style.verticalOverflow == VerticalWrapMode::Truncate) {
        // A height of 50 with lines of 20 fits two. The clamp below keeps at least one line even
        // when the height is 0.
        const float fit = std::floor((rect.height + 0.5f) / std::max(1.0f, out.lineHeight));
        shown = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(0.0f, fit)), 1, ranges.size());
    }
    // Relies on the alignment values running row by row, three to a row: 5 gives column 2, the
    // right, and row 1, the middle.
    const int a = static_cast<int>(style.alignment);
    const int column = a % 3, row = a / 3;
    const float block = out.lineHeight * static_cast<float>(shown);
    float top = row == 0 ? rect.yMax() : row == 1 ? rect.center().y + block / 2 : rect.yMin() + block;
    // Lines sit in equal slots; the glyphs' own box is centred in its slot.
    const float pad = (out.lineHeight - (atlas.ascender() - atlas.descender())) / 2;
    for (std::size_t l = 0; l < shown; ++l) {
        const Range& r = ranges[l];
        TextLine line;
        // Rounded to whole pixels so that glyph bitmaps aren't blurred between two rows.
        line.baseline = std::round(top - out.lineHeight * static_cast<float>(l) - pad - atlas.ascender());
        line.width = r.width;
        line.left = std::round(column == 0 ? rect.xMin() : column == 1 ? rect.center().x - r.width / 2 : rect.xMax() - r.width);
        line.first = out.glyphs.size();
        // The fallback to the text's size covers a line that starts or ends past the last
        // character.
        line.byteStart = r.start < offsets.size() ? offsets[r.start] : static_cast<int>(text.size());
        line.byteEnd = r.end < offsets.size() ? offsets[r.end] : static_cast<int>(text.size());
        float pen = line.left;
        for (std::size_t i = r.start; i < r.end; ++i) {
            const Glyph& g = atlas.Get(cps[i]);
            out.glyphs.push_back({pen, line.baseline, &g, offsets[i]});
            pen += g.advance;
        }
        line.end = out.glyphs.size();
        out.lines.push_back(line);
    }
    return out;
}

// Turns a byte offset into a caret position. In "ab\ncd", offset 2 falls at the end of the first
// line and 3 at the start of the second. An offset on a wrap point stays at the end of the upper
// line, because that line still includes it.
void TextLayout::CaretAt(int offset, float& x, float& baseline) const {
    x = 0;
    baseline = 0;
    if (lines.empty()) return;
    for (const auto& line : lines) {
        // Preset to this line's end, so an offset beyond the text lands at the end of the last
        // line.
        baseline = line.baseline;
        x = line.left + line.width;
        if (offset > line.byteEnd) continue;
        for (std::size_t i = line.first; i < line.end; ++i) {
            if (glyphs[i].byte >= offset) {
                x = glyphs[i].x;
                return;
            }
        }
        return;
    }
}

// Picks the line with the nearest baseline, then the nearest gap between characters. With 10 pixel
// glyphs from x = 0, a click at 4 gives the first glyph's offset, one at 6 the second's, and one
// past the last glyph's middle gives the end of the line.
int TextLayout::OffsetAt(float x, float y, int textSize) const {
    if (lines.empty()) return textSize;
    const TextLine* best = &lines.front();
    for (const auto& line : lines)
        if (std::abs(line.baseline - y) < std::abs(best->baseline - y)) best = &line;
    for (std::size_t i = best->first; i < best->end; ++i) {
        if (x < glyphs[i].x + glyphs[i].glyph->advance / 2) return glyphs[i].byte;
    }
    return best->byteEnd;
}

namespace {

// Maps pixels to clip space: on a screen 800 wide, x = 400 becomes 0 and 800 becomes 1. No flip is
// needed, as y points up in both.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Text, images and solid fills share this shader; fills just bind the device's white texture, so
// batches differ only in texture and clip.
constexpr const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

// Eight packed floats. The attribute offsets in Ready (0, 2 and 4 floats) depend on this order, so
// change both together.
struct Vertex {
    float x, y, u, v, r, g, b, a;
};

// A run of neighbouring vertices drawn with one call, since they share a texture and a clip
// rectangle.
struct Batch {
    GLuint texture = 0;
    bool clipped = false;
    Rect clip;
    std::size_t first = 0, count = 0;  // vertices
};

// Holds the GL objects and the buffers reused from frame to frame. The callback registered in
// Ready captures this object's address, so it must not move; TheRenderer keeps it in a static.
struct Renderer {
    std::uint64_t generation = 0;
    GLuint program = 0, vao = 0, vbo = 0;
    GLint screenLoc = -1, texLoc = -1;
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    Pass pass;
    UI::Stats stats;

    bool Ready(render::Device& device) {
        // GL names belong to one device. They are rebuilt when the generation differs or when the
        // destroy callback has zeroed the program.
        if (program && generation == render::Device::generation()) return true;
        program = render::BuildProgram(kVertex, kFragment);
        if (!program) return false;
        generation = render::Device::generation();
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        // Must be bound before the pointer calls, because each attribute records the buffer bound
        // at that moment.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(4 * sizeof(float)));
        glBindVertexArray(0);
        screenLoc = glGetUniformLocation(program, "uScreen");
        texLoc = glGetUniformLocation(program, "uTex");
        device.OnDestroy([this] {
            glDeleteProgram(program);
            glDeleteVertexArrays(1, &vao);
            glDeleteBuffers(1, &vbo);
            program = vao = vbo = 0;
            Fonts::Get().ReleaseTextures();
        });
        return true;
    }

    // Appends a rectangle as two triangles, or nothing when it is empty or fully transparent. Only
    // the latest batch can be extended: joining an earlier one would change what covers what, so
    // textures A, B, A take three batches.
    void Quad(GLuint texture, const Item* item, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
              float v1, const Color& c) {
        if (x1 <= x0 || y1 <= y0 || c.a <= 0.0f) return;
        const bool clipped = item && item->clipped;
        if (batches.empty() || batches.back().texture != texture || batches.back().clipped != clipped ||
            (clipped && (batches.back().clip.x != item->clip.x || batches.back().clip.y != item->clip.y ||
                         batches.back().clip.width != item->clip.width ||
                         batches.back().clip.height != item->clip.height))) {
            Batch b;
            b.texture = texture;
            b.clipped = clipped;
            if (clipped) b.clip = item->clip;
            b.first = vertices.size();
            batches.push_back(b);
        }
        // Corners run anticlockwise from the bottom left: a, b, d, e. The triangles are a-b-d and
        // a-d-e.
        const Vertex a{x0, y0, u0, v0, c.r, c.g, c.b, c.a}, b{x1, y0, u1, v0, c.r, c.g, c.b, c.a},
            d{x1, y1, u1, v1, c.r, c.g, c.b, c.a}, e{x0, y1, u0, v1, c.r, c.g, c.b, c.a};
        vertices.insert(vertices.end(), {a, b, d, a, d, e});
        batches.back().count += 6;
    }

    void Solid(render::Device& device, const Item* item, const Rect& r, const Color& c) {
        Quad(device.WhiteTexture(), item, r.xMin(), r.yMin(), r.xMax(), r.yMax(), 0, 0, 1, 1, c);
    }

    // Draws the sprite's part of its texture, tinted and faded. If there is no sprite or its
    // texture isn't available, the same rectangle is filled with plain colour.
    void DrawImage(render::Device& device, const Item& item, Image& image) {
        Color c = image.color * item.tint;
        c.a *= item.alpha;
        GLuint tex = device.WhiteTexture();
        // The sprite's rectangle of its texture (pixels from the bottom left).
        float su0 = 0, sv0 = 0, su1 = 1, sv1 = 1;
        if (image.sprite && image.sprite->texture()) {
            const auto& texture = image.sprite->texture();
            if (GLuint t = device.TextureFor(texture)) {
                tex = t;
                const Rect& sr = image.sprite->rect();
                const float tw = static_cast<float>(std::max(1, texture->width()));
                const float th = static_cast<float>(std::max(1, texture->height()));
                if (sr.width > 0 && sr.height > 0) {
                    su0 = sr.xMin() / tw;
                    sv0 = sr.yMin() / th;
                    su1 = sr.xMax() / tw;
                    sv1 = sr.yMax() / th;
                }
            }
        }
        Rect r = item.rect;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        if (image.type == Image::Type::Filled) {
            // Filling crops the rectangle and the texture range alike, so the picture is cut
            // rather than squeezed. An amount of 0.25 from origin 1 keeps the right quarter, with
            // u from 0.75 to 1.
            const float f = std::clamp(image.fillAmount, 0.0f, 1.0f);
            if (image.fillMethod == Image::FillMethod::Horizontal) {
                if (image.fillOrigin == 1) { r.SetXMin(r.xMax() - r.width * f); u0 = 1 - f; }
                else { r.width *= f; u1 = f; }
            } else {
                if (image.fillOrigin == 1) { r.SetYMin(r.yMax() - r.height * f); v0 = 1 - f; }
                else { r.height *= f; v1 = f; }
            }
        }
        auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
        // Maps the cropped range into the sprite's own part. For pixels 64 to 128 of a texture 256
        // wide, su runs from 0.25 to 0.5, so u = 0.75 becomes 0.4375.
        Quad(tex, &item, r.xMin(), r.yMin(), r.xMax(), r.yMax(), lerp(su0, su1, u0), lerp(sv0, sv1, v0),
             lerp(su0, su1, u1), lerp(sv0, sv1, v1), c);
    }

    void DrawRaw(render::Device& device, const Item& item, RawImage& raw) {
        Color c = raw.color * item.tint;
        c.a *= item.alpha;
        GLuint tex = device.WhiteTexture();
        if (raw.texture) {
            if (GLuint t = device.TextureFor(raw.texture)) tex = t;
        }
        const Rect& uv = raw.uvRect;
        // The rectangle is passed on unchanged, so values outside 0 to 1 are left to the texture's
        // wrap mode.
        Quad(tex, &item, item.rect.xMin(), item.rect.yMin(), item.rect.xMax(), item.rect.yMax(), uv.xMin(), uv.yMin(),
             uv.xMax(), uv.yMax(), c);
    }

    void DrawGlyphs(render::Device& device, const Item& item, const TextLayout& layout, const Color& c) {
        for (const auto& p : layout.glyphs) {
            const Glyph& g = *p.glyph;
            const float x0 = std::round(p.x) + static_cast<float>(g.bearingX);
            const float y1 = p.baseline + static_cast<float>(g.bearingY), y0 = y1 - static_cast<float>(g.height);
            const float x1 = x0 + static_cast<float>(g.width);
            // Drawn as an outline from four strips, each one pixel thick, without using an atlas
            // page.
            if (g.box) {
                Solid(device, &item, Rect(x0, y0, x1 - x0, 1), c);
                Solid(device, &item, Rect(x0, y1 - 1, x1 - x0, 1), c);
                Solid(device, &item, Rect(x0, y0, 1, y1 - y0), c);
                Solid(device, &item, Rect(x1 - 1, y0, 1, y1 - y0), c);
                ++stats.glyphs;
                continue;
            }
            // Nothing to draw, but the layout has already advanced the pen, so the gap remains.
            if (g.page < 0) continue;
            GLuint tex = layout.atlas->Texture(g.page);
            if (!tex) continue;
            // The v coordinates are swapped because the glyph's v0 belongs to its top edge.
            Quad(tex, &item, x0, y0, x1, y1, g.u0, g.v1, g.u1, g.v0, c);
            ++stats.glyphs;
        }
    }

    // For a focused field, order gives the layering: selection behind the glyphs, then the
    // composition's underline, then the caret on top. Other text is just its glyphs.
    void DrawText(render::Device& device, const Item& item, Text& text) {
        Color c = text.color * item.tint;
        c.a *= item.alpha;
        InputField* field = item.field;
        const std::string shown = field ? ShownText(*field) : text.text;
        TextLayout layout = LayoutText(shown, text, item.rect);
        if (field && field->isFocused()) {
            const int caret = field->caretPosition(), anchor = field->selectionAnchorPosition();
            const float h = layout.atlas->ascender() - layout.atlas->descender();
            // No selection is shown during composition, when the inserted text shifts the offsets
            // after the caret.
            if (caret != anchor && field->composition().empty()) {
                float xa, xb, ba, bb;
                layout.CaretAt(std::min(caret, anchor), xa, ba);
                layout.CaretAt(std::max(caret, anchor), xb, bb);
                Color sc = field->selectionColor;
                sc.a *= item.alpha;
                if (ba == bb) Solid(device, &item, Rect(xa, ba + layout.atlas->descender(), xb - xa, h), sc);
            }
            DrawGlyphs(device, item, layout, c);
            // Composed text sits at the caret in the shown string, so it ends its own byte count
            // later. With caret 1 and 3 bytes composed, the underline runs from offset 1 to 4 and
            // the caret stands at 4.
            const int compEnd = caret + static_cast<int>(field->composition().size());
            if (!field->composition().empty()) {
                float xa, xb, ba, bb;
                layout.CaretAt(caret, xa, ba);
                layout.CaretAt(compEnd, xb, bb);
                if (ba == bb) Solid(device, &item, Rect(xa, ba - 2, xb - xa, 1), c);
            }
            // The caret blinks twice a second.
            if (std::fmod(Time::unscaledTime(), 1.0f) < 0.5f) {
                float x, base;
                layout.CaretAt(field->composition().empty() ? caret : compEnd, x, base);
                if (layout.lines.empty()) {
                    const int column = static_cast<int>(text.alignment) % 3;
                    x = column == 0 ? item.rect.xMin() : column == 1 ? item.rect.center().x : item.rect.xMax();
                }
                if (layout.lines.empty()) base = item.rect.center().y - (layout.atlas->ascender() + layout.atlas->descender()) / 2;
                Color cc = field->caretColor;
                cc.a *= item.alpha;
                Solid(device, &item, Rect(std::round(x), base + layout.atlas->descender(), 2, h), cc);
            }
            return;
        }
        DrawGlyphs(device, item, layout, c);
    }

    void DrawList(render::Device& device, const DropdownList& list) {
        Dropdown& d = *list.dropdown;
        // The border is a box one pixel larger on each side, painted under the white one.
        Solid(device, nullptr, Rect(list.rect.x - 1, list.rect.y - 1, list.rect.width + 2, list.rect.height + 2),
              Color(0.6f, 0.6f, 0.6f, 1));
        Solid(device, nullptr, list.rect, Color(1, 1, 1, 1));
        Text style;
        style.fontSize = list.fontSize;
        style.alignment = TextAnchor::MiddleLeft;
        style.horizontalOverflow = HorizontalWrapMode::Overflow;
        // Bounded by both lists, as the rows were measured earlier from the options.
        for (std::size_t i = 0; i < list.rows.size() && i < d.options.size(); ++i) {
            const Rect& row = list.rows[i];
            if (static_cast<int>(i) == d.value()) Solid(device, nullptr, row, Color(0.85f, 0.9f, 1.0f, 1));
            Item item;
            item.rect = row;
            // Each row clips its own label, so long text can't run into the rows around it or past
            // the list.
            item.clipped = true;
            item.clip = row;
            Rect inner(row.x + 10, row.y, row.width - 20, row.height);
            TextLayout layout = LayoutText(d.options[i].text, style, inner);
            DrawGlyphs(device, item, layout, Color(0.2f, 0.2f, 0.2f, 1));
        }
    }

    // Builds all vertices on the CPU first, then uploads them once and replays the batches in
    // order.
    void Draw() {
        auto* device = render::Device::Get("UI.Draw");
        if (!device || !Ready(*device)) return;
        const int w = std::max(1, Screen::width), h = std::max(1, Screen::height);
        GLuint fbo = device->ScreenFramebuffer(w, h);
        Collect(pass);
        stats.canvases = pass.canvases;
        stats.graphics = stats.glyphs = stats.drawCalls = 0;
        // Clearing keeps the capacity, so a steady interface stops allocating after the first
        // frames.
        vertices.clear();
        batches.clear();
        for (const Item& item : pass.items) {
            if (!item.draw) continue;
            if (item.clipped && (item.clip.width <= 0 || item.clip.height <= 0)) continue;
            ++stats.graphics;
            if (auto* image = dynamic_cast<Image*>(item.graphic)) DrawImage(*device, item, *image);
            else if (auto* raw = dynamic_cast<RawImage*>(item.graphic)) DrawRaw(*device, item, *raw);
            else if (auto* text = dynamic_cast<Text*>(item.graphic)) DrawText(*device, item, *text);
        }
        // Open lists come after every canvas, so they cover all other graphics.
        for (const auto& list : pass.dropdowns) DrawList(*device, list);
        if (vertices.empty()) return;

        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 +
        // 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        glUniform2f(screenLoc, static_cast<float>(w), static_cast<float>(h));
        glUniform1i(texLoc, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STREAM_DRAW);
        for (const Batch& b : batches) {
            if (b.clipped) {
                glEnable(GL_SCISSOR_TEST);
                // Scissor boxes take whole pixels, so the clip is widened outwards: 10.3 to 20.6
                // becomes 10 to 21, and partly covered edge pixels are kept.
                const int x0 = static_cast<int>(std::floor(b.clip.xMin())), y0 = static_cast<int>(std::floor(b.clip.yMin()));
                const int x1 = static_cast<int>(std::ceil(b.clip.xMax())), y1 = static_cast<int>(std::ceil(b.clip.yMax()));
                glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++stats.drawCalls;
        }
        // Scissoring would also limit later clears and draws, so it is switched off with the other
        // state set here.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

Renderer& TheRenderer() {
    static Renderer r;
    return r;
}

}  // namespace
}  // namespace ui

void UI::Draw() { ui::TheRenderer().Draw(); }

// The first hit is the topmost, by the order RaycastAll returns.
Graphic* UI::Raycast(const Vector2& position) {
    const std::vector<Graphic*> hits = RaycastAll(position);
    return hits.empty() ? nullptr : hits.front();
}

// Collects into a pass of its own, so the renderer's items stay untouched. Reading backwards puts
// what is painted last first. Open dropdown lists are kept apart from the items and aren't tested
// here.
std::vector<Graphic*> UI::RaycastAll(const Vector2& position) {
    ui::Pass pass;
    ui::Collect(pass);
    std::vector<Graphic*> hits;
    for (auto it = pass.items.rbegin(); it != pass.items.rend(); ++it) {
        if (!it->raycast) continue;
        if (it->clipped && !it->clip.Contains(position)) continue;
        if (it->rect.Contains(position)) hits.push_back(it->graphic);
    }
    return hits;
}

// Combines the renderer's drawing counts, which Draw resets when it runs, with the font system's
// counters.
UI::Stats UI::stats() {
    Stats s = ui::TheRenderer().stats;
    const auto& c = ui::Fonts::Get().counters;
    s.atlasesMade = c.atlasesMade;
    s.glyphsRendered = c.glyphsRendered;
    s.pagesUploaded = c.pagesUploaded;
    s.fontFound = ui::Fonts::Get().available();
    return s;
}

}  // namespace engine

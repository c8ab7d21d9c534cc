#pragma once
// Drawing and hit-testing the canvases. Each frame of a window draws every active Canvas over
// the cameras' picture; tests and benchmarks may call Draw themselves (headless, into the
// off-screen screen buffer).
#include <vector>

#include "engine/Rect.h"
#include "engine/Vector2.h"

namespace engine {

class Graphic;
class RectTransform;

struct UI {
    // `rect` on the screen in pixels from the bottom left, laid out from the anchors and offsets
    // up to the screen (a root canvas's own rectangle is the whole screen).
    static Rect ScreenRect(const RectTransform& rect);

    // Draws every active canvas (by sorting order, then creation order), each in hierarchy
    // order, over what the screen buffer holds; open dropdown lists last. Places scroll
    // contents and slider parts from their widgets' state first.
    static void Draw();

    // The topmost graphic at `position` (screen pixels) that takes pointer events: an active,
    // enabled raycast target of an active canvas, inside its clipping, with no CanvasGroup above
    // it that lets pointer events through. Null when there is none.
    static Graphic* Raycast(const Vector2& position);
    // Every such graphic at `position`, topmost first.
    static std::vector<Graphic*> RaycastAll(const Vector2& position);

    struct Stats {
        int canvases = 0;
        int graphics = 0;   // drawn by the last Draw
        int glyphs = 0;     // drawn by the last Draw
        int drawCalls = 0;  // of the last Draw
        // Running totals: glyph atlases made (one per font size), glyphs rendered into them,
        // atlas pages uploaded to the GPU.
        int atlasesMade = 0;
        int glyphsRendered = 0;
        int pagesUploaded = 0;
        bool fontFound = false;
    };
    static Stats stats();
};

}  // namespace engine

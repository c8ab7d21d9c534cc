// The window on a display (CI: a virtual one under xvfb-run): what the first frame shows and how
// pushed SDL events reach the widgets. Skips when no display can be had.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestApp.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Dropdown.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "engine/Texture2D.h"
#include "engine/UI.h"
#include "engine/Window.h"

using namespace engine;

namespace {

// Checks the UI through a real 320 by 240 window. A test builds widgets under a canvas, steps a
// frame so that they are laid out and drawn, queues SDL events, steps again, and then reads widget
// state or the pixels of the last frame. Pushed events only wait in SDL's queue, so nothing reacts
// before the next `app.Step`. Test coordinates count from the bottom left; the push helpers turn
// them into SDL's, which count from the top.
constexpr int kW = 320, kH = 240;

// A rectangle of the screen, in pixels from the bottom left, under `parent`.
RectTransform* Place(GameObject* go, float x, float y, float w, float h) {
    auto* rt = go->AddComponent<RectTransform>();
    // With both anchors and the pivot in the lower left corner, `anchoredPosition` is the offset
    // from the parent's corner and `sizeDelta` is the whole size. Place(10, 10, 60, 40) thus
    // covers x 10 to 69 and y 10 to 49.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    return rt;
}

// No size is set here. The tests place children in window pixels, so they rely on the canvas
// covering the window one to one.
GameObject* MakeCanvas() {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    return canvas;
}

Text* MakeText(GameObject* parent, const std::string& text, Rect r, int size = 24) {
    GameObject* go = GameObject::Create("Text", parent->transform());
    Place(go, r.x, r.y, r.width, r.height);
    auto* t = go->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = Color(1, 1, 1, 1);
    // A label must not take the pointer from the widget it lies on: the input field test clicks at
    // a point its label covers.
    t->raycastTarget = false;
    return t;
}

class WindowTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, but gtest still calls TearDown, so Close
    // also follows a failed Open.
    void SetUp() override {
        if (!Window::Open({kW, kH, "window test", true}))
            GTEST_SKIP() << "no display for a window: " << Window::unavailableReason();
        // The tests use fixed coordinates and index pixels by kW, so a window of another size
        // would make each later check meaningless.
        ASSERT_EQ(Screen::width, kW);
        ASSERT_EQ(Screen::height, kH);
        // Opening a window brings events of its own, such as focus or pointer motion. Pumping
        // first moves them from the system into SDL's queue, where the flush can drop them; after
        // that the queue holds what the test pushes.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { Window::Close(); }

    // The screen as the last frame left it (rows from the bottom).
    std::vector<Color32> Pixels() {
        // Copies the window into a texture without mipmaps. Pixel (x, y) is then at index y * kW +
        // x.
        Texture2D shot(kW, kH, TextureFormat::RGBA32, false);
        shot.ReadPixels(Rect(0, 0, kW, kH), 0, 0);
        return shot.GetPixels32();
    }
    // A pixel counts as drawn when one colour channel is above 40 of 255; alpha is ignored. The
    // dark grey of the widgets below, 0.2 or 51, counts, the black background does not.
    static bool Ink(const Color32& c) { return c.r > 40 || c.g > 40 || c.b > 40; }

    // Queues a left press or release. The row is flipped: y 120 becomes 240 - 1 - 120 = 119, and
    // the -1 keeps y 0 on the last row, 239, instead of one past it.
    void PushButton(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(x);
        e.button.y = kH - 1 - static_cast<int>(y);
        SDL_PushEvent(&e);
    }
    // The button mask of the motion stays zero, so a drag has to be recognised from the press
    // queued before it, not from the motion event.
    void PushMove(float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<int>(x);
        e.motion.y = kH - 1 - static_cast<int>(y);
        SDL_PushEvent(&e);
    }
    // Press and release reach the widgets within one frame, so the event code must handle both in
    // order and not just look at the button's state at the end of the frame.
    void Click(float x, float y) {
        PushButton(SDL_MOUSEBUTTONDOWN, x, y);
        PushButton(SDL_MOUSEBUTTONUP, x, y);
        app.Step(1.0 / 60);
    }
    void PushText(Uint32 type, const char* text) {
        SDL_Event e{};
        e.type = type;
        // The copy stops one byte short of the buffer and the event was zeroed, so the text always
        // ends in a null. The limit is in bytes, and a Chinese character takes three of them.
        std::strncpy(type == SDL_TEXTINPUT ? e.text.text : e.edit.text, text, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        SDL_PushEvent(&e);
    }
    void PushKey(SDL_Keycode key) {
        // Only the key code is filled in; scan code and modifiers stay zero.
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = key;
            SDL_PushEvent(&e);
        }
    }

    // Constructed before SetUp opens the window and destroyed after TearDown has closed it.
    TestApp app;
};

TEST_F(WindowTest, FirstFrameShowsTheImageAndBothTextsAtTheirRects) {
    GameObject* canvas = MakeCanvas();
    auto* image = GameObject::Create("Image", canvas->transform());
    Place(image, 10, 10, 60, 40);
    image->AddComponent<Image>()->color = Color(1, 0, 0, 1);
    const Rect chinese(100, 150, 200, 50), ascii(100, 60, 200, 50);
    MakeText(canvas, "你好，世界", chinese);
    MakeText(canvas, "Hello", ascii);
    app.Step(1.0 / 60);
    ASSERT_EQ(Window::framesShown(), 1);
    const auto px = Pixels();
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * kW + x)]; };
    EXPECT_EQ(at(10, 10), Color32(255, 0, 0, 255));
    // The image's last pixel: 10 + 60 - 1 = 69 and 10 + 40 - 1 = 49. The next one on the diagonal,
    // (70, 50), must be untouched.
    EXPECT_EQ(at(69, 49), Color32(255, 0, 0, 255));
    EXPECT_FALSE(Ink(at(70, 50)));
    int inChinese = 0, inAscii = 0, outside = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (!Ink(at(x, y))) continue;
            // Tests the centre of the pixel, so that one on the edge of a rectangle falls clearly
            // on one side.
            const Vector2 p(x + 0.5f, y + 0.5f);
            if (chinese.Contains(p)) ++inChinese;
            else if (ascii.Contains(p)) ++inAscii;
            else if (!Rect(10, 10, 60, 40).Contains(p)) ++outside;
        }
    }
    // The two minimums only prove that glyphs were drawn, without tying the test to exact font
    // shapes. The zero for `outside` is strict: no glyph may spill over its rectangle.
    EXPECT_GT(inChinese, 150);
    EXPECT_GT(inAscii, 60);
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(UI::stats().fontFound) << "install fonts-wqy-microhei";
}

// `clicks` is never reset, so each expectation is the running total. A step that must not click
// repeats the old total.
TEST_F(WindowTest, ClickFiresOnlyOnTheButtonAndNotThroughHiddenOrBlockingGroups) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = GameObject::Create("Panel", canvas->transform());
    Place(panel, 0, 0, kW, kH);
    auto* group = panel->AddComponent<CanvasGroup>();
    GameObject* go = GameObject::Create("Button", panel->transform());
    Place(go, 100, 100, 120, 40);
    go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    app.Step(1.0 / 60);

    Click(160, 120);
    EXPECT_EQ(clicks, 1);
    // The first point is on the panel but off the button; the second is 10 px beyond the button's
    // right edge at 100 + 120 = 220.
    Click(20, 20);
    Click(230, 120);
    EXPECT_EQ(clicks, 1);
    // A press that leaves the button before the release is no click.
    PushButton(SDL_MOUSEBUTTONDOWN, 160, 120);
    PushButton(SDL_MOUSEBUTTONUP, 300, 220);
    app.Step(1.0 / 60);
    EXPECT_EQ(clicks, 1);

    // Hidden: the group lets presses through to what lies behind (nothing here).
    group->alpha = 0;
    // Alpha and raycast blocking change together, so this step does not tell which of them stops
    // the press.
    group->blocksRaycasts = false;
    Click(160, 120);
    EXPECT_EQ(clicks, 0 + 1);
    group->alpha = 1;
    group->blocksRaycasts = true;
    // A non-interactable group keeps the button from acting.
    group->interactable = false;
    Click(160, 120);
    EXPECT_EQ(clicks, 1);
    group->interactable = true;
    // A blocking panel over it takes the press.
    GameObject* cover = GameObject::Create("Cover", canvas->transform());
    // Created after the panel under the same canvas, the cover lies in front of it. Being half
    // transparent does not let presses through.
    Place(cover, 0, 0, kW, kH);
    cover->AddComponent<Image>()->color = Color(0, 0, 0, 0.5f);
    Click(160, 120);
    EXPECT_EQ(clicks, 1);
    cover->SetActive(false);
    // With the cover gone the same point clicks again, which shows that the earlier misses came
    // from the cover and not from a broken button.
    Click(160, 120);
    EXPECT_EQ(clicks, 2);
}

TEST_F(WindowTest, TypedAndComposedTextReachesTheFocusedFieldAndReturnEndsTheEdit) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = GameObject::Create("Input", canvas->transform());
    Place(go, 20, 100, 280, 40);
    go->AddComponent<Image>();
    auto* field = go->AddComponent<InputField>();
    Text* text = MakeText(go, "", Rect(0, 0, 280, 40), 20);
    text->color = Color(0, 0, 0, 1);
    field->textComponent = text;
    // The limit counts characters, not bytes. Seven digits and two Chinese characters make 9,
    // backspace leaves 8, so of the next nine digits only "800" fits.
    field->characterLimit = 11;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
    app.Step(1.0 / 60);

    PushText(SDL_TEXTINPUT, "138");  // no focus yet: dropped
    app.Step(1.0 / 60);
    EXPECT_EQ(field->text(), "");
    Click(100, 120);
    // The steps below need the focus, so the test ends here if the click did not give it.
    ASSERT_EQ(EventSystem::focused(), field);
    PushText(SDL_TEXTINPUT, "1380013");
    // Text still being composed is kept apart: it shows in `composition()` and joins `text()` only
    // when a text input event commits it.
    PushText(SDL_TEXTEDITING, "ni");
    app.Step(1.0 / 60);
    EXPECT_EQ(field->text(), "1380013");
    EXPECT_EQ(field->composition(), "ni");
    // These three events are handled in one frame and must keep their order: the backspace removes
    // the second character just typed, and the commit also clears the composition.
    PushText(SDL_TEXTINPUT, "你好");
    PushKey(SDLK_BACKSPACE);
    PushText(SDL_TEXTINPUT, "800138000");  // cut at the limit of 11 characters
    app.Step(1.0 / 60);
    EXPECT_EQ(field->text(), "1380013你800");
    EXPECT_EQ(field->composition(), "");
    EXPECT_TRUE(ended.empty());
    PushKey(SDLK_RETURN);
    app.Step(1.0 / 60);
    // Comparing the whole list proves a single call, with the full text and no line break added by
    // Return.
    EXPECT_EQ(ended, std::vector<std::string>{"1380013你800"});
    EXPECT_EQ(EventSystem::focused(), nullptr);
}

TEST_F(WindowTest, DragScrollsTheListAndItIsClippedToItsViewport) {
    GameObject* canvas = MakeCanvas();
    GameObject* view = GameObject::Create("Scroll", canvas->transform());
    Place(view, 60, 60, 200, 120);
    view->AddComponent<Image>()->color = Color(0, 0, 0, 1);
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    GameObject* content = GameObject::Create("Content", view->transform());
    auto* crt = content->AddComponent<RectTransform>();
    // The content hangs from the viewport's top edge and takes its width, since a `sizeDelta.x` of
    // 0 adds nothing to the stretched anchors. It is 400 high in a view of 120, so 280 px are
    // hidden.
    crt->anchorMin = {0, 1};
    crt->anchorMax = {1, 1};
    crt->pivot = {0.5f, 1};
    crt->sizeDelta = {0, 400};
    scroll->content = crt;
    scroll->viewport = view->GetComponent<RectTransform>();
    // Ten rows of 40 px, green and blue in turn, each a button.
    std::vector<int> clicks(10, 0);
    for (int i = 0; i < 10; ++i) {
        GameObject* row = GameObject::Create("Row" + std::to_string(i), content->transform());
        auto* rt = row->AddComponent<RectTransform>();
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        rt->anchoredPosition = {0, -40.0f * i};
        rt->sizeDelta = {0, 40};
        row->AddComponent<Image>()->color = i % 2 ? Color(0, 0, 1, 1) : Color(0, 1, 0, 1);
        // `i` is captured by value because the handler runs long after the loop variable is gone.
        row->AddComponent<Button>()->onClick.AddListener([&clicks, i] { ++clicks[static_cast<std::size_t>(i)]; });
    }
    app.Step(1.0 / 60);
    // Position 1 is the top of the content and 0 the bottom.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    auto colourAt = [&](int x, int y) { return Pixels()[static_cast<std::size_t>(y * kW + x)]; };
    EXPECT_EQ(colourAt(160, 175), Color32(0, 255, 0, 255));  // row 0 at the top
    // Nothing of the content shows outside the viewport.
    for (int y : {10, 59, 181, 230}) EXPECT_FALSE(Ink(colourAt(160, y))) << y;

    // Drag up by 140 px: the content follows (hidden height 280, so the position drops by 0.5).
    PushButton(SDL_MOUSEBUTTONDOWN, 160, 70);
    // Seven moves of 20 px end at y 210, above the viewport's top at 180, so the drag must go on
    // outside it.
    for (int step = 1; step <= 7; ++step) PushMove(160, 70.0f + 20.0f * step);
    PushButton(SDL_MOUSEBUTTONUP, 160, 210);
    app.Step(1.0 / 60);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 0.01f);
    // The press at y 70 lay 110 px below the viewport's top, on the button of row 2, which must
    // give the press up to the drag.
    for (int c : clicks) EXPECT_EQ(c, 0);  // a drag is no click
    // One more frame, so the pixel checks do not depend on the scrolled position being drawn in
    // the frame that handled the drag.
    app.Step(1.0 / 60);
    // Row 3 (blue) is now the top row.
    EXPECT_EQ(colourAt(160, 175), Color32(0, 0, 255, 255));
    // Rows 59 and 181 lie just outside the viewport, which spans 60 to 180; an unclipped list
    // would show there.
    for (int y : {10, 59, 181, 230}) EXPECT_FALSE(Ink(colourAt(160, y))) << y;
    // This point is 10 px below the viewport's top and 140 px are scrolled away, so it is 150 px
    // into the content: row 3 covers 120 to 160.
    Click(160, 170);
    EXPECT_EQ(clicks[3], 1);
}

TEST_F(WindowTest, SliderToggleAndDropdownFollowThePointerAndShowTheirState) {
    GameObject* canvas = MakeCanvas();
    GameObject* sgo = GameObject::Create("Slider", canvas->transform());
    Place(sgo, 20, 20, 200, 20);
    sgo->AddComponent<Image>()->color = Color(0.2f, 0.2f, 0.2f, 1);
    auto* slider = sgo->AddComponent<Slider>();
    GameObject* fill = GameObject::Create("Fill", sgo->transform());
    auto* frt = fill->AddComponent<RectTransform>();
    // Both anchors sit on the left edge and the size is zero, so green seen later comes from the
    // slider moving the fill.
    frt->anchorMin = {0, 0};
    frt->anchorMax = {0, 1};
    frt->sizeDelta = {0, 0};
    fill->AddComponent<Image>()->color = Color(0, 1, 0, 1);
    slider->fillRect = frt;

    GameObject* tgo = GameObject::Create("Toggle", canvas->transform());
    Place(tgo, 260, 20, 40, 40);
    tgo->AddComponent<Image>()->color = Color(0.2f, 0.2f, 0.2f, 1);
    auto* toggle = tgo->AddComponent<Toggle>();
    GameObject* check = GameObject::Create("Check", tgo->transform());
    Place(check, 10, 10, 20, 20);
    auto* mark = check->AddComponent<Image>();
    mark->color = Color(1, 0, 0, 1);
    toggle->graphic = mark;

    GameObject* dgo = GameObject::Create("Dropdown", canvas->transform());
    Place(dgo, 20, 180, 200, 40);
    dgo->AddComponent<Image>();
    auto* dropdown = dgo->AddComponent<Dropdown>();
    dropdown->AddOptions({"流畅", "均衡", "高清"});
    std::vector<int> picked;
    dropdown->onValueChanged.AddListener([&](int v) { picked.push_back(v); });
    app.Step(1.0 / 60);
    auto colourAt = [&](int x, int y) { return Pixels()[static_cast<std::size_t>(y * kW + x)]; };
    EXPECT_EQ(colourAt(280, 40), Color32(51, 51, 51, 255));  // off: no check mark

    // The slider follows a press and a drag; its fill reaches the value.
    PushButton(SDL_MOUSEBUTTONDOWN, 70, 30);
    PushMove(170, 30);
    PushButton(SDL_MOUSEBUTTONUP, 170, 30);
    app.Step(1.0 / 60);
    // (170 - 20) / 200 = 0.75. The press alone would have left 0.25, so this also proves that the
    // drag was followed. The fill then ends at x 170, between the two pixels checked next.
    EXPECT_NEAR(slider->value(), 0.75f, 0.01f);
    EXPECT_EQ(colourAt(160, 30), Color32(0, 255, 0, 255));
    EXPECT_EQ(colourAt(175, 30), Color32(51, 51, 51, 255));

    Click(280, 40);
    EXPECT_TRUE(toggle->isOn());
    app.Step(1.0 / 60);
    EXPECT_EQ(colourAt(280, 40), Color32(255, 0, 0, 255));

    // The list opens below the dropdown; a tap on a row picks it and closes the list.
    Click(120, 200);
    ASSERT_TRUE(dropdown->IsExpanded());
    // The rows are 40 px high and start at the dropdown's lower edge, y 180. The third spans 60 to
    // 100, and the click lands in its middle, at 80.
    Click(120, 180 - 40 * 2 - 20);  // the third row
    EXPECT_FALSE(dropdown->IsExpanded());
    // The value is the row's index from 0, reported once.
    EXPECT_EQ(picked, std::vector<int>{2});
    Click(120, 200);
    Click(300, 230);  // elsewhere: closes without a pick
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(picked, std::vector<int>{2});
}

}  // namespace

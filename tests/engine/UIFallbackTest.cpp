// What a person gets when a part of the platform is missing: no display, no font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Player.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/Texture2D.h"
#include "engine/UI.h"
#include "engine/Window.h"

using namespace engine;

namespace {

// Sets an environment variable for the scope (unset when `value` is null).
class EnvOverride {
public:
    // The old value is copied into a string, since the pointer from getenv may not survive the
    // change that follows. An empty old_ means the variable was not set, which differs from being
    // set to an empty text, and the destructor unsets it again in that case.
    EnvOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvOverride() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

TEST(UIFallback, NoDisplayGivesHeadlessWithOneLine) {
    EnvOverride display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
    LogCapture log;
    EXPECT_FALSE(Window::Open({320, 240, "none", true}));
    EXPECT_FALSE(Window::isOpen());
    // Compares the whole list, so a second message of whatever kind fails the test too.
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Window: no display; running headless"});
    Window::PumpEvents();  // nothing to do, nothing breaks
    Window::Present();
}

TEST(UIFallback, MissingFontLogsOneLineAndDrawsBoxes) {
    if (!Graphics::IsAvailable()) GTEST_SKIP() << "no OpenGL through EGL here: " << Graphics::unavailableReason();
    EnvOverride font("PARLORA_FONT", "/nonexistent/font.ttc");
    LogCapture log;
    if (UI::stats().fontFound) GTEST_SKIP() << "the font was found earlier in this process (run the test alone)";
    Player player;
    Screen::width = 200;
    Screen::height = 100;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* label = GameObject::Create("Text", canvas->transform());
    auto* rt = label->AddComponent<RectTransform>();
    // With anchors and pivot at the parent's lower left corner, position and size give the label's
    // rectangle directly: x from 10 to 190, y from 10 to 70.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {10, 10};
    rt->sizeDelta = {180, 60};
    auto* text = label->AddComponent<Text>();
    text->text = "你好 ok";
    text->fontSize = 30;
    Texture2D shot(200, 100, TextureFormat::RGBA32, false);
    shot.ReadPixels(Rect(0, 0, 1, 1), 0, 0);  // makes the screen buffer, cleared
    // Drawn twice to show that the missing font is reported once and not per frame. The glyph
    // count is for one draw: two Chinese characters plus "o" and "k" make 4, not 8.
    UI::Draw();
    UI::Draw();
    EXPECT_EQ(log.CountContaining("Font: no CJK font found"), 1);
    EXPECT_FALSE(UI::stats().fontFound);
    EXPECT_EQ(UI::stats().glyphs, 4);  // the space draws nothing
    shot.ReadPixels(Rect(0, 0, 200, 100), 0, 0);
    int ink = 0, outside = 0;
    // Sorts each bright pixel by whether its centre, hence the added 0.5, lies in the label's
    // rectangle. Boxes that spill over the edge would count as outside.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (shot.GetPixel(x, y).r > 0.5f) (Rect(10, 10, 180, 60).Contains(Vector2(x + 0.5f, y + 0.5f)) ? ink : outside)++;
    EXPECT_GT(ink, 100);  // outlines of four boxes
    EXPECT_EQ(outside, 0);
}

}  // namespace

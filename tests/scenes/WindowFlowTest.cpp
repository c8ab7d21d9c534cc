// The program's road on a window, against the local back-end, driven by pushed SDL events: the
// login panel is drawn, the phone number and the SMS code are typed, the main scene comes up and
// a chat turn is answered; at 720x1280 and at 1280x720. With PARLORA_SCREENS_DIR set, each step's
// frame is written there as PNG (scripts/screens.sh).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "LocalBackend.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "engine/File.h"
#include "engine/GameObject.h"
#include "engine/ImageConversion.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/Texture2D.h"
#include "engine/UI.h"
#include "engine/Window.h"
#include "scenes/Scenes.h"

using namespace engine;

namespace {

// The window size in pixels that one run of the test is given.
struct Size {
    int w, h;
};

// Each test runs once for each Size in the suite at the end of the file. The fixture's own
// back-end and app are built before SetUp opens the window.
class WindowFlow : public ::testing::TestWithParam<Size> {
protected:
    // When no window can be opened the test is skipped rather than failed. GoogleTest then leaves
    // out the test body but still calls TearDown, so Window::Close also runs after a failed Open.
    void SetUp() override {
        const Size s = GetParam();
        if (!Window::Open({s.w, s.h, "parlora", true}))
            GTEST_SKIP() << "no display for a window: " << Window::unavailableReason();
        // Flushing removes only what is already in SDL's queue, so pending system events are
        // pumped in first. Otherwise an event from opening the window could arrive between the
        // pushed taps and text.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Statics outlive a single test, and both sizes may run in one process, so the second run
        // must not begin with what the first one left.
        GlobalNPCScript::ResetStatics();
        Scenes::RegisterScenes();
    }
    void TearDown() override { Window::Close(); }

    // Reads the whole current frame back from the bottom-left origin at the current screen size,
    // so a shot taken after a Step shows the state that step drew.
    Texture2D Shot() {
        Texture2D shot(Screen::width, Screen::height, TextureFormat::RGBA32, false);
        shot.ReadPixels(Rect(0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)), 0, 0);
        return shot;
    }
    // Does nothing unless PARLORA_SCREENS_DIR is set and not empty, so ordinary runs write no
    // files. The size is part of the file name, as in login-720x1280.png, which keeps the two runs
    // from overwriting each other.
    void Save(const std::string& name) {
        const char* dir = std::getenv("PARLORA_SCREENS_DIR");
        if (!dir || !*dir) return;
        std::filesystem::create_directories(dir);
        Texture2D shot = Shot();
        // The window shows the frame opaque.
        auto pixels = shot.GetPixels32();
        // The alpha read back from the frame would otherwise go into the PNG and could make parts
        // of the picture look transparent.
        for (auto& p : pixels) p.a = 255;
        shot.SetPixels32(pixels);
        auto png = ImageConversion::EncodeToPNG(shot);
        File::WriteAllBytes((std::filesystem::path(dir) / (name + "-" + std::to_string(Screen::width) + "x" +
                                                           std::to_string(Screen::height) + ".png")).string(),
                            png);
    }
    // How many pixels of the object's rectangle differ from the background colour at its corner.
    int DrawnPixels(GameObject* go) {
        // The count is of near-white samples, with red, green and blue all above 200. It looks at
        // every second pixel in both directions, one pixel inside the edge, so a result of 10000
        // stands for roughly 40000 bright pixels on the screen. Points off the screen are passed
        // over.
        Rect r = UI::ScreenRect(*go->GetComponent<RectTransform>());
        Texture2D shot = Shot();
        int n = 0;
        for (int y = static_cast<int>(r.yMin()) + 1; y < static_cast<int>(r.yMax()) - 1; y += 2)
            for (int x = static_cast<int>(r.xMin()) + 1; x < static_cast<int>(r.xMax()) - 1; x += 2)
                if (x >= 0 && y >= 0 && x < Screen::width && y < Screen::height) {
                    const Color32 c = shot.GetPixel(x, y);
                    n += (c.r > 200 && c.g > 200 && c.b > 200) ? 1 : 0;
                }
        return n;
    }
    Vector2 Centre(GameObject* go) { return UI::ScreenRect(*go->GetComponent<RectTransform>()).center(); }
    // Pushes a left press and its release at the same point, then steps one frame so that the app
    // handles both before the caller goes on.
    void Tap(const Vector2& p) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(p.x);
            // UI rectangles count y upwards from the bottom, while SDL counts it downwards from
            // the top. On a screen 1280 high, a point at y 100 becomes 1280 - 1 - 100 = 1179.
            e.button.y = Screen::height - 1 - static_cast<int>(p.y);
            SDL_PushEvent(&e);
        }
        app.Step(1.0 / 60);
    }
    // Sends the whole string as a single text event, as an input method would. The field to
    // receive it must have been tapped first.
    void Type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event was zeroed and at most size - 1 bytes are copied, so the text always ends in a
        // null. A longer string is cut at that many bytes, not characters.
        std::strncpy(e.text.text, text, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        SDL_PushEvent(&e);
        app.Step(1.0 / 60);
    }
    GameObject* Find(const std::string& path) { return TestApp::FindObject(path); }

    // The back-end is declared before the app because the app's initialiser asks it for its
    // address, and members are built in the order of declaration.
    LocalBackend backend;
    TestApp app{backend.BaseUrl()};
};

TEST_P(WindowFlow, SignInOnTheLoginPanelThenChatInTheMainScene) {
    app.LoadScene(Scenes::kLoginScene);
    app.Step(1.0 / 60);
    GameObject* panel = Find("Canvas/LoginPanel");
    ASSERT_TRUE(panel);
    // The card is drawn, and every control lies on the screen.
    EXPECT_GT(DrawnPixels(panel), 10000);
    // Checked at both sizes, so a layout that fits the tall window but pushes a control off the
    // wide one fails here and names the control.
    for (const char* name : {"UsernameInput", "CodeInput", "SendCodeButton", "LoginButton", "AgreementToggle"}) {
        Rect r = UI::ScreenRect(*Find(std::string("Canvas/LoginPanel/") + name)->GetComponent<RectTransform>());
        EXPECT_TRUE(r.xMin() >= 0 && r.yMin() >= 0 && r.xMax() <= Screen::width && r.yMax() <= Screen::height) << name;
    }
    Save("login");

    auto* phone = Find("Canvas/LoginPanel/UsernameInput")->GetComponent<InputField>();
    Tap(Centre(phone->gameObject()));
    Type(LocalBackend::kPhone);
    EXPECT_EQ(phone->text(), LocalBackend::kPhone);
    auto* sendText = Find("Canvas/LoginPanel/SendCodeButton/Text")->GetComponent<Text>();
    Tap(Centre(Find("Canvas/LoginPanel/SendCodeButton")));
    // The label turns to 60s when the countdown starts, so the code is typed only after the
    // request for it has been taken up.
    ASSERT_TRUE(app.RunUntil([&] { return sendText->text == "60s"; }));
    Tap(Centre(Find("Canvas/LoginPanel/CodeInput")));
    Type(LocalBackend::kCode);
    // The toggle is tapped before the login button, so the sign-in goes out with the agreement
    // ticked.
    Tap(Centre(Find("Canvas/LoginPanel/AgreementToggle")));
    app.Step(1.0 / 60);
    Save("login-filled");
    Tap(Centre(Find("Canvas/LoginPanel/LoginButton")));
    // The objects are looked up again on every poll because the scene changes during the wait. The
    // null checks come first, so LoadingView is only looked up once the main scene and its chat
    // panel are there.
    ASSERT_TRUE(app.RunUntil([&] {
        auto* scene = SceneManager::GetActiveScene();
        GameObject* chat = Find("Canvas/ChatPanel");
        return scene && scene->path() == Scenes::kSampleScene && chat && chat->activeInHierarchy() &&
               !Find("Canvas/LoadingView")->activeSelf();
    }, 20));
    app.RunFor(0.5);
    Save("main");

    // Once the opening turn has been shown, a typed line goes out with the send button and the
    // reply shows in the bubble.
    auto* sendLabel = Find("Canvas/ChatPanel/Button/Text")->GetComponent<Text>();
    // The send button's label tells when the chat is ready for a new line. If the wait runs out,
    // the label's text is printed to show where it stopped.
    ASSERT_TRUE(app.RunUntil([&] { return sendLabel->text == "发送"; }, 30)) << sendLabel->text;
    auto* input = Find("Canvas/ChatPanel/InputField")->GetComponent<InputField>();
    auto* bubble = Find("Canvas/ChatPanel/TextBack/Image/MsgText")->GetComponent<Text>();
    Tap(Centre(input->gameObject()));
    Type("你好");
    EXPECT_EQ(input->text(), "你好");
    // The request count and the bubble's text are both taken before the tap. Earlier requests to
    // this path, or the opening line still in the bubble, then can't pass for the new turn.
    const int before = backend.server().Count("/api/front/ai/chat/text");
    const std::string opening = bubble->text;
    Tap(Centre(Find("Canvas/ChatPanel/Button")));
    ASSERT_TRUE(app.RunUntil([&] { return backend.server().Count("/api/front/ai/chat/text") > before; }));
    // An emptied bubble also differs from the opening text, so the text must be non-empty as well
    // as changed.
    ASSERT_TRUE(app.RunUntil([&] { return !bubble->text.empty() && bubble->text != opening; }, 20)) << bubble->text;
    app.RunFor(1.0);
    Save("chat");
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowFlow, ::testing::Values(Size{720, 1280}, Size{1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the size is joined with an x, giving 720x1280 and
                             // 1280x720.
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace

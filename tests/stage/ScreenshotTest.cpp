#include "stage/ScreenshotWithLogo.h"

#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/Application.h"
#include "engine/Color32.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Gallery.h"
#include "engine/Graphics.h"
#include "engine/ImageConversion.h"
#include "engine/Path.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/Services.h"
#include "engine/Toast.h"
#include "shell/GlobalValue.h"

namespace {

using engine::Color32;

Color32 Pixel32(const engine::Texture2D& t, int x, int y) { return Color32(t.GetPixel(x, y)); }
using engine::GameObject;
using engine::Texture2D;

Texture2D ReadPng(const std::string& path) {
    Texture2D t(2, 2);
    EXPECT_TRUE(engine::ImageConversion::LoadImage(t, engine::File::ReadAllBytes(path)));
    return t;
}

struct Rig {
    TestApp app;
    engine::Camera* camera = nullptr;
    ScreenshotWithLogo* shots = nullptr;
    GameObject* preview = nullptr;
    engine::Toggle* logo = nullptr;

    Rig(int w, int h) {
        engine::Screen::width = w;
        engine::Screen::height = h;
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<engine::Camera>();
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = engine::Color(0.2f, 0.4f, 0.6f, 1.0f);
        GameObject* ui = GameObject::Create("UICamera");
        auto* uiCam = ui->AddComponent<engine::Camera>();
        uiCam->clearFlags = engine::CameraClearFlags::Depth;  // draws over the scene
        GameObject* panel = GameObject::Create("CapturePanel");
        shots = panel->AddComponent<ScreenshotWithLogo>();
        shots->uiCamera = uiCam;
        shots->shotButton = GameObject::Create("Shot", panel->transform())->AddComponent<engine::Button>();
        shots->saveLocalButton = GameObject::Create("Save", panel->transform())->AddComponent<engine::Button>();
        logo = GameObject::Create("Logo", panel->transform())->AddComponent<engine::Toggle>();
        shots->_logoToggle = logo;
        preview = GameObject::Create("Preview");
        shots->displayImage = GameObject::Create("Image", preview->transform())->AddComponent<engine::Image>();
        preview->SetActive(false);
        shots->_parentPanel = preview;
        app.Step(0.02);
    }
    std::string ShotPath() const { return engine::Path::Combine(app.dataPath(), "ScreenshotWithLogo.png"); }
    bool Shoot() {
        shots->shotButton->Click();
        return app.RunUntil([&] { return preview->activeSelf(); }, 2.0);
    }
};

#define SKIP_WITHOUT_GL()                                                                  \
    if (!engine::Graphics::IsAvailable())                                                  \
    GTEST_SKIP() << "no OpenGL through EGL here: " << engine::Graphics::unavailableReason()

}  // namespace

TEST(Screenshot, ARealRenderIsSavedAsPngWithTheLogoExactlyAtTheBottomRight) {
    SKIP_WITHOUT_GL();
    auto logo = engine::Resources::Load<Texture2D>("Images/capture_logo_1");
    ASSERT_TRUE(logo) << "resources/Images/capture_logo_1.png (scripts/make_stage_pictures.py)";
    const Color32 sky(51, 102, 153, 255);
    for (bool stamped : {false, true}) {
        Rig rig(320, 180);
        rig.logo->SetIsOn(stamped);
        ASSERT_TRUE(rig.Shoot());
        Texture2D saved = ReadPng(rig.ShotPath());
        ASSERT_EQ(saved.width(), 320);
        ASSERT_EQ(saved.height(), 180);
        const auto pixels = saved.GetPixels32();
        int logoPixels = 0;
        for (int y = 0; y < 180; ++y) {
            for (int x = 0; x < 320; ++x) {
                const Color32 got = pixels[y * 320 + x];
                const int lx = x - (320 - logo->width());
                Color32 want = sky;
                if (stamped && lx >= 0 && y < logo->height()) {
                    Color32 l = Pixel32(*logo, lx, y);
                    if (l.a > 0) {
                        want = Color32(l.r, l.g, l.b, 255);
                        ++logoPixels;
                    }
                }
                ASSERT_EQ(got, want) << x << "," << y;
            }
        }
        EXPECT_EQ(logoPixels > 0, stamped);
        EXPECT_EQ(rig.shots->displayImage->sprite->texture()->width(), 320);
    }
}

TEST(Screenshot, ALogoWiderThanTheShotKeepsItsRightPart) {
    auto logo = engine::Resources::Load<Texture2D>("Images/capture_logo_1");
    ASSERT_TRUE(logo);
    Texture2D shot(100, 30, engine::TextureFormat::RGB24, false);
    shot.SetPixels32(std::vector<Color32>(100 * 30, Color32(0, 0, 0, 255)));
    ScreenshotWithLogo::AddLogoToScreenshot(shot, *logo);
    const int offset = logo->width() - 100;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) {
            Color32 l = Pixel32(*logo, x + offset, y);
            Color32 want = l.a > 0 ? Color32(l.r, l.g, l.b, 255) : Color32(0, 0, 0, 255);
            ASSERT_EQ(Pixel32(shot, x, y), want) << x << "," << y;
        }
}

TEST(Screenshot, ThePreviewFitsAnEightHundredByFourHundredFiftyBox) {
    struct Case { int w, h; float pw, ph; };
    for (const Case& c : {Case{1920, 1080, 800, 450}, Case{1080, 1920, 253.125f, 450}, Case{800, 800, 450, 450},
                          Case{3000, 1000, 800, 266.6667f}}) {
        engine::Vector2 size = ScreenshotWithLogo::PreviewSize(c.w, c.h);
        EXPECT_NEAR(size.x, c.pw, 1e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR(size.y, c.ph, 1e-3f) << c.w << "x" << c.h;
    }
}

TEST(Screenshot, SavingGoesToTheAlbumAndFailuresToast) {
    Rig rig(64, 36);
    auto gallery = std::make_shared<engine::IGallery::Folder>();
    engine::Services::Set<engine::IGallery>(gallery);
    rig.shots->saveLocalButton->Click();  // no shot yet
    EXPECT_EQ(engine::Toast::Shown().back(), "保存相册失败");
    EXPECT_TRUE(gallery->requests.empty());
    if (!engine::Graphics::IsAvailable()) GTEST_SKIP() << engine::Graphics::unavailableReason();
    ASSERT_TRUE(rig.Shoot());
    rig.shots->saveLocalButton->Click();
    ASSERT_EQ(gallery->requests.size(), 1u);
    EXPECT_EQ(gallery->requests[0].album, "Orvane");
    const std::string& name = gallery->requests[0].fileName;
    EXPECT_EQ(name.rfind("Orvane_Capture_", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), ".png");
    const std::string saved = engine::Path::Combine({rig.app.dataPath(), "Gallery", "Orvane", name});
    EXPECT_EQ(engine::Toast::Shown().back(), "保存相册成功\n路径：" + saved);
    EXPECT_EQ(engine::File::ReadAllBytes(saved), engine::File::ReadAllBytes(rig.ShotPath()));
    gallery->fail = true;
    rig.shots->saveLocalButton->Click();
    EXPECT_EQ(engine::Toast::Shown().back(), "保存相册失败");
    EXPECT_TRUE(engine::File::Exists(rig.ShotPath()));  // the shot stays
}

TEST(Screenshot, AFailedShotRemovesTheOldOneToastsAndDoesNotWait) {
    Rig rig(64, 36);
    engine::File::WriteAllText(rig.ShotPath(), "old shot");
    engine::Screen::width = 0;  // nothing can be rendered
    rig.shots->shotButton->Click();
    rig.app.RunFor(0.2);
    EXPECT_FALSE(engine::File::Exists(rig.ShotPath()));
    EXPECT_EQ(engine::Toast::Shown().back(), "截图保存失败");
    EXPECT_FALSE(rig.preview->activeSelf());
    rig.shots->saveLocalButton->Click();
    EXPECT_EQ(engine::Toast::Shown().back(), "保存相册失败");

    if (!engine::Graphics::IsAvailable()) GTEST_SKIP() << engine::Graphics::unavailableReason();
    engine::Screen::width = 64;
    engine::Directory::CreateDirectory(rig.ShotPath());  // the file cannot be written
    engine::LogCapture log;
    rig.shots->shotButton->Click();
    rig.app.RunFor(0.2);
    EXPECT_EQ(engine::Toast::Shown().back(), "截图保存失败");
    EXPECT_FALSE(rig.preview->activeSelf());
    EXPECT_EQ(log.Count("Screenshot captured, waiting for file..."), 0);
}

TEST(CapturePanel, HidesTheChatCanvasThatShowedAndShowsItAgainWithCaptureModeAround) {
    TestApp app;
    GameObject* landscape = GameObject::Create("ChatCanvas");
    GameObject* portrait = GameObject::Create("ChatCanvasPortrait");
    GameObject* panel = GameObject::Create("CaptureCanvas");
    panel->SetActive(false);
    auto* capture = panel->AddComponent<CapturePanelScript>();
    capture->chatCanvas = landscape;
    capture->chatCanvasPortrait = portrait;
    capture->closeButton = GameObject::Create("Close", panel->transform())->AddComponent<engine::Button>();
    panel->SetActive(true);
    EXPECT_TRUE(GlobalValue::isCaptureMode);
    EXPECT_FALSE(landscape->activeSelf());
    EXPECT_TRUE(portrait->activeSelf());
    app.Step(0.02);
    capture->closeButton->Click();
    EXPECT_FALSE(GlobalValue::isCaptureMode);
    EXPECT_TRUE(landscape->activeSelf());

    landscape->SetActive(false);
    portrait->SetActive(false);
    panel->SetActive(true);  // landscape hidden: the portrait canvas is the one
    panel->SetActive(false);
    EXPECT_TRUE(portrait->activeSelf());
    EXPECT_FALSE(landscape->activeSelf());
}

/*
 * Renders cameras into a small render texture and reads the pixels back on the CPU to check
 * clearing, region copies and projection. The CameraRender fixture sets up the camera and its
 * target, and skips its tests where no graphics context can be had. Pixels are read through the
 * one global active render texture, so code that changes it has to put it back or clear it. The
 * last two tests stand outside the fixture and also run without graphics.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/Player.h"
#include "engine/RenderTexture.h"
#include "engine/Screen.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

class CameraRender : public ::testing::Test {
protected:
    // A skip here returns before the camera and target exist, and GoogleTest then leaves out the
    // test body. TearDown still runs, so it must not rely on either of them.
    void SetUp() override {
        if (!Graphics::IsAvailable()) {
            GTEST_SKIP() << "no OpenGL through EGL here: " << Graphics::unavailableReason();
        }
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        // In bytes this is 51, 102, 153, 255, since 0.2 * 255 = 51; the tests compare against
        // those values.
        camera->backgroundColor = Color(0.2f, 0.4f, 0.6f, 1.0f);
        target = std::make_shared<RenderTexture>(32, 24, 24);
        camera->targetTexture = target;
    }
    // The active texture is set from a raw pointer, and the target is released with the fixture.
    // Clearing it keeps a later test from reading through a dangling pointer.
    void TearDown() override { RenderTexture::SetActive(nullptr); }

    // The whole target as read back through the active render texture.
    Texture2D Read(const std::shared_ptr<RenderTexture>& rt) {
        Texture2D tex(rt->width(), rt->height(), TextureFormat::RGBA32, false);
        // Restoring the previous texture lets a test call this in the middle of its own reads.
        RenderTexture* previous = RenderTexture::active();
        RenderTexture::SetActive(rt.get());
        tex.ReadPixels(Rect(0, 0, static_cast<float>(rt->width()), static_cast<float>(rt->height())), 0, 0);
        RenderTexture::SetActive(previous);
        return tex;
    }

    // Declared first, so it exists before the camera is created and is destroyed after the target
    // is released.
    Player player;
    Camera* camera = nullptr;
    std::shared_ptr<RenderTexture> target;
};

TEST_F(CameraRender, ClearFlagsDecideWhatTheTargetKeeps) {
    camera->Render();
    Texture2D first = Read(target);
    // The two opposite corners and the middle. Pixels are stored row by row, so (31, 23) is index
    // 23 * 32 + 31 = 767, the last one.
    for (auto [x, y] : {std::pair{0, 0}, {31, 23}, {16, 12}}) {
        EXPECT_EQ(first.GetPixels32()[y * 32 + x], Color32(51, 102, 153, 255)) << x << "," << y;
    }
    // Depth-only and nothing keep the colour drawn before; solid colour replaces it.
    camera->backgroundColor = Color::red;
    // The background is red by now, so a wrong clear in either mode would change the pixel.
    for (auto flags : {CameraClearFlags::Depth, CameraClearFlags::Nothing}) {
        camera->clearFlags = flags;
        camera->Render();
        EXPECT_EQ(Read(target).GetPixel(5, 5), first.GetPixel(5, 5));
    }
    // In this scene the skybox mode also fills with the background colour, hence red.
    camera->clearFlags = CameraClearFlags::Skybox;
    camera->Render();
    EXPECT_EQ(Read(target).GetPixels32()[0], Color32(255, 0, 0, 255));
}

TEST_F(CameraRender, ReadPixelsCopiesARegionAndClipsWhatLiesOutside) {
    camera->Render();
    Texture2D tex(8, 8, TextureFormat::RGB24, false);
    // A filler colour that the camera does not draw, so untouched pixels can be recognised.
    tex.SetPixels32(std::vector<Color32>(64, Color32(1, 2, 3, 255)));
    RenderTexture::SetActive(target.get());
    // The 4 x 4 block lands on x 2 to 5 and y 3 to 6. The checks take two opposite corners of it,
    // then the pixel just below and the one just right, which must keep the filler.
    tex.ReadPixels(Rect(10, 10, 4, 4), 2, 3);
    EXPECT_EQ(tex.GetPixels32()[3 * 8 + 2], Color32(51, 102, 153, 255));
    EXPECT_EQ(tex.GetPixels32()[6 * 8 + 5], Color32(51, 102, 153, 255));
    EXPECT_EQ(tex.GetPixels32()[2 * 8 + 2], Color32(1, 2, 3, 255));
    EXPECT_EQ(tex.GetPixels32()[3 * 8 + 6], Color32(1, 2, 3, 255));

    LogCapture log;
    // The target is 32 wide, so only x = 30 and 31 exist. They are still copied, to columns 0 and
    // 1, although the call logs an error.
    tex.ReadPixels(Rect(30, 0, 6, 2), 0, 0);  // two columns inside the target, four outside
    EXPECT_EQ(tex.GetPixels32()[0], Color32(51, 102, 153, 255));
    EXPECT_EQ(tex.GetPixels32()[1], Color32(51, 102, 153, 255));
    EXPECT_EQ(tex.GetPixels32()[2], Color32(1, 2, 3, 255));
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(log.entries().back().message, "Trying to read pixels out of bounds");
}

TEST_F(CameraRender, WithoutATargetTheScreenIsDrawnAndRead) {
    camera->targetTexture = nullptr;
    // The screen size is static state shared with other tests, so it is saved here and put back
    // after the read.
    const int w = Screen::width, h = Screen::height;
    Screen::width = 40;
    Screen::height = 20;
    camera->Render();
    Texture2D tex(40, 20, TextureFormat::RGB24, false);
    tex.ReadPixels(Rect(0, 0, 40, 20), 0, 0);
    Screen::width = w;
    Screen::height = h;
    EXPECT_EQ(tex.GetPixels32()[20 * 40 - 1], Color32(51, 102, 153, 255));
}

TEST_F(CameraRender, ProjectionPutsPointsWhereTheViewSays) {
    // Camera at z = -10 looking along +Z; 32 x 24 target, 60 degrees vertical.
    camera->transform()->SetPosition({0, 0, -10});
    // About 5.77, half the visible height 10 units ahead. Half the width is that times 32/24,
    // about 7.70. At distance 20 the visible height doubles, so the same point sits halfway
    // between centre and top, at 0.75.
    const float halfHeight = 10.0f * std::tan(30.0f * Mathf::Deg2Rad);
    struct Case {
        Vector3 world, viewport;
    } cases[] = {
        {{0, 0, 0}, {0.5f, 0.5f, 10}},
        {{0, halfHeight, 0}, {0.5f, 1.0f, 10}},
        {{-halfHeight * 32.0f / 24.0f, 0, 0}, {0.0f, 0.5f, 10}},
        {{0, halfHeight, 10}, {0.5f, 0.75f, 20}},
    };
    for (const auto& c : cases) {
        Vector3 v = camera->WorldToViewportPoint(c.world);
        EXPECT_NEAR(v.x, c.viewport.x, 1e-5f);
        EXPECT_NEAR(v.y, c.viewport.y, 1e-5f);
        EXPECT_NEAR(v.z, c.viewport.z, 1e-4f);
        // Screen coordinates are the viewport's times 32 and 24, with z still the distance in
        // world units. ScreenToWorldPoint needs that z to find its way back to the starting point.
        Vector3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.viewport.x * 32, 1e-4f);
        EXPECT_NEAR(s.y, c.viewport.y * 24, 1e-4f);
        Vector3 back = camera->ScreenToWorldPoint(s);
        EXPECT_NEAR((back - c.world).magnitude(), 0.0f, 1e-3f);
    }
    // Turned to look along +X, a point on +X is straight ahead and +Z lies to its left.
    camera->transform()->SetPosition({0, 0, 0});
    camera->transform()->SetEulerAngles({0, 90, 0});
    EXPECT_NEAR(camera->WorldToViewportPoint({5, 0, 0}).x, 0.5f, 1e-5f);
    EXPECT_LT(camera->WorldToViewportPoint({5, 0, 1}).x, 0.5f);
}

TEST(CameraMain, IsTheEnabledCameraTaggedMainCamera) {
    Player player;
    auto* other = GameObject::Create("Other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    auto* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    auto* mainCamera = go->AddComponent<Camera>();
    // The lower depth puts this camera first in allCameras although it was created second.
    mainCamera->depth = -1;
    EXPECT_EQ(Camera::main(), mainCamera);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{mainCamera, other}));
    mainCamera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace

namespace {

TEST(RenderingUnavailable, LogsAClearErrorAndDrawsNothing) {
    Player player;
    // Shutting down first makes the next availability check start afresh and see the variable. The
    // same pair of steps at the end lets later tests have graphics again.
    Graphics::Shutdown();
    setenv("PARLORA_NO_GL", "1", 1);
    auto target = std::make_shared<RenderTexture>(4, 4, 0);
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->targetTexture = target;
    Texture2D tex(4, 4, TextureFormat::RGBA32, false);
    tex.SetPixel(0, 0, Color::green);
    {
        LogCapture log;
        EXPECT_FALSE(Graphics::IsAvailable());
        camera->Render();
        EXPECT_FALSE(target->Create());
        RenderTexture::SetActive(target.get());
        tex.ReadPixels(Rect(0, 0, 4, 4), 0, 0);
        RenderTexture::SetActive(nullptr);
        // Rendering, Create and ReadPixels all fail here, yet the general message is logged once.
        EXPECT_EQ(log.Count("Rendering is unavailable: switched off by PARLORA_NO_GL"), 1);
        EXPECT_TRUE(log.Contains("Camera.Render: rendering is unavailable (switched off by PARLORA_NO_GL)"));
    }
    EXPECT_EQ(tex.GetPixel(0, 0), Color::green);
    EXPECT_FALSE(target->IsCreated());
    unsetenv("PARLORA_NO_GL");
    Graphics::Shutdown();
}

}  // namespace

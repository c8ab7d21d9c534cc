/*
 * Runs the camera preview against simulated cameras that deliver generated one-colour PNG files.
 * The tests follow a picture from the camera through the preview's RawImage to the hub's vision
 * request, and check camera switching, placement on the screen and the cases where no picture
 * comes. PreviewRig starts with an empty camera list, so a test adds its devices before showing
 * the preview. The picture arrives only after a delay, so checks on it first wait with Started().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "CallRig.h"
#include "engine/Base64.h"
#include "engine/Debug.h"
#include "engine/ImageConversion.h"
#include "engine/Permission.h"
#include "engine/Screen.h"
#include "engine/Texture2D.h"

namespace {

// A PNG file of one colour.
std::string WritePicture(const std::string& path, int width, int height, engine::Color32 colour) {
    engine::Texture2D picture(width, height, engine::TextureFormat::RGBA32, false);
    // The width is widened before multiplying, so the pixel count is not computed in int.
    std::vector<engine::Color32> pixels(static_cast<std::size_t>(width) * height, colour);
    picture.SetPixels32(pixels);
    auto bytes = engine::ImageConversion::EncodeToPNG(picture);
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

struct PreviewRig : CallRig {
    std::shared_ptr<engine::ICameraDevices::Feed> cameras = std::make_shared<engine::ICameraDevices::Feed>();
    // The feed replaces the camera service after CallRig has run its first frame; the preview
    // canvas is hidden until then and has not opened a camera.
    PreviewRig() { engine::Services::Set<engine::ICameraDevices>(cameras); }
    void AddCamera(const std::string& name, bool front, int width, int height, int rotation, double delay = 0.2) {
        std::string png = WritePicture(app.dataPath() + "/" + name + ".png", width, height, {200, 120, 40, 255});
        // Devices are numbered in the order they are added: the first is index 0, where the
        // preview starts.
        ASSERT_TRUE(cameras->AddDevice({name, front}, png, rotation, delay));
    }
    bool Started() {
        // A width over 100 counts as the real picture; the test pictures are at least 320 wide.
        // The default delay of 0.2 fits well inside the limit of 2.0.
        return app.RunUntil([&] { return preview->webCamTexture && preview->webCamTexture->width() > 100; }, 2.0);
    }
};

}  // namespace

TEST(CameraPreview, ASpokenTurnWhileTheRealPictureShowsCarriesItAsJpeg) {
    PreviewRig rig;
    rig.Answer("这是什么", "一只猫");
    rig.AddCamera("Back", false, 320, 240, 0);
    rig.talkPanel->SetActive(true);
    rig.preview->AutoShow();
    ASSERT_TRUE(rig.Started());
    EXPECT_EQ(rig.picture->texture, rig.preview->webCamTexture);

    std::string wav = rig.app.dataPath() + "/vad/u.wav";
    std::filesystem::create_directories(rig.app.dataPath() + "/vad");
    { std::ofstream(wav, std::ios::binary) << AsString(EncodeToneWav(0.3)); }
    // The block above has closed the stream, so the hub reads a complete file.
    rig.hub->VadSTT(wav);
    ASSERT_TRUE(rig.app.RunUntil([&] { return rig.server.Count(kVisionPath) == 1; }));
    // A turn that carries a picture goes to the vision path instead of the text path, not to both.
    EXPECT_EQ(rig.server.Count(kTextPath), 0);
    auto body = *rig.server.Last(kVisionPath).Json();
    EXPECT_EQ(body["query"], "这是什么");
    auto jpeg = engine::Base64::Decode(body["image"].get<std::string>());
    ASSERT_TRUE(jpeg);
    // The starting size is arbitrary, since LoadImage resizes the texture to the decoded picture.
    engine::Texture2D decoded(2, 2);
    ASSERT_TRUE(engine::ImageConversion::LoadImage(decoded, *jpeg));
    EXPECT_EQ(decoded.width(), 320);
    EXPECT_EQ(decoded.height(), 240);
    // JPEG is lossy, so the mean of each channel is compared within 3 instead of single pixels.
    double r = 0, g = 0, b = 0;
    auto pixels = decoded.GetPixels32();
    for (const auto& p : pixels) r += p.r, g += p.g, b += p.b;
    EXPECT_NEAR(r / pixels.size(), 200, 3);
    EXPECT_NEAR(g / pixels.size(), 120, 3);
    EXPECT_NEAR(b / pixels.size(), 40, 3);

    // The canvas stands one unit behind the character, following it.
    rig.npc->transform()->SetPosition({0, 0, 4});
    rig.mainCamera->transform()->SetPosition({0, 0, -1});
    rig.app.Step(0.02);
    // The camera is at z = -1 and the character at z = 4, which is 5 apart; one more unit gives 6.
    EXPECT_FLOAT_EQ(rig.preview->GetComponent<engine::Canvas>()->planeDistance, 6.0f);

    // Hanging up hides the preview and stops the camera.
    VadPlugin::isVading = true;
    rig.rotate->SetPortrait();
    rig.app.Step(0.02);
    // Held in a local so that the texture can still be asked after the preview is hidden.
    auto texture = rig.preview->webCamTexture;
    rig.talk->_hangupBtn->Click();
    rig.Confirm();
    EXPECT_FALSE(rig.preview->gameObject()->activeSelf());
    EXPECT_FALSE(texture->isPlaying());
}

TEST(CameraPreview, SwitchingCyclesTheCamerasOnlyWhileShown) {
    PreviewRig rig;
    rig.AddCamera("Back", false, 320, 240, 0);
    rig.AddCamera("Front", true, 320, 240, 0);
    rig.preview->SwitchCamera();  // hidden: nothing
    EXPECT_EQ(rig.preview->currentDeviceIndex, 0);
    rig.preview->Show();
    EXPECT_EQ(rig.preview->webCamTexture->deviceName(), "Back");
    std::vector<std::string> names;
    // With two cameras the index wraps: 0 to 1, back to 0, then 1 again, hence Front, Back, Front.
    for (int i = 0; i < 3; ++i) {
        auto before = rig.preview->webCamTexture;
        rig.preview->SwitchCamera();
        names.push_back(rig.preview->webCamTexture->deviceName());
        EXPECT_FALSE(engine::IsAlive(before.get()));  // the earlier texture is released
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Front", "Back", "Front"}));
    EXPECT_EQ(rig.preview->currentDeviceIndex, 1);
    // Hiding stops the texture but keeps currentDeviceIndex at 1, which is why the next Show()
    // opens Front.
    rig.preview->Hide();
    EXPECT_FALSE(rig.preview->webCamTexture->isPlaying());
    rig.preview->Show();  // shown again: the last chosen camera
    EXPECT_EQ(rig.preview->webCamTexture->deviceName(), "Front");
}

TEST(CameraPreview, ThePictureKeepsItsAspectTurnsWithTheCameraAndGoesToTheTopRight) {
    struct Case {
        int screenW, screenH, width, height, rotation;
        bool front;
        float expectW, expectH, expectAngle, expectScaleX;
    };
    // r is the picture's ratio and s the screen's. 1280/720 on a 1080 x 1920 screen is 1.78
    // against 0.56, so the height stays 300 and the width becomes 533.3. Equal ratios, as in the
    // last two cases, keep the width: 400 * 720 / 1280 = 225. Angles are read back between 0 and
    // 360, so -90 appears as 270.
    const Case cases[] = {
        {1080, 1920, 1280, 720, 0, false, 300.0f * 1280 / 720, 300.0f, 0.0f, 1.0f},  // r > s: height kept
        {1920, 1080, 720, 1280, 0, false, 400.0f, 400.0f * 1280 / 720, 0.0f, 1.0f},  // r < s: width kept
        {1920, 1080, 1280, 720, 270, true, 400.0f, 225.0f, 270.0f, -1.0f},          // -270 + 180 = -90, mirrored
        {1920, 1080, 1280, 720, 90, false, 400.0f, 225.0f, 270.0f, 1.0f},           // -90
    };
    for (const Case& c : cases) {
        // A new rig per case keeps the former camera and picture size out; the screen size is set
        // before Show() so that the layout uses it.
        PreviewRig rig;
        engine::Screen::width = c.screenW;
        engine::Screen::height = c.screenH;
        rig.AddCamera("Cam", c.front, c.width, c.height, c.rotation);
        rig.preview->Show();
        ASSERT_TRUE(rig.Started());
        rig.app.RunFor(0.1);
        auto* rect = rig.picture->GetComponent<engine::RectTransform>();
        EXPECT_NEAR(rect->rect().width, c.expectW, 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR(rect->rect().height, c.expectH, 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR(rig.picture->transform()->localEulerAngles().z, c.expectAngle, 0.01f) << c.rotation;
        EXPECT_FLOAT_EQ(rig.picture->transform()->localScale().x, c.expectScaleX);
        // Measured from the screen centre, with a margin of 10 at the right and 20 at the top. The
        // third case gives x = 960 - 200 - 10 = 750 and y = 540 - 112.5 - 20 = 407.5.
        EXPECT_NEAR(rect->anchoredPosition.x, c.screenW / 2.0f - c.expectW / 2 - 10, 0.5f);  // a root canvas fills the screen
        EXPECT_NEAR(rect->anchoredPosition.y, c.screenH / 2.0f - c.expectH / 2 - 20, 0.5f);
    }
}

TEST(CameraPreview, NoCameraNoPermissionOrNoPictureLeavesItBlack) {
    PreviewRig rig;
    engine::LogCapture log;
    rig.preview->Show();
    EXPECT_EQ(log.Count("未找到可用相机设备。"), 1);
    EXPECT_FALSE(rig.preview->webCamTexture);
    rig.preview->Hide();

    // A camera that never delivers: the warning after 5 s and no adjustment.
    rig.AddCamera("Slow", false, 640, 480, 0, 60.0);
    rig.preview->Show();
    // 5.5 s is past the warning but far from the 60 s this camera needs.
    rig.app.RunFor(5.5);
    EXPECT_EQ(log.Count("相机纹理未能在5秒内启动。"), 1);
    EXPECT_FLOAT_EQ(rig.picture->GetComponent<engine::RectTransform>()->anchoredPosition.x, 0.0f);
    rig.preview->Hide();

    // Without the permission the preview stays black; a later grant starts it on the next frame.
    auto& permissions = rig.Permissions();
    permissions.granted.erase(engine::Permission::Camera);
    // Removing the grant is not enough: the entry in refused makes the request itself come back
    // denied.
    permissions.refused.insert(engine::Permission::Camera);
    auto* fresh = engine::GameObject::Create("Preview2")->AddComponent<CameraPreview>();
    rig.app.Step(0.02);
    EXPECT_TRUE(fresh->cameraPermissionRequested);
    EXPECT_FALSE(fresh->cameraInitialized);
    permissions.Grant(engine::Permission::Camera);
    rig.app.Step(0.02);
    EXPECT_TRUE(fresh->cameraInitialized);
    ASSERT_TRUE(fresh->webCamTexture);
    EXPECT_TRUE(fresh->webCamTexture->isPlaying());
}

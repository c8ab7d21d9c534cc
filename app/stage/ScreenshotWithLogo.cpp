/*
 * Takes a picture of the scene through the cameras, stamps the logo on it, previews it and copies
 * it to the gallery. Each shot goes through one fixed file: CaptureScreenshot writes the raw PNG,
 * then the TakeScreenshotWithLogo coroutine reads it back, adds the logo, fills the preview and
 * overwrites the same file. SaveImageToGallery later works from that file, so it depends on
 * _tempPicFullPath, which the coroutine sets. CapturePanelScript keeps a global capture flag set
 * and one chat canvas hidden for as long as its panel is enabled.
 */
#include "stage/ScreenshotWithLogo.h"

#include <algorithm>
#include <chrono>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Gallery.h"
#include "engine/Graphics.h"
#include "engine/ImageConversion.h"
#include "engine/Path.h"
#include "engine/Rect.h"
#include "engine/RectTransform.h"
#include "engine/RenderTexture.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/Sprite.h"
#include "engine/Toast.h"
#include "shell/GlobalValue.h"

using engine::Debug;
using engine::Texture2D;

namespace {

const char* kShotFailed = "截图保存失败";
const char* kSaveFailed = "保存相册失败";

long long UnixMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

void ScreenshotWithLogo::Start() {
    logoTexture = engine::Resources::Load<Texture2D>("Images/capture_logo_1");
    engine::Ref<ScreenshotWithLogo> self(this);
    if (shotButton)
        shotButton->onClick.AddListener([self] {
            // The coroutine is started only on an active object, because an inactive one cannot
            // run it.
            if (self && self->gameObject()->activeInHierarchy()) self->StartCoroutine(self->TakeScreenshotWithLogo());
        });
    if (saveLocalButton) saveLocalButton->onClick.AddListener([self] { if (self) self->SaveImageToGallery(); });
}

bool ScreenshotWithLogo::CaptureScreenshot(const std::string& filePath) {
    const int w = engine::Screen::width, h = engine::Screen::height;
    engine::Camera* main = engine::Camera::main();
    // Checked before anything is allocated, so a failure here leaves both cameras as they were.
    if (!main || w < 1 || h < 1 || !engine::Graphics::IsAvailable()) {
        engine::Toast::Show(kShotFailed);
        return false;
    }
    auto target = std::make_shared<engine::RenderTexture>(w, h, 24);
    main->targetTexture = target;
    main->Render();
    // The interface camera draws second into the same target, so the interface lands over the
    // scene.
    if (uiCamera) {
        uiCamera->targetTexture = target;
        uiCamera->Render();
    }
    // ReadPixels copies from the active render texture, so the target must be active before the
    // read.
    engine::RenderTexture::SetActive(target.get());
    Texture2D picture(w, h, engine::TextureFormat::RGB24, false);
    picture.ReadPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
    picture.Apply();
    engine::RenderTexture::SetActive(nullptr);
    // Both cameras have to let go of the target before it is released; otherwise they would keep
    // drawing into it instead of the screen.
    main->targetTexture = nullptr;
    if (uiCamera) uiCamera->targetTexture = nullptr;
    target->Release();
    try {
        engine::File::WriteAllBytes(filePath, engine::ImageConversion::EncodeToPNG(picture));
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Screenshot not written: ") + e.what());
        engine::Toast::Show(kShotFailed);
        return false;
    }
    Debug::Log("Screenshot saved to: " + filePath);
    return true;
}

engine::Routine ScreenshotWithLogo::TakeScreenshotWithLogo() {
    _tempPicFullPath = engine::Path::Combine(engine::Application::persistentDataPath(), screenshotPath);
    // A local copy keeps this run on one path across its suspensions, whatever happens to the
    // member meanwhile.
    const std::string path = _tempPicFullPath;
    // The previous shot goes first, so a failed one never shows it again.
    try {
        if (engine::File::Exists(path)) engine::File::Delete(path);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Old screenshot not removed: ") + e.what());
    }
    if (!CaptureScreenshot(path)) co_return;
    Debug::Log("Screenshot captured, waiting for file...");
    while (!engine::File::Exists(path)) co_await engine::NextFrame{};

    // The starting size does not matter to the later steps, which ask the texture for its width
    // and height after the PNG is decoded.
    auto texture = std::make_shared<Texture2D>(2, 2, engine::TextureFormat::RGB24, false);
    std::vector<std::uint8_t> bytes;
    try {
        // A failed read is left to the decoding step below: bytes stays empty and the result of
        // LoadImage decides whether to go on.
        bytes = engine::File::ReadAllBytes(path);
    } catch (const std::exception&) {
    }
    if (!engine::ImageConversion::LoadImage(*texture, bytes)) {
        engine::Toast::Show(kShotFailed);
        co_return;
    }
    // The stamp comes before the sprite and the second write, so the preview and the file carry
    // the same logo.
    if (_logoToggle && _logoToggle->isOn() && logoTexture) AddLogoToScreenshot(*texture, *logoTexture);
    shot = texture;
    if (displayImage) {
        displayImage->sprite = engine::Sprite::Create(
            texture, engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
            engine::Vector2(0.5f, 0.5f));
        AdjustImageSize(displayImage.get(), *texture);
    }
    try {
        // Replaces the raw capture with the stamped picture. If this fails, the preview has
        // already changed but the panel is not opened.
        engine::File::WriteAllBytes(path, engine::ImageConversion::EncodeToPNG(*texture));
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Screenshot not written: ") + e.what());
        engine::Toast::Show(kShotFailed);
        co_return;
    }
    if (_parentPanel) _parentPanel->SetActive(true);
    Debug::Log("Screenshot with logo saved to: " + path);
}

// Copies the logo row by row from row 0, lined up with the right edge. With a shot 1920 wide and a
// logo 300 wide, logo column 0 lands at x = 1620 and column 299 at 1919. With a shot 100 wide and
// a logo 150 wide, x starts at -50, so the first 50 columns are skipped.
void ScreenshotWithLogo::AddLogoToScreenshot(Texture2D& screenshot, const Texture2D& logo) {
    const int sw = screenshot.width(), sh = screenshot.height();
    const int lw = logo.width(), lh = logo.height();
    // A logo larger than the shot keeps its bottom-right part.
    for (int i = 0; i < std::min(lh, sh); ++i) {
        for (int j = 0; j < lw; ++j) {
            const int x = sw - lw + j;
            if (x < 0) continue;
            engine::Color c = logo.GetPixel(j, i);
            // Pixels with some opacity replace the shot's pixel outright, without blending; fully
            // transparent ones leave it alone.
            if (c.a > 0) screenshot.SetPixel(x, i, c);
        }
    }
    screenshot.Apply();
}

// Fits the picture into 800 by 450 with its proportions kept. 1600x800 has ratio 2, so the full
// width gives 800x400; 1080x1920 would need a height of about 1422, so the height is held at 450
// and the width becomes about 253. The height must not be zero, which AdjustImageSize checks
// first.
engine::Vector2 ScreenshotWithLogo::PreviewSize(int width, int height) {
    const float a = static_cast<float>(width) / static_cast<float>(height);
    const float x = 800.0f / a;
    if (x > 450.0f) return {a * 450.0f, 450.0f};
    return {800.0f, x};
}

void ScreenshotWithLogo::AdjustImageSize(engine::Image* image, const Texture2D& texture) {
    if (!image || texture.height() <= 0) return;
    auto* rect = image->GetComponent<engine::RectTransform>();
    if (!rect) rect = image->gameObject()->AddComponent<engine::RectTransform>();
    rect->sizeDelta = PreviewSize(texture.width(), texture.height());
}

void ScreenshotWithLogo::SaveImageToGallery() {
    if (_tempPicFullPath.empty() || !engine::File::Exists(_tempPicFullPath)) {
        engine::Toast::Show(kSaveFailed);
        return;
    }
    // The time in milliseconds tells gallery copies apart, since the source file keeps one name
    // for every shot.
    const std::string name = kFilePrefix + std::to_string(UnixMillis()) + ".png";
    engine::Services::Get<engine::IGallery>().SaveImageToGallery(
        _tempPicFullPath, kAlbum, name, [](bool success, const std::string& savedPath) {
            if (success) engine::Toast::Show("保存相册成功\n路径：" + savedPath);
            else engine::Toast::Show(kSaveFailed);
        });
}

// ---- CapturePanelScript

void CapturePanelScript::Start() {
    engine::Ref<CapturePanelScript> self(this);
    // Deactivating the panel also runs OnDisable, which ends capture mode and brings the canvas
    // back.
    if (closeButton) closeButton->onClick.AddListener([self] { if (self) self->gameObject()->SetActive(false); });
}

void CapturePanelScript::OnEnable() {
    GlobalValue::isCaptureMode = true;
    // Remembers which canvas was hidden so that OnDisable shows that same one; portrait is taken
    // when the landscape canvas is unset or inactive.
    lastChatCanvas = chatCanvas && chatCanvas->activeSelf() ? chatCanvas : chatCanvasPortrait;
    if (lastChatCanvas) lastChatCanvas->SetActive(false);
}

void CapturePanelScript::OnDisable() {
    GlobalValue::isCaptureMode = false;
    if (lastChatCanvas) lastChatCanvas->SetActive(true);
}

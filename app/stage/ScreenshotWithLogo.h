#pragma once
// Screenshots: the scene and user-interface cameras rendered into one picture, the logo stamped
// into its bottom-right corner, a preview, and saving the latest shot to the gallery; the capture
// panel that holds capture mode while it is shown.
#include <memory>
#include <string>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Texture2D.h"
#include "engine/Toggle.h"

class ScreenshotWithLogo : public engine::MonoBehaviour {
public:
    static inline const std::string kAlbum = "Orvane";
    static inline const std::string kFilePrefix = "Orvane_Capture_";

    std::shared_ptr<engine::Texture2D> logoTexture;
    engine::Ref<engine::GameObject> _parentPanel;
    engine::Ref<engine::Image> displayImage;
    engine::Ref<engine::Button> shotButton, saveLocalButton;
    std::string screenshotPath = "ScreenshotWithLogo.png";
    std::string _tempPicFullPath;
    engine::Ref<engine::Camera> uiCamera;
    engine::Ref<engine::Toggle> _logoToggle;
    std::shared_ptr<engine::Texture2D> shot;  // the latest shot as previewed

    void Start() override;

    engine::Routine TakeScreenshotWithLogo();
    // Renders and writes one PNG; false (with a toast) when nothing could be written.
    bool CaptureScreenshot(const std::string& filePath);
    static void AddLogoToScreenshot(engine::Texture2D& screenshot, const engine::Texture2D& logo);
    static void AdjustImageSize(engine::Image* image, const engine::Texture2D& texture);
    static engine::Vector2 PreviewSize(int width, int height);
    void SaveImageToGallery();
};

class CapturePanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::GameObject> lastChatCanvas;
    engine::Ref<engine::GameObject> chatCanvas;          // landscape
    engine::Ref<engine::GameObject> chatCanvasPortrait;  // portrait

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};

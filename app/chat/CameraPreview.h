#pragma once

#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "engine/RawImage.h"
#include "engine/Routine.h"
#include "engine/WebCamTexture.h"

// The device camera's live picture on a canvas just behind the current character. The component's
// object is shown and hidden by the call screen; the camera runs only while it is shown.
class CameraPreview : public engine::MonoBehaviour {
public:
    engine::Ref<engine::RawImage> rawImage;
    std::shared_ptr<engine::WebCamTexture> webCamTexture;
    engine::Ref<engine::Camera> mainCamera;
    std::vector<engine::WebCamDevice> devices;
    int currentDeviceIndex = 0;
    bool cameraPermissionRequested = false;
    bool cameraInitialized = false;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void AutoShow();
    void Show();
    void Hide();
    void SwitchCamera();

private:
    void InitializeCamera();
    void ReleaseTexture();
    engine::Routine AdjustAspectRatio(std::shared_ptr<engine::WebCamTexture> texture);
};

/*
 * Shows a device camera on a RawImage and keeps it fitted to the screen. Enabling the object or
 * switching device goes through InitializeCamera, which replaces the texture and starts a
 * coroutine that waits for the real picture size before it sets size, rotation and mirroring.
 * Permission may arrive late, so Update keeps checking until the first start has been made.
 * Disabling only stops the camera; the next start or OnDestroy releases the texture.
 */
#include "chat/CameraPreview.h"

#include "chat/ChatNpcServices.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Permission.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/Services.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace {
bool CameraGranted() { return engine::Permission::HasUserAuthorizedPermission(engine::Permission::Camera); }
}  // namespace

void CameraPreview::Start() {
    if (!CameraGranted()) {
        engine::Permission::RequestUserPermission(engine::Permission::Camera);
        cameraPermissionRequested = true;
    }
}

void CameraPreview::OnEnable() {
    // Without permission the flag stays down, and Update starts the camera once it is granted.
    if (!CameraGranted()) return;
    InitializeCamera();
    cameraInitialized = true;
}

void CameraPreview::Update() {
    if (!cameraInitialized && CameraGranted()) {
        // Raised even if no device is found, so Update does not try again every frame; the next
        // enable or SwitchCamera does.
        cameraInitialized = true;
        InitializeCamera();
    }
    engine::GameObject* npc = engine::Services::Get<ChatNpcServices>().chattingNPC();
    if (engine::IsAlive(npc) && mainCamera) {
        if (auto* canvas = GetComponent<engine::Canvas>()) {
            engine::Vector3 d = mainCamera->transform()->position() - npc->transform()->position();
            // One unit beyond the character: with the camera 3 units away from it the plane lies
            // at 4.
            canvas->planeDistance = d.magnitude() + 1.0f;
        }
    }
}

void CameraPreview::OnDisable() {
    if (webCamTexture && webCamTexture->isPlaying()) webCamTexture->Stop();
}

void CameraPreview::OnDestroy() { ReleaseTexture(); }

void CameraPreview::AutoShow() { gameObject()->SetActive(!gameObject()->activeSelf()); }

void CameraPreview::Show() { gameObject()->SetActive(true); }

void CameraPreview::Hide() { gameObject()->SetActive(false); }

void CameraPreview::SwitchCamera() {
    // A hidden preview must not turn the camera on.
    if (!gameObject()->activeInHierarchy()) return;
    ++currentDeviceIndex;
    InitializeCamera();
}

void CameraPreview::ReleaseTexture() {
    if (!webCamTexture) return;
    webCamTexture->Stop();
    // Detached before the destroy, so the image is not left pointing at a dead texture; a texture
    // set by someone else is left alone.
    if (rawImage && rawImage->texture == webCamTexture) rawImage->texture.reset();
    engine::Object::DestroyImmediate(webCamTexture.get());
    webCamTexture.reset();
}

void CameraPreview::InitializeCamera() {
    devices = engine::WebCamTexture::devices();
    if (devices.empty()) {
        engine::Debug::LogError("未找到可用相机设备。");
        return;
    }
    const int count = static_cast<int>(devices.size());
    // Wraps the index into 0..count-1: with two devices, 1 moves on to 2 and comes back as 0. It
    // also covers a device list that has become shorter since the last start.
    currentDeviceIndex = ((currentDeviceIndex % count) + count) % count;
    const engine::WebCamDevice& device = devices[static_cast<std::size_t>(currentDeviceIndex)];
    engine::Debug::Log("切换到相机：" + device.name);
    // The earlier texture goes whether it still plays or was stopped by a hide.
    ReleaseTexture();
    webCamTexture = std::make_shared<engine::WebCamTexture>(device.name);
    if (rawImage) rawImage->texture = webCamTexture;
    webCamTexture->Play();
    StartCoroutine(AdjustAspectRatio(webCamTexture));
}

engine::Routine CameraPreview::AdjustAspectRatio(std::shared_ptr<engine::WebCamTexture> texture) {
    float waited = 0.0f;
    // Until the first picture arrives the texture reports a small placeholder size, so a width of
    // 100 or less counts as not started. The wait ends after 5 seconds.
    while (texture->width() <= 100 && waited < 5.0f) {
        co_await engine::NextFrame{};
        waited += engine::Time::deltaTime();
    }
    if (texture->width() <= 100) {
        engine::Debug::LogWarning("相机纹理未能在5秒内启动。");
        co_return;
    }
    // A switch or a destroy during the wait may have ended this texture; the shared pointer keeps
    // only the C++ object.
    if (!rawImage || !engine::IsAlive(texture.get())) co_return;
    auto* rect = rawImage->GetComponent<engine::RectTransform>();
    if (!rect) co_return;
    const float r = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
    const float s = static_cast<float>(engine::Screen::width) / static_cast<float>(engine::Screen::height);
    // Only one side is changed, to match the picture's ratio. A 1920x1080 picture on a 1080x1920
    // screen has r = 1.78 against s = 0.56, so the height stays and the width becomes 1.78 times
    // the height.
    if (r > s) rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, r * rect->rect().height);
    else rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, rect->rect().width / r);

    float angle = -static_cast<float>(texture->videoRotationAngle());
    float scaleX = 1.0f;
    bool front = false;
    for (const auto& d : devices)
        if (d.name == texture->deviceName()) front = d.isFrontFacing;
    if (front) {
        // The front picture is mirrored by the negative x scale. On a quarter turn the angle also
        // needs half a turn: 90 gives -90 + 180 = 90.
        if (texture->videoRotationAngle() == 90 || texture->videoRotationAngle() == 270) angle += 180.0f;
        scaleX = -1.0f;
    }
    rawImage->transform()->SetLocalEulerAngles({0.0f, 0.0f, angle});
    rawImage->transform()->SetLocalScale({scaleX, 1.0f, 1.0f});

    engine::Transform* parent = rawImage->transform()->parent();
    auto* parentRect = parent ? parent->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    // Places the image only while it still sits at the origin, so a later start keeps its
    // position. With centred anchors and pivot this is the top right corner: a 300x400 image in a
    // 1000x2000 parent goes to (340, 780).
    if (parentRect && rect->anchoredPosition.x == 0.0f && rect->anchoredPosition.y == 0.0f) {
        engine::Rect p = parentRect->rect(), i = rect->rect();
        rect->anchoredPosition = {p.width / 2 - i.width / 2 - 10.0f, p.height / 2 - i.height / 2 - 20.0f};
    }
}

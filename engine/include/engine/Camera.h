#pragma once
// A camera: draws every active renderer of the loaded scenes as seen from its transform (looking
// along its +Z, Y up) into its target texture, or into the screen when it has none. Headless,
// cameras draw only when Render is called; the screen is an off-screen buffer of Screen::width x
// Screen::height that ReadPixels reads while no render texture is active.
#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Matrix4x4.h"
#include "engine/Physics.h"
#include "engine/RenderTexture.h"
#include "engine/Vector3.h"

namespace engine {

// Skybox clears to the background colour too (there is no sky to draw).
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Color = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
public:
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    engine::Color backgroundColor{0.192156866f, 0.301960796f, 0.474509805f, 0.0f};
    // Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Cameras with a lower depth draw first (Camera::allCameras order).
    float depth = 0.0f;
    // Layers drawn: bit n for a game object's layer n.
    int cullingMask = -1;
    std::shared_ptr<RenderTexture> targetTexture;

    // Width over height of the target unless set.
    float aspect() const;
    void SetAspect(float value) { aspect_ = value; }
    void ResetAspect() { aspect_ = 0.0f; }
    int pixelWidth() const;
    int pixelHeight() const;

    // Camera space is right-handed as in OpenGL: the camera looks along -Z there.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
    Matrix4x4 projectionMatrix() const;

    // Viewport: (0, 0) bottom left to (1, 1) top right; screen: pixels of the target from the
    // bottom left. z is the distance in front of the camera in world units.
    Vector3 WorldToViewportPoint(const Vector3& position) const;
    Vector3 WorldToScreenPoint(const Vector3& position) const;
    Vector3 ViewportToWorldPoint(const Vector3& position) const;
    Vector3 ScreenToWorldPoint(const Vector3& position) const;
    // From the near plane through the screen point (pixels, z ignored).
    Ray ScreenPointToRay(const Vector3& position) const;

    // Clears and draws now. Logs an error and draws nothing when rendering is unavailable.
    void Render();

    // The first enabled camera tagged "MainCamera" on an active object.
    static Camera* main();
    // Enabled cameras on active objects, by depth.
    static std::vector<Camera*> allCameras();

private:
    float aspect_ = 0.0f;
};

}  // namespace engine

/*
 * Converts points between world, viewport and screen space, and draws the scene through a camera.
 * The conversions share one chain of view matrix, projection and pixel size, so a target texture
 * or a window resize affects them all. Rendering uses the same matrices after preparing the
 * framebuffer and clearing it as the camera asks.
 */
#include "engine/Camera.h"

#include <algorithm>

#include "RenderDevice.h"
#include "SceneDraw.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace engine {

float Camera::aspect() const {
    if (aspect_ > 0.0f) return aspect_;
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

// At least 1 for the screen, which keeps aspect from dividing by zero.
int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : std::max(1, Screen::width); }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : std::max(1, Screen::height); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The transform looks along +z but the projection expects to look along -z, so z is flipped: a
    // point 5 units ahead has an eye z of -5.
    return Matrix4x4::Scale({1.0f, 1.0f, -1.0f}) * transform()->worldToLocalMatrix();
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

// The visible area maps to 0..1 in x and y, and z is the distance ahead of the camera, negative
// behind it.
Vector3 Camera::WorldToViewportPoint(const Vector3& position) const {
    Vector3 eye = worldToCameraMatrix().MultiplyPoint3x4(position);
    Vector4 clip = projectionMatrix() * Vector4(eye.x, eye.y, eye.z, 1.0f);
    // A point in the camera's own plane has no projection, so the centre is returned instead of
    // dividing by zero.
    if (clip.w == 0.0f) return {0.5f, 0.5f, -eye.z};
    return {(clip.x / clip.w + 1.0f) * 0.5f, (clip.y / clip.w + 1.0f) * 0.5f, -eye.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const {
    Vector3 v = WorldToViewportPoint(position);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& position) const {
    // The point at distance z along the ray through the viewport point.
    Matrix4x4 inverseProjection = projectionMatrix().inverse();
    Vector4 farPoint = inverseProjection * Vector4(position.x * 2.0f - 1.0f, position.y * 2.0f - 1.0f, 1.0f, 1.0f);
    Vector3 dir{farPoint.x / farPoint.w, farPoint.y / farPoint.w, farPoint.z / farPoint.w};
    if (dir.z == 0.0f) return transform()->position();
    // Scales the far point so that its depth becomes position.z. With dir (2, 1, -10) and z 5 the
    // factor is 0.5, giving (1, 0.5, -5).
    Vector3 eye = dir * (position.z / -dir.z);
    return cameraToWorldMatrix().MultiplyPoint3x4(eye);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& position) const {
    return ViewportToWorldPoint({position.x / static_cast<float>(pixelWidth()),
                                 position.y / static_cast<float>(pixelHeight()), position.z});
}

// The ray starts on the near plane. A second point one unit deeper under the same pixel gives the
// direction.
Ray Camera::ScreenPointToRay(const Vector3& position) const {
    const Vector3 nearPoint = ScreenToWorldPoint({position.x, position.y, nearClipPlane});
    const Vector3 farPoint = ScreenToWorldPoint({position.x, position.y, nearClipPlane + 1.0f});
    return Ray(nearPoint, farPoint - nearPoint);
}

void Camera::Render() {
    auto* device = render::Device::Get("Camera.Render");
    if (!device) return;
    GLuint fbo = 0;
    if (targetTexture) {
        fbo = targetTexture->NativeFramebuffer("Camera.Render");
        if (!fbo) return;
    } else {
        fbo = device->ScreenFramebuffer(Screen::width, Screen::height);
    }
    const int w = pixelWidth(), h = pixelHeight();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    // glClear obeys the write masks and the scissor test, so state left by earlier drawing could
    // otherwise keep parts of the target from being cleared.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    switch (clearFlags) {
        // Skybox clears to the background colour, just as SolidColor does.
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        // Keeps the colours already in the target, so this camera draws over the earlier image.
        case CameraClearFlags::Depth:
            glClearDepth(1.0);
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing: break;
    }
    render::View view;
    view.view = worldToCameraMatrix();
    view.projection = projectionMatrix();
    view.position = transform()->position();
    view.forward = transform()->forward();
    view.cullingMask = cullingMask;
    render::DrawRenderers(*device, view);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras;
    for (Scene* scene : SceneManager::AllScenes()) {
        for (GameObject* go : scene->AllObjects()) {
            if (!go->activeInHierarchy()) continue;
            for (Camera* c : go->GetComponents<Camera>()) {
                if (c->enabled()) cameras.push_back(c);
            }
        }
    }
    // Lower depth comes first. The sort is stable, so cameras of equal depth keep their scene
    // order.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return cameras;
}

// Returns the tagged camera with the lowest depth, or null if no active, enabled camera has the
// tag. Each call collects and sorts the cameras again.
Camera* Camera::main() {
    for (Camera* c : allCameras()) {
        if (c->CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

}  // namespace engine

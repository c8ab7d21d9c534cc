/*
 * Turns touch and mouse input into camera movement around the chatting character.
 * CameraRotate::Update picks the input that counts and passes it to a touch or mouse handler;
 * these change yaw, pitch, distance and orbit height, from which UpdateCameraPosition rebuilds the
 * whole pose. Free look uses the same angles but leaves the position alone. The first-person
 * camera, the contact push and the timed animation are separate components that share no state
 * with it.
 */
#include "stage/CameraRotate.h"

#include <algorithm>
#include <cmath>

#include "character/GlobalNPCScript.h"
#include "chat/StageServices.h"
#include "engine/Debug.h"
#include "engine/Graphic.h"
#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Screen.h"
#include "engine/ScrollRect.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "stage/DeskPetMouseController.h"

using engine::Input;
using engine::Quaternion;
using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {

// Maps 0..360 to -180..180, so 350 becomes -10. Without it a camera pitched slightly upward would
// start at 350 and be clamped to 80 on the first drag.
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

Vector2 PointerPosition() {
    if (Input::touchCount() > 0) return Input::GetTouch(0).position;
    Vector3 m = Input::mousePosition();
    return {m.x, m.y};
}

bool OverUI(const Vector2& position) { return engine::UI::Raycast(position) != nullptr; }

bool ScrollWheelMoved() { return Input::GetAxis("Mouse ScrollWheel") != 0.0f; }

}  // namespace

void CameraRotate::Start() {
    Vector3 euler = transform()->eulerAngles();
    xAngle = Signed(euler.y);
    yAngle = Signed(euler.x);
}

void CameraRotate::setRotateEnable(bool enable) {
    _isRotateEnable = enable;
    // Enabling one mode ends the other, but disabling one does not start the other; with both off
    // the camera is fixed.
    if (enable) _isFreeEnable = false;
}

void CameraRotate::setFreeEnable(bool enable) {
    _isFreeEnable = enable;
    if (enable) _isRotateEnable = false;
}

void CameraRotate::Update() {
    if (!GlobalNPCScript::chattingNPC) return;
    if (StageModeFlags::s_isDeskPetMode) {
        // In desk pet mode the pet must be under the pointer. The right button turns the camera,
        // while the wheel counts only with the portrait canvas shown.
        if (!deskPetMouseController || !deskPetMouseController->IsDeskPetObjectHit()) return;
        const bool portraitShown = chatCanvasPortrait && chatCanvasPortrait->activeSelf();
        if (Input::GetMouseButton(1) || (ScrollWheelMoved() && portraitShown)) rotateCameraMouse();
        return;
    }
    const int count = Input::touchCount();
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            Touch touch = Input::GetTouch(i);
            bool take;
            // While the character walks, only touches on the right half of the screen steer the
            // camera: on a screen 1000 wide, x must exceed 500. The interface is not tested then.
            if (GlobalNPCScript::isNpcMoving) take = touch.position.x > engine::Screen::width * 0.5f;
            else take = !(OverUI(touch.position) && NeedSkipRotate());
            if (take) {
                rotateCameraTouch(touch);
                // The first accepted touch ends the frame's work, so a two-finger gesture is
                // applied once and not once per finger.
                return;
            }
        }
        return;
    }
    // Being over the interface is not enough to block the camera; the element must also capture
    // gestures.
    const bool skip = OverUI(PointerPosition()) && NeedSkipRotate();
    if (Input::GetMouseButton(0)) {
        // A left-button drag raises or lowers the orbit; it leaves the other perspectives alone.
        if (!skip && isOrbit()) {
            AdjustCameraCenterByMouse();
            UpdateCameraPosition();
        }
        // A held left button ends the update, so the right button and the wheel are ignored
        // meanwhile.
        return;
    }
    if ((Input::GetMouseButton(1) || ScrollWheelMoved()) && !skip) rotateCameraMouse();
}

void CameraRotate::ApplyRotation(const Touch& touch) {
    const float dt = engine::Time::deltaTime();
    // With sensitivity 5 and a frame of 0.02 s, a 20 pixel drag turns the camera 0.02 * 20 * 5 * 2
    // = 4 degrees.
    xAngle += dt * touch.deltaPosition.x * sensitivity * 2.0f;
    yAngle -= dt * touch.deltaPosition.y * sensitivity * 2.0f;
    // Stopping short of 90 keeps the orbit from passing over the character's head.
    yAngle = std::clamp(yAngle, -80.0f, 80.0f);
}

void CameraRotate::AdjustCameraCenterByDeltaY(float avgDeltaY) {
    // The sign is negative, so moving the fingers up lowers the centre: 10 pixels at sensitivity 5
    // and 0.02 s give -0.03.
    sCameraRotateCenter += sensitivity * avgDeltaY * engine::Time::deltaTime() * -0.03f;
    sCameraRotateCenter = std::clamp(sCameraRotateCenter, 0.0f, 2.0f);
}

void CameraRotate::AdjustCameraCenterByMouse() {
    if (!Input::GetMouseButton(0)) return;
    sCameraRotateCenter += Input::GetAxis("Mouse Y") * -0.05f;
    sCameraRotateCenter = std::clamp(sCameraRotateCenter, 0.0f, 2.0f);
}

void CameraRotate::ApplyFreeRotation() { transform()->SetRotation(Quaternion::Euler(yAngle, xAngle, 0.0f)); }

void CameraRotate::rotateCameraTouch(const Touch& touch) {
    if (isCameraFix() || !GlobalNPCScript::chattingNPC) return;
    const bool moved = touch.phase == TouchPhase::Moved;
    if (_isFreeEnable) {
        if (moved) ApplyRotation(touch);
        ApplyFreeRotation();
        return;
    }
    if (GlobalNPCScript::isNpcMoving) {
        if (moved) ApplyRotation(touch);
        // Done even for a finger at rest, since the character itself moves and the camera must
        // follow.
        UpdateCameraPosition();
        return;
    }
    const int count = Input::touchCount();
    if (count == 1 && moved) {
        ApplyRotation(touch);
    } else if (count == 2) {
        Touch a = Input::GetTouch(0);
        Touch b = Input::GetTouch(1);
        if (a.phase == TouchPhase::Moved || b.phase == TouchPhase::Moved) {
            const float current = (a.position - b.position).magnitude();
            // Taking each finger's last movement away gives its earlier position, hence the
            // earlier gap between the two.
            const float previous = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).magnitude();
            const float avgDeltaY = (a.deltaPosition.y + b.deltaPosition.y) * 0.5f;
            // A nearly constant gap with a clear vertical movement is a two-finger drag; anything
            // else is a pinch. A gap going from 200 to 203 while both fingers rise 10 shifts the
            // centre; from 200 to 220, at sensitivity 5 and 0.02 s, it brings the camera 1 unit
            // closer.
            if (std::fabs(current - previous) < 6.0f && std::fabs(avgDeltaY) > 2.0f) {
                AdjustCameraCenterByDeltaY(avgDeltaY);
            } else {
                distance += engine::Time::deltaTime() * (current - previous) * sensitivity * -0.5f;
                distance = std::clamp(distance, minDistance, maxDistance);
            }
        }
    }
    UpdateCameraPosition();
}

void CameraRotate::rotateCameraMouse() {
    if (isCameraFix()) return;
    xAngle += Input::GetAxis("Mouse X") * sensitivity;
    yAngle -= Input::GetAxis("Mouse Y") * sensitivity;
    yAngle = std::clamp(yAngle, -80.0f, 80.0f);
    if (_isFreeEnable) {
        // Returns before the zoom, because distance has no meaning without an orbit.
        ApplyFreeRotation();
        return;
    }
    // Scrolling forward moves closer: an axis value of 0.1 at sensitivity 5 takes off 0.5.
    distance -= Input::GetAxis("Mouse ScrollWheel") * sensitivity;
    distance = std::clamp(distance, minDistance, maxDistance);
    UpdateCameraPosition();
}

void CameraRotate::UpdateCameraPosition() {
    engine::GameObject* npc = GlobalNPCScript::chattingNPC.get();
    if (!npc) return;
    Quaternion r = Quaternion::Euler(yAngle, xAngle, 0.0f);
    transform()->SetRotation(r);
    // Steps back from the character along the view direction, then up by the orbit height. With
    // both angles 0, distance 5 and height 1.3, the camera is at the character plus (0, 1.3, -5).
    transform()->SetPosition(npc->transform()->position() + r * Vector3(0.0f, 0.0f, -distance) +
                             Vector3(0.0f, sCameraRotateCenter, 0.0f));
}

engine::GameObject* CameraRotate::GetUIObjectUnderPointer() const {
    engine::Graphic* hit = engine::UI::Raycast(PointerPosition());
    return hit ? hit->gameObject() : nullptr;
}

bool CameraRotate::NeedSkipRotate() const {
    engine::GameObject* element = GetUIObjectUnderPointer();
    if (!element) return false;
    if (element->CompareTag("HitUI")) return true;
    // The raycast returns the topmost graphic, often a child deep inside a list, so the parents
    // are searched for the scroll view as well.
    for (engine::Transform* t = element->transform(); t; t = t->parent())
        if (t->gameObject()->GetComponent<engine::ScrollRect>()) return true;
    return false;
}

// ---- FirstPersonCamera

void FirstPersonCamera::Start() {
    if (playerBody) transform()->SetPosition(playerBody->position() + cameraOffset);
}

void FirstPersonCamera::Update() {
    if (Input::touchCount() == 0) {
        // With no finger down the look angles are dropped and the camera follows the body again,
        // so the next drag starts from zero.
        xRotation = 0.0f;
        yRotation = 0.0f;
        engine::Debug::Log("FirstPersonCamera 鼠标未按下");
        if (playerBody) {
            transform()->SetPosition(playerBody->position() + cameraOffset);
            transform()->SetRotation(playerBody->rotation());
        }
        return;
    }
    Touch touch = Input::GetTouch(0);
    if (touch.phase != TouchPhase::Moved) return;
    // Not scaled by frame time: at the default 0.5, a 20 pixel drag is 10 degrees.
    xRotation -= touch.deltaPosition.y * touchSensitivity;
    xRotation = std::clamp(xRotation, -90.0f, 90.0f);
    yRotation += touch.deltaPosition.x * touchSensitivity;
    transform()->SetLocalRotation(Quaternion::Euler(xRotation, yRotation, 0.0f));
}

// ---- CameraCollision

void CameraCollision::OnTriggerEnter(engine::Collider* other) {
    if (!other || !target || other->transform() != target.get()) return;
    Vector3 camera = transform()->position();
    Vector3 at = target->position();
    // A camera exactly on the target has no direction, and normalizing it would divide by zero; a
    // zero vector is used instead.
    Vector3 dir = (camera - at).magnitude() <= 1e-5f ? Vector3() : (camera - at).normalized();
    Vector3 goal = at + dir * minDistance;
    // Covers part of the way to the goal: speed 5 at 0.02 s gives a tenth. The clamp prevents
    // overshooting on a long frame.
    transform()->SetPosition(Vector3::Lerp(camera, goal, std::clamp(moveSpeed * engine::Time::deltaTime(), 0.0f, 1.0f)));
}

// ---- CameraScript

void CameraScript::Start() {
    if (!animator) animator = GetComponent<engine::Animator>();
}

void CameraScript::Update() {
    timer += engine::Time::deltaTime();
    if (timer < animationInterval) return;
    // The starting name is CameraMotion1, so the first switch plays CameraMotion2.
    animationName = animationName == "CameraMotion1" ? "CameraMotion2" : "CameraMotion1";
    if (animator) animator->Play(animationName);
    timer = 0.0f;
}

#pragma once
// The camera controllers of the chat scene: the orbit / free-look / fixed camera around the
// chatting character, the first-person camera, the push-away on contact and the alternating
// canned camera animation.
#include <string>

#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

#include "stage/DeskPetMouseController.h"

class CameraRotate : public engine::MonoBehaviour {
public:
    // Height of the orbit centre above the chatting character; shared by the whole process.
    static inline float sCameraRotateCenter = 1.3f;

    float distance = 5.0f;
    float minDistance = 1.0f;
    float maxDistance = 10.0f;
    float sensitivity = 5.0f;
    float xAngle = 0.0f;  // yaw, degrees
    float yAngle = 0.0f;  // pitch, degrees, kept in -80..80
    engine::Ref<engine::GameObject> chatCanvasPortrait;
    engine::Ref<DeskPetMouseController> deskPetMouseController;
    bool _isRotateEnable = true;
    bool _isFreeEnable = false;

    void Start() override;
    void Update() override;

    void setRotateEnable(bool enable);
    void setFreeEnable(bool enable);
    bool isCameraFix() const { return !_isRotateEnable && !_isFreeEnable; }
    bool isOrbit() const { return _isRotateEnable && !_isFreeEnable; }

    void AdjustCameraCenterByDeltaY(float avgDeltaY);
    void rotateCameraTouch(const engine::Touch& touch);
    void ApplyRotation(const engine::Touch& touch);
    void rotateCameraMouse();
    void AdjustCameraCenterByMouse();
    void UpdateCameraPosition();
    // The topmost user-interface element under the pointer (the primary touch on a touch screen).
    engine::GameObject* GetUIObjectUnderPointer() const;
    // The element under the pointer captures gestures: tagged "HitUI", or in a scroll view.
    bool NeedSkipRotate() const;
    void moveCamera() {}

private:
    void ApplyFreeRotation();
};

class FirstPersonCamera : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Transform> playerBody;
    engine::Vector3 cameraOffset;
    float touchSensitivity = 0.5f;
    float xRotation = 0.0f;
    float yRotation = 0.0f;

    void Start() override;
    void Update() override;
};

// Pushes the camera away from `target` when the target's collider enters the camera's trigger.
class CameraCollision : public engine::MonoBehaviour {
public:
    float minDistance = 1.0f;
    float moveSpeed = 5.0f;
    engine::Ref<engine::Transform> target;

    void OnTriggerEnter(engine::Collider* other) override;
};

// Switches the camera animator between two canned motions every `animationInterval` seconds.
class CameraScript : public engine::MonoBehaviour {
public:
    std::string animationName = "CameraMotion1";
    float animationInterval = 600.0f;
    engine::Ref<engine::Animator> animator;
    float timer = 0.0f;

    void Start() override;
    void Update() override;
};

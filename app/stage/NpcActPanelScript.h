#pragma once
// The act panel: poses, steps, turns and scale for the chatting character or the camera body,
// joystick walking, and the camera body's height.
#include <string>

#include "chat/ChatSample.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Joystick.h"
#include "engine/MonoBehaviour.h"
#include "engine/Toggle.h"
#include "engine/Vector3.h"
#include "shell/SelectDialog.h"
#include "shell/ToggleGroupController.h"
#include "stage/PerspectScript.h"

class NpcActPanelScript : public engine::MonoBehaviour {
public:
    static inline const std::string kIdleBase = "Animation/Female/Controller/Sample_Idle";
    static inline const std::string kSitBase = "Animation/Female/Controller/Sample_Sit";
    static inline const std::string kSleepBase = "Animation/Female/Controller/Sample_Sleep";
    static inline const std::string kWalkPath = "Animation/Female/Controller/Sample_Walk01";
    static inline const std::string kDefaultPath = "Dance/Act_Default";

    engine::Ref<ChatSample> _chatSample;
    engine::Ref<engine::Button> _standButton, _sitButton, _sleepButton;
    engine::Ref<engine::Button> _upButton, _downButton, _forwardButton, _backButton, _leftButton, _rightButton;
    engine::Ref<engine::Button> _rotationRButton, _rotationLButton;
    engine::Ref<engine::Button> _scaleUpButton, _scaleDownButton;
    engine::Ref<engine::Button> _cameraUpButton, _cameraDownButton;
    engine::Ref<engine::Button> _switchButton;
    engine::Ref<engine::GameObject> _cameraBody;
    engine::Ref<ToggleGroupController> toggleGroupController;
    engine::Ref<PerspectScript> perspectScript;
    engine::Ref<SelectDialog> selectDialog;
    float moveSpeed = 3.0f;
    float rotationSpeed = 1000.0f;
    float scaleSpeed = 0.05f;
    engine::Vector3 minScale{0.5f, 0.5f, 0.5f};
    engine::Vector3 maxScale{10.0f, 10.0f, 10.0f};
    engine::Ref<engine::GameObject> itemPrefab;   // a button with a child "Text"
    engine::Ref<engine::GameObject> layoutGroup;
    float _joyMoveSpeed = 0.5f;
    engine::Ref<engine::Joystick> joystick;
    engine::Ref<engine::GameObject> joyStickPanel, directionPanel;
    float cameraMoveSpeed = 10.0f;
    float minHeight = -1.0f;
    float maxHeight = 10.0f;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    bool isNpcToggleSelect() const;
    void RefreshActItemListView(int act_status, const std::string& path_base, int index_start, int index_end);
    void OnToggleSelected(engine::Toggle* toggle);
    void Move(const engine::Vector3& direction);
    void MoveCamera(const engine::Vector3& direction);
    void Rotate(const engine::Vector3& direction);
    void ScaleNPC(float scaleDelta);

    // The path of pose `number` of a list: the base and two digits.
    static std::string PosePath(const std::string& base, int number);

private:
    engine::GameObject* Target() const;
    void PoseAction(int act_status, const std::string& path);
    void ResetAction();
    void SetActStatus(int status);
    bool walking_ = false;  // the character walks by the joystick
};

// Turns the camera's roll by a quarter turn per click.
class RotateCamera : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> mainCamera;
    int currentRotationState = 0;
    bool isPortrait = false;

    void Start() override;
    void OnDisable() override;
    void Step();

private:
    void SetRoll(float roll);
};

// Keeps a handheld prop at a hand bone.
class MicrophoneFollow : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Transform> handBone;
    engine::Vector3 positionOffset;
    engine::Vector3 rotationOffset;

    void LateUpdate() override;
};

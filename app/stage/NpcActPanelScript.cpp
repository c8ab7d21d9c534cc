/*
 * Lets buttons and a joystick pose, move, turn and scale either the character in chat or the
 * camera body. isNpcToggleSelect decides between the two and is asked when an action runs, so a
 * toggle change takes effect at once. Start wires the buttons, and Update moves the target with
 * the joystick. GlobalNPCScript::isNpcMoving is shared by both targets and marks a movement that
 * Update or OnDisable still has to end. Two small components follow: RotateCamera steps the
 * camera's roll, and MicrophoneFollow keeps its object at the hand bone.
 */
#include "stage/NpcActPanelScript.h"

#include <algorithm>
#include <cstdio>

#include "character/GlobalNPCScript.h"
#include "engine/Camera.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "stage/CameraRotate.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// (3, 5, 4) becomes (0.6, 0, 0.8). A vector with practically no horizontal part gives zero instead
// of being normalized.
Vector3 Flat(Vector3 v) {
    v.y = 0.0f;
    return v.magnitude() < 0.00001f ? Vector3() : v.normalized();
}

Vector3 ClampEach(const Vector3& v, const Vector3& lo, const Vector3& hi) {
    return {std::clamp(v.x, lo.x, hi.x), std::clamp(v.y, lo.y, hi.y), std::clamp(v.z, lo.z, hi.z)};
}

}  // namespace

void NpcActPanelScript::Start() {
    // The listeners hold this reference and test it, so a press after the panel is destroyed does
    // nothing.
    engine::Ref<NpcActPanelScript> self(this);
    auto on = [self](engine::Ref<engine::Button>& button, std::function<void(NpcActPanelScript&)> action) {
        if (button) button->onClick.AddListener([self, action] { if (self) action(*self.get()); });
    };
    on(_standButton, [](NpcActPanelScript& p) { p.RefreshActItemListView(0, kIdleBase, 1, 12); });
    on(_sitButton, [](NpcActPanelScript& p) { p.RefreshActItemListView(1, kSitBase, 1, 5); });
    on(_sleepButton, [](NpcActPanelScript& p) { p.RefreshActItemListView(2, kSleepBase, 1, 5); });
    on(_upButton, [](NpcActPanelScript& p) { p.Move({0, 1, 0}); });
    on(_downButton, [](NpcActPanelScript& p) { p.Move({0, -1, 0}); });
    on(_forwardButton, [](NpcActPanelScript& p) { p.Move({0, 0, 1}); });
    on(_backButton, [](NpcActPanelScript& p) { p.Move({0, 0, -1}); });
    on(_leftButton, [](NpcActPanelScript& p) { p.Move({-1, 0, 0}); });
    on(_rightButton, [](NpcActPanelScript& p) { p.Move({1, 0, 0}); });
    // The two camera buttons send the same directions as up and down; Move picks what they act on
    // from the toggle.
    on(_cameraUpButton, [](NpcActPanelScript& p) { p.Move({0, 1, 0}); });
    on(_cameraDownButton, [](NpcActPanelScript& p) { p.Move({0, -1, 0}); });
    on(_rotationRButton, [](NpcActPanelScript& p) { p.Rotate({0, 1, 0}); });
    on(_rotationLButton, [](NpcActPanelScript& p) { p.Rotate({0, -1, 0}); });
    on(_scaleUpButton, [](NpcActPanelScript& p) { p.ScaleNPC(p.scaleSpeed); });
    on(_scaleDownButton, [](NpcActPanelScript& p) { p.ScaleNPC(-p.scaleSpeed); });
    on(_switchButton, [](NpcActPanelScript& p) {
        // Read before the switch, because the direction panel takes over the joystick panel's old
        // state; with both panels set, exactly one is shown.
        const bool joystickShown = p.joyStickPanel && p.joyStickPanel->activeSelf();
        if (p.joyStickPanel) p.joyStickPanel->SetActive(!joystickShown);
        if (p.directionPanel) p.directionPanel->SetActive(joystickShown);
    });
    if (toggleGroupController) {
        // A handler that is already there is kept and called first.
        auto previous = toggleGroupController->onToggleChanged;
        toggleGroupController->onToggleChanged = [self, previous](engine::Toggle* toggle) {
            if (previous) previous(toggle);
            if (self) self->OnToggleSelected(toggle);
        };
    }
}

bool NpcActPanelScript::isNpcToggleSelect() const {
    engine::Toggle* selected = toggleGroupController ? toggleGroupController->GetSelectToggle() : nullptr;
    return selected && selected->gameObject()->name == "NPCToggle";
}

GameObject* NpcActPanelScript::Target() const {
    return isNpcToggleSelect() ? GlobalNPCScript::chattingNPC.get() : _cameraBody.get();
}

std::string NpcActPanelScript::PosePath(const std::string& base, int number) {
    char digits[16];
    // 3 gives "03" and 12 gives "12"; the buffer has room for any 32-bit int with its sign.
    std::snprintf(digits, sizeof digits, "%02d", number);
    return base + digits;
}

void NpcActPanelScript::SetActStatus(int status) {
    if (_chatSample) _chatSample->SetNpcActStatus(status);
}

void NpcActPanelScript::RefreshActItemListView(int act_status, const std::string& path_base, int index_start,
                                               int index_end) {
    if (!itemPrefab || !layoutGroup) return;
    engine::Ref<NpcActPanelScript> self(this);
    // The prefab itself stays in the list as the reset entry. Its listeners are dropped first, or
    // each refresh would add one more ResetAction to a single press.
    if (auto* reset = itemPrefab->GetComponent<engine::Button>()) {
        reset->onClick.RemoveAllListeners();
        reset->onClick.AddListener([self] { if (self) self->ResetAction(); });
    }
    engine::Transform* parent = layoutGroup->transform();
    // Goes backwards, because DestroyImmediate takes the child out at once and would shift the
    // indexes still to be visited.
    for (int i = parent->childCount() - 1; i >= 0; --i) {
        GameObject* child = parent->GetChild(i)->gameObject();
        if (child != itemPrefab.get()) engine::Object::DestroyImmediate(child);
    }
    for (int number = index_start; number <= index_end; ++number) {
        GameObject* entry = engine::Object::Instantiate(itemPrefab.get(), parent);
        if (engine::Transform* label = entry->transform()->Find("Text"))
            if (auto* text = label->gameObject()->GetComponent<engine::Text>()) text->text = std::to_string(number);
        if (auto* button = entry->GetComponent<engine::Button>()) {
            button->onClick.RemoveAllListeners();
            const std::string path = PosePath(path_base, number);
            // The path is captured by value, because the press comes after this loop has ended.
            button->onClick.AddListener([self, act_status, path] { if (self) self->PoseAction(act_status, path); });
        }
    }
}

void NpcActPanelScript::PoseAction(int act_status, const std::string& path) {
    SetActStatus(act_status);
    if (isNpcToggleSelect()) {
        GlobalNPCScript::UpdateNPCAnimator(GlobalNPCScript::chattingNPC.get(), path);
        return;
    }
    if (perspectScript) perspectScript->SwitchToPerspFirstMode();
    GlobalNPCScript::UpdateNPCAnimator(_cameraBody.get(), path);
}

void NpcActPanelScript::ResetAction() {
    SetActStatus(0);
    if (isNpcToggleSelect()) {
        if (perspectScript) perspectScript->SwitchToPerspRoundMode();
        GlobalNPCScript::UpdateNPCAnimator(GlobalNPCScript::chattingNPC.get(), kDefaultPath);
        return;
    }
    if (perspectScript) perspectScript->SwitchToPerspFreeMode();
    GlobalNPCScript::UpdateNPCAnimator(_cameraBody.get(), kDefaultPath);
}

void NpcActPanelScript::OnToggleSelected(engine::Toggle* toggle) {
    if (!perspectScript) return;
    // Anything but CameraToggle, a null toggle included, gives the round view.
    if (toggle && toggle->gameObject()->name == "CameraToggle") perspectScript->SwitchToPerspFreeMode();
    else perspectScript->SwitchToPerspRoundMode();
}

void NpcActPanelScript::Move(const Vector3& direction) {
    // Matches the exact unit vectors that the buttons send. Only these take the camera's own speed
    // and height limits; sideways moves of the camera body use moveSpeed, as the character does.
    const bool vertical = direction == Vector3(0, 1, 0) || direction == Vector3(0, -1, 0);
    if (!isNpcToggleSelect() && vertical) {
        MoveCamera(direction);
        return;
    }
    if (GameObject* target = Target())
        target->transform()->SetPosition(target->transform()->position() +
                                         direction * moveSpeed * engine::Time::deltaTime());
}

void NpcActPanelScript::MoveCamera(const Vector3& direction) {
    const float dt = engine::Time::deltaTime();
    if (_cameraBody) {
        Vector3 p = _cameraBody->transform()->position() + direction * cameraMoveSpeed * dt;
        p.y = std::clamp(p.y, minHeight, maxHeight);
        _cameraBody->transform()->SetPosition(p);
    }
    // Moves even without a camera body, so the rotation centre follows the same buttons, held
    // between -2 and 10.
    CameraRotate::sCameraRotateCenter =
        std::clamp(CameraRotate::sCameraRotateCenter + direction.y * cameraMoveSpeed * dt, -2.0f, 10.0f);
}

void NpcActPanelScript::Rotate(const Vector3& direction) {
    if (GameObject* target = Target()) target->transform()->Rotate(direction * rotationSpeed * engine::Time::deltaTime());
}

void NpcActPanelScript::ScaleNPC(float scaleDelta) {
    GameObject* target = Target();
    if (!target) return;
    Vector3 s = target->transform()->localScale() + Vector3(scaleDelta, scaleDelta, scaleDelta);
    // Clamped axis by axis, so a target with unequal scales can change its proportions at a limit.
    target->transform()->SetLocalScale(ClampEach(s, minScale, maxScale));
}

void NpcActPanelScript::Update() {
    if (!joystick) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const float dt = engine::Time::deltaTime();
    Vector3 forward = Flat(camera->transform()->forward());
    Vector3 right = Flat(camera->transform()->right());
    // Normalized again, so the stick gives a direction only: a tilt of 0.2 moves as fast as a full
    // one. The length is then 1 or 0, so the 0.1 below merely separates moving from resting.
    Vector3 direction = Flat(forward * joystick->Vertical() + right * joystick->Horizontal());
    const bool moving = direction.magnitude() > 0.1f;
    if (!isNpcToggleSelect()) {
        if (moving) {
            GlobalNPCScript::isNpcMoving = true;
            if (_cameraBody)
                _cameraBody->transform()->SetPosition(_cameraBody->transform()->position() +
                                                      direction * _joyMoveSpeed * dt);
        } else if (GlobalNPCScript::isNpcMoving) {
            GlobalNPCScript::isNpcMoving = false;
        }
        return;
    }
    GameObject* npc = GlobalNPCScript::chattingNPC.get();
    if (!npc) return;
    if (moving) {
        GlobalNPCScript::isNpcMoving = true;
        // Tells a walk of the character from a move of the camera body, which sets only
        // isNpcMoving. OnDisable resets the animation just for the former.
        walking_ = true;
        GlobalNPCScript::UpdateNPCAnimator(npc, kWalkPath);
        engine::Transform* t = npc->transform();
        t->SetPosition(t->position() + direction * _joyMoveSpeed * dt);
        // Closes a share of dt * 10 of the gap each frame: 0.2 at 0.02 seconds, and all of it from
        // 0.1 seconds on.
        Vector3 turned = Vector3::Lerp(t->forward(), direction, std::clamp(dt * 10.0f, 0.0f, 1.0f));
        // Turning right around with a share of 0.5 gives a zero vector, which is no facing, so the
        // old one is kept for that frame.
        if (turned.magnitude() > 0.00001f) t->SetForward(turned);
    } else if (GlobalNPCScript::isNpcMoving) {
        // Clearing the flag makes this run once per walk and not in every idle frame.
        GlobalNPCScript::isNpcMoving = false;
        walking_ = false;
        GlobalNPCScript::UpdateNPCAnimator(npc, kDefaultPath);
    }
}

void NpcActPanelScript::OnDisable() {
    // A walk cut short by closing the panel ends here, not at the next opening.
    if (!GlobalNPCScript::isNpcMoving) return;
    GlobalNPCScript::isNpcMoving = false;
    if (walking_ && GlobalNPCScript::chattingNPC)
        GlobalNPCScript::UpdateNPCAnimator(GlobalNPCScript::chattingNPC.get(), kDefaultPath);
    walking_ = false;
}

// ---- RotateCamera

void RotateCamera::Start() {
    engine::Ref<RotateCamera> self(this);
    if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener([self] { if (self) self->Step(); });
}

void RotateCamera::SetRoll(float roll) {
    if (!mainCamera) return;
    Vector3 e = mainCamera->transform()->eulerAngles();
    mainCamera->transform()->SetEulerAngles({e.x, e.y, roll});
}

void RotateCamera::Step() {
    static constexpr float kRoll[4] = {-90.0f, 180.0f, 90.0f, 0.0f};
    // Keeps the index inside kRoll whatever the field holds; 7 is taken as 3.
    const int state = std::clamp(currentRotationState, 0, 3);
    SetRoll(kRoll[state]);
    // Starting from state 0, successive presses give -90, 180, 90 and 0 degrees and then begin
    // again.
    currentRotationState = (state + 1) % 4;
}

void RotateCamera::OnDisable() { SetRoll(0.0f); }

// ---- MicrophoneFollow

void MicrophoneFollow::LateUpdate() {
    if (!handBone) return;
    // The position offset is in world axes and does not turn with the hand, while the rotation
    // offset is applied in the hand's own axes.
    transform()->SetPosition(handBone->position() + positionOffset);
    transform()->SetRotation(handBone->rotation() * engine::Quaternion::Euler(rotationOffset));
}

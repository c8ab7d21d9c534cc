/*
 * Polls the pointer in Update and turns it into pats, clicks, window drags and portrait toggles on
 * the character. In desk-pet mode DeskPetUpdate reads the buttons from the desktop service and
 * finds presses and releases by comparing them with the held flags. Otherwise the first touch or
 * the left mouse button leads to Pat, which counts quick taps. Both paths share MousePos, the tap
 * count and the last tap time. A held flag has to be set before its press handler runs, because
 * the tap checks test _isLeftDown.
 */
#include "stage/DeskPetMouseController.h"

#include "character/NPCClick.h"
#include "chat/ChatSample.h"
#include "chat/StageServices.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/Desktop.h"
#include "engine/Graphic.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/PlayerPrefs.h"
#include "engine/Screen.h"
#include "engine/Services.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "shell/GlobalConstants.h"
#include "stage/DeskPet.h"

using engine::Input;
using engine::Vector3;

namespace {

Vector3 Pointer() {
    if (Input::touchCount() > 0) {
        auto p = Input::GetTouch(0).position;
        return {p.x, p.y, 0.0f};
    }
    return Input::mousePosition();
}

engine::IDesktopWindow& Window() { return engine::Services::Get<engine::IDesktopWindow>(); }

const char* Flag(bool b) { return b ? "True" : "False"; }

}  // namespace

long long DeskPetMouseController::NowMillis() {
    return static_cast<long long>(engine::Time::realtimeSinceStartupAsDouble() * 1000.0);
}

// Clears the held and drag flags only; the tap count and the last tap time carry over.
void DeskPetMouseController::Init() {
    _isLeftDown = _isRightDown = _isMiddleDown = false;
    _hasDragged = false;
}

bool DeskPetMouseController::IsDeskPetObjectHit() const { return GetDeskPetHitObject() != nullptr; }

bool DeskPetMouseController::IsDeskPetObjectHit(const Vector3& position) const {
    return GetDeskPetHitObject(position) != nullptr;
}

engine::GameObject* DeskPetMouseController::GetDeskPetHitObject() const { return GetDeskPetHitObject(Pointer()); }

// Null when there is no main camera, when the ray meets nothing, or when the object it reports is
// not tagged NPC.
engine::GameObject* DeskPetMouseController::GetDeskPetHitObject(const Vector3& position) const {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return nullptr;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(position), hit)) return nullptr;
    engine::GameObject* object = hit.collider->gameObject();
    return object->CompareTag("NPC") ? object : nullptr;
}

bool DeskPetMouseController::IsHitUIHit() const {
    Vector3 p = Pointer();
    engine::Graphic* g = engine::UI::Raycast({p.x, p.y});
    return g && g->gameObject()->CompareTag("HitUI");
}

Vector3 DeskPetMouseController::MousePosToWorldPos(const Vector3& p) const {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return p;
    const float depth = camera->WorldToScreenPoint(p).z;
    return camera->ScreenToWorldPoint({p.x, p.y, depth});
}

Vector3 DeskPetMouseController::RefreshMousePos() {
    MousePos = Pointer();
    return MousePos;
}

void DeskPetMouseController::Update() {
    if (StageModeFlags::s_isDeskPetMode) {
        DeskPetUpdate();
        return;
    }
    if (Input::touchCount() > 0) {
        const engine::Touch touch = Input::GetTouch(0);
        if (touch.phase == engine::TouchPhase::Began) {
            // Set before TouchKeyDown, because Pat sends nothing while this flag is false.
            _isLeftDown = true;
            _leftDownPos = TouchKeyDown();
        } else if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) {
            _isLeftDown = false;
        }
        return;
    }
    HandleMouseInput();
}

// Sends the pat message when a press on the character follows the last press within 500 ms. With
// presses at 1000, 1400 and 2000 ms, the second has count 2 and elapsed 400, so it sends; the
// third has elapsed 600, so the count falls back to 1, and a press at 2300 would send again.
// Sending does not reset the count, so each further quick tap sends too.
void DeskPetMouseController::Pat(const Vector3& position, const char* prefix) {
    const bool chatting = chatSample && chatSample->isChatting;
    long long elapsed = 0;
    if (IsDeskPetObjectHit(position) && !chatting) {
        ++_leftDownCountPet;
        if (_leftDownCountPet >= 2 && _isLeftDown &&
            engine::PlayerPrefs::GetInt(GlobalConstants::KEY_APP_SETTING_NPC_TOUCH_INTERACT, 1) == 1) {
            elapsed = NowMillis() - _leftLastClickTimestampPet;
            if (elapsed <= LongClickThreshold) {
                if (chatSample) chatSample->SendInteractChat("我摸了摸你", 1);
            } else {
                _leftDownCountPet = 1;
            }
            engine::Debug::Log(std::string(prefix) + " _isLeftDown=" + Flag(_isLeftDown) + ",_leftDownCountPet=" +
                               std::to_string(_leftDownCountPet) + ",timeThreshold=" + std::to_string(elapsed));
        }
    }
    // Stamped on a miss and during a chat too, so the next interval runs from the last press
    // wherever it landed.
    _leftLastClickTimestampPet = NowMillis();
}

Vector3 DeskPetMouseController::TouchKeyDown() {
    MousePos = Pointer();
    Pat(MousePos, "TouchKeyDown");
    return MousePos;
}

Vector3 DeskPetMouseController::MouseKeyDownNotDeskPet(MouseKey key) {
    MousePos = Input::mousePosition();
    if (key != MouseKey::Left) {
        _leftDownCountPet = 0;
        return MousePos;
    }
    Pat(MousePos, "MouseKeyDown");
    return MousePos;
}

void DeskPetMouseController::HandleMouseInput() {
    if (Input::GetMouseButtonDown(0)) {
        _isLeftDown = true;
        _leftDownPos = MouseKeyDownNotDeskPet(MouseKey::Left);
    } else if (Input::GetMouseButtonUp(0)) {
        _isLeftDown = false;
    }
}

// ---- desk-pet mode (the desktop path)

void DeskPetMouseController::DeskPetUpdate() {
    auto& os = engine::Services::Get<engine::IDesktopPointer>();
    const bool overCharacter = IsDeskPetObjectHit();
    // The UI is asked only when the character is not hit, so SetHit never gets both as true.
    const bool overHitUI = !overCharacter && IsHitUIHit();
    Window().SetHit(overCharacter, overHitUI);
    const bool portraitShown = chatCanvasPortrait && chatCanvasPortrait->activeSelf();
    const float wheel = Input::GetAxis("Mouse ScrollWheel");
    if (!portraitShown && overCharacter && wheel != 0.0f) Window().ScaleWindow(wheel);

    struct Button {
        MouseKey key;
        int vk;
        bool* held;
        Vector3* downPos;
    };
    Button buttons[] = {{MouseKey::Left, VK_LBUTTON, &_isLeftDown, &_leftDownPos},
                        {MouseKey::Right, VK_RBUTTON, &_isRightDown, &_rightDownPos},
                        {MouseKey::Middle, VK_MBUTTON, &_isMiddleDown, &_middleDownPos}};
    for (Button& b : buttons) {
        if (os.GetAsyncKeyState(b.vk) == 0) continue;
        // The first poll that finds the button down is the press; on later polls, a pointer that
        // has left MousePos makes it a drag.
        if (!*b.held) {
            *b.held = true;
            *b.downPos = MouseKeyDown(b.key);
        } else if ((Pointer() - MousePos).sqrMagnitude() >= 1e-10f) {
            MouseKeyDrag(b.key);
            // Only a left drag over the character starts moving the window; other drags just raise
            // MouseDragEvent.
            if (b.key == MouseKey::Left && !_hasDragged && IsDeskPetObjectHit()) setDragStatus(true);
        }
    }
    for (Button& b : buttons) {
        if (os.GetAsyncKeyState(b.vk) != 0 || !*b.held) continue;
        *b.held = false;
        // Order matters: MouseKeyUp stores the release position in MousePos for the click test
        // below and reads _hasDragged to tell a right click from a drag, so the drag is cleared
        // last.
        MouseKeyUp(b.key);
        // A click needs the release at practically the press position: a move of one pixel gives a
        // squared distance of 1, far above the limit.
        if (!_hasDragged && (*b.downPos - MousePos).sqrMagnitude() < 1e-10f) MouseKeyClickEvent.Invoke(b.key);
        setDragStatus(false);
    }
    // Comes after the releases, so the window stops following in the same update in which the drag
    // ends.
    if (_hasDragged) {
        int x = 0, y = 0;
        if (os.GetCursorPos(x, y)) {
            point = {x, y};
            Window().FollowCursor(x, y, engine::Screen::width, engine::Screen::height);
        }
    }
}

// Desk-pet counterpart of Pat: a second press within the threshold opens the portrait instead of
// sending a message, and the touch setting is not consulted.
Vector3 DeskPetMouseController::MouseKeyDown(MouseKey key) {
    MousePos = Pointer();
    if (key == MouseKey::Left) {
        long long elapsed = 0;
        if (IsDeskPetObjectHit() && !(chatSample && chatSample->isChatting)) {
            ++_leftDownCountPet;
            if (_leftDownCountPet >= 2 && _isLeftDown) {
                elapsed = NowMillis() - _leftLastClickTimestampPet;
                if (elapsed <= LongClickThreshold) HandleDoubleClickPet();
                else _leftDownCountPet = 1;
            }
        }
        engine::Debug::Log(std::string("MouseKeyDown _isLeftDown=") + Flag(_isLeftDown) + ",_leftDownCountPet=" +
                           std::to_string(_leftDownCountPet) + ",timeThreshold=" + std::to_string(elapsed));
        _leftLastClickTimestampPet = NowMillis();
    } else {
        // A right or middle press breaks the tap sequence, so the next left press on the character
        // counts as the first.
        _leftDownCountPet = 0;
    }
    MouseKeyDownEvent.Invoke(key, MousePos);
    return MousePos;
}

void DeskPetMouseController::MouseKeyDrag(MouseKey key) {
    MousePos = Pointer();
    MouseDragEvent.Invoke(key, MousePos);
}

void DeskPetMouseController::MouseKeyUp(MouseKey key) {
    MousePos = Pointer();
    MouseKeyUpEvent.Invoke(key, MousePos);
    if (key != MouseKey::Right || _hasDragged) return;
    engine::GameObject* hit = GetDeskPetHitObject();
    if (!hit) return;
    if (npcClick) npcClick->SetChattingNPC(hit);
    if (chatCanvasPortrait) {
        chatCanvasPortrait->SetActive(!chatCanvasPortrait->activeSelf());
        Window().SetOverlayShown(chatCanvasPortrait->activeSelf());
    }
}

void DeskPetMouseController::setDragStatus(bool dragged) {
    _hasDragged = dragged;
    // While the portrait is open the flag still changes, but the window is not told.
    if (!chatCanvasPortrait || !chatCanvasPortrait->activeSelf()) Window().SetDragging(dragged);
}

void DeskPetMouseController::HandleDoubleClickPet() {
    if (chatCanvasPortrait) chatCanvasPortrait->SetActive(true);
}

/*
 * Gathers input events in a queue and turns them into the state of one frame in BeginFrame.
 * Queries read that state, so an event becomes visible only after the next BeginFrame, while key
 * downs, key ups, scroll and mouse movement last a single frame. Events may be queued from other
 * threads because the mutex guards the queue. Queries take no lock, so they belong on the thread
 * that calls BeginFrame.
 */
#include "engine/Input.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <variant>

namespace engine {
namespace {

struct KeyEvent {
    KeyCode key;
    bool down;
};
struct MouseMove {
    Vector3 position;
};
struct ScrollEvent {
    Vector2 delta;
};
struct TouchEvent {
    int fingerId;
    Vector2 position;
    enum Kind { Begin, Move, End } kind;
};
using Event = std::variant<KeyEvent, MouseMove, ScrollEvent, TouchEvent>;

struct State {
    std::mutex mutex;
    std::vector<Event> queued;
    // held lasts until the release, while down and up hold only this frame's changes.
    std::set<KeyCode> held, down, up;
    Vector3 mouse, mouseDelta;
    Vector2 scroll;
    std::vector<Touch> touches;
    bool touchSupported = true;
};

State& S() {
    static State s;
    return s;
}

// Mouse buttons live in the same sets as keys, so GetKey sees them and anyKey counts them.
KeyCode MouseKey(int button) {
    switch (button) {
        case 0: return KeyCode::Mouse0;
        case 1: return KeyCode::Mouse1;
        case 2: return KeyCode::Mouse2;
        default: return KeyCode::None;
    }
}

void Queue(Event e) {
    std::lock_guard lock(S().mutex);
    S().queued.push_back(std::move(e));
}

}  // namespace

bool Input::GetKey(KeyCode key) { return S().held.count(key) > 0; }
bool Input::GetKeyDown(KeyCode key) { return S().down.count(key) > 0; }
bool Input::GetKeyUp(KeyCode key) { return S().up.count(key) > 0; }
bool Input::anyKey() { return !S().held.empty(); }
bool Input::anyKeyDown() { return !S().down.empty(); }

bool Input::GetMouseButton(int button) { return GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) { return GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(MouseKey(button)); }
Vector3 Input::mousePosition() { return S().mouse; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }

float Input::GetAxis(const std::string& axisName) {
    auto& s = S();
    // Mouse and wheel axes are scaled by 0.1: a move of 30 pixels gives 3.
    if (axisName == "Mouse X") return s.mouseDelta.x * 0.1f;
    if (axisName == "Mouse Y") return s.mouseDelta.y * 0.1f;
    if (axisName == "Mouse ScrollWheel") return s.scroll.y * 0.1f;
    // Two keys for the same direction count once and opposite directions cancel: A with the left
    // arrow gives -1, A with D gives 0. The value jumps without smoothing.
    auto pair = [&](KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
        float v = 0;
        if (GetKey(pos1) || GetKey(pos2)) v += 1;
        if (GetKey(neg1) || GetKey(neg2)) v -= 1;
        return v;
    };
    if (axisName == "Horizontal") return pair(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
    if (axisName == "Vertical") return pair(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
    // An unknown axis name reads as 0, without an error.
    return 0;
}

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
    auto& t = S().touches;
    // A bad index gives a default Touch instead of failing.
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<size_t>(index)];
}

bool Input::touchSupported() { return S().touchSupported; }
void Input::SetTouchSupported(bool value) { S().touchSupported = value; }

void Input::PressKey(KeyCode key) { Queue(KeyEvent{key, true}); }
void Input::ReleaseKey(KeyCode key) { Queue(KeyEvent{key, false}); }
void Input::PressMouseButton(int button) { Queue(KeyEvent{MouseKey(button), true}); }
void Input::ReleaseMouseButton(int button) { Queue(KeyEvent{MouseKey(button), false}); }
void Input::MoveMouse(const Vector3& position) { Queue(MouseMove{position}); }
void Input::Scroll(const Vector2& delta) { Queue(ScrollEvent{delta}); }
void Input::BeginTouch(int fingerId, const Vector2& position) { Queue(TouchEvent{fingerId, position, TouchEvent::Begin}); }
void Input::MoveTouch(int fingerId, const Vector2& position) { Queue(TouchEvent{fingerId, position, TouchEvent::Move}); }
void Input::EndTouch(int fingerId) { Queue(TouchEvent{fingerId, {}, TouchEvent::End}); }

// Events still waiting in the queue are dropped too, and touches vanish without an Ended phase.
void Input::Reset() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.queued.clear();
    s.held.clear();
    s.down.clear();
    s.up.clear();
    s.mouse = s.mouseDelta = Vector3();
    s.scroll = Vector2();
    s.touches.clear();
    s.touchSupported = true;
}

// Call once per frame, before anything asks for input; a second call would wipe the downs and ups
// of the first.
void Input::BeginFrame(float deltaTime) {
    auto& s = S();
    std::vector<Event> events;
    {
        std::lock_guard lock(s.mutex);
        // Swapping keeps the lock short, and events that arrive during processing wait for the
        // next frame.
        events.swap(s.queued);
    }
    s.down.clear();
    s.up.clear();
    s.scroll = Vector2();
    const Vector3 previousMouse = s.mouse;
    // Touches that ended last frame are gone; the others stand still unless moved below.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2();
        t.deltaTime = deltaTime;
    }
    for (auto& e : events) {
        if (auto* k = std::get_if<KeyEvent>(&e)) {
            // Repeated presses of a held key give no new down, and releasing a key that is not
            // held gives no up. A press and release within one frame sets both down and up, but
            // leaves the key out of held.
            if (k->down && !s.held.count(k->key)) {
                s.held.insert(k->key);
                s.down.insert(k->key);
            } else if (!k->down && s.held.count(k->key)) {
                s.held.erase(k->key);
                s.up.insert(k->key);
            }
        } else if (auto* m = std::get_if<MouseMove>(&e)) {
            s.mouse = m->position;
        } else if (auto* w = std::get_if<ScrollEvent>(&e)) {
            s.scroll = s.scroll + w->delta;
        } else if (auto* te = std::get_if<TouchEvent>(&e)) {
            auto it = std::find_if(s.touches.begin(), s.touches.end(),
                                   [&](const Touch& t) { return t.fingerId == te->fingerId; });
            if (te->kind == TouchEvent::Begin) {
                // A second Begin for a finger already in the list is ignored.
                if (it != s.touches.end()) continue;
                Touch t;
                t.fingerId = te->fingerId;
                t.position = te->position;
                t.deltaTime = deltaTime;
                t.phase = TouchPhase::Began;
                s.touches.push_back(t);
            } else if (it != s.touches.end()) {
                if (te->kind == TouchEvent::Move) {
                    // Several moves in one frame add up: from 10 to 14 to 20 gives a delta of 10.
                    it->deltaPosition = it->deltaPosition + (te->position - it->position);
                    it->position = te->position;
                    // A touch that starts and moves in the same frame stays Began, so its start is
                    // not missed.
                    if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
                } else {
                    // The ended touch stays listed for this frame so callers can see it, and the
                    // next BeginFrame removes it.
                    it->phase = TouchPhase::Ended;
                }
            }
        }
    }
    // Measured over the whole frame, so it covers all moves, and it is zero when the mouse did not
    // move.
    s.mouseDelta = s.mouse - previousMouse;
}

}  // namespace engine

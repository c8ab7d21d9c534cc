#pragma once
// Keys, mouse and touches. Headless: the program or a test feeds events (PressKey, MoveMouse,
// BeginTouch...), which take effect at the input phase of the next frame; the queries then
// answer for that whole frame, as on a device.
#include <string>
#include <vector>

#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace engine {

enum class KeyCode {
    None, Backspace, Tab, Return, Escape, Space, Delete,
    UpArrow, DownArrow, RightArrow, LeftArrow,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Mouse0, Mouse1, Mouse2,
    Home, End,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    float deltaTime = 0;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    // 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels from the bottom left of the screen.
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();

    // "Mouse X" / "Mouse Y": pointer movement this frame times 0.1; "Mouse ScrollWheel": wheel
    // movement times 0.1; "Horizontal" / "Vertical": -1, 0 or 1 from the arrow and WASD keys.
    static float GetAxis(const std::string& axisName);
    static float GetAxisRaw(const std::string& axisName) { return GetAxis(axisName); }

    static int touchCount();
    static Touch GetTouch(int index);
    static bool touchSupported();
    static void SetTouchSupported(bool value);

    // ---- feeding events ----
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    static void PressMouseButton(int button);
    static void ReleaseMouseButton(int button);
    static void MoveMouse(const Vector3& position);
    static void Scroll(const Vector2& delta);
    static void BeginTouch(int fingerId, const Vector2& position);
    static void MoveTouch(int fingerId, const Vector2& position);
    static void EndTouch(int fingerId);
    // Clears every state and queued event.
    static void Reset();

    // Called by the Player at the start of each frame.
    static void BeginFrame(float deltaTime);
};

}  // namespace engine

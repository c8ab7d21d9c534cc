#pragma once
// Pointer and keyboard events for the canvases. The window feeds it (a test may too); positions
// are screen pixels from the bottom left. A press goes to the topmost graphic under the pointer
// (UI::Raycast) and from there to the nearest widget up its hierarchy: EventTrigger entries get
// PointerDown and PointerUp, a release over the pressed widget is a click (Button, Toggle,
// Dropdown), a slider follows the pointer, a press on an input field gives it the keyboard
// focus. A move beyond the drag threshold drags the nearest ScrollRect (and no click follows);
// the wheel scrolls the ScrollRect under the pointer. Text and keys go to the focused field;
// Return ends its edit.
#include <string>

#include "engine/Input.h"
#include "engine/Vector2.h"

namespace engine {

class GameObject;
class InputField;

class EventSystem {
public:
    static void PointerDown(const Vector2& position);
    static void PointerMove(const Vector2& position);
    static void PointerUp(const Vector2& position);
    // Wheel notches: y > 0 away from the user (shows what is above).
    static void Wheel(const Vector2& position, const Vector2& delta);

    // Committed text (typed characters, or an input method's result) for the focused field.
    static void TextInput(const std::string& utf8);
    // An input method's text being composed, shown in the focused field until committed.
    static void Composition(const std::string& utf8);
    // Editing keys for the focused field: Backspace, Delete, arrows, Home, End, Return, and with
    // control A (select all), C, X and V (clipboard through the window).
    static void Key(KeyCode key, bool shift, bool control);

    static InputField* focused();
    // Moves the focus (ending the edit of the field that had it); null drops it.
    static void SetFocus(InputField* field);

    // The object that would take a press at `position` (the raycast's hit), or null.
    static GameObject* PointerTarget(const Vector2& position);

    // Pixels a press must move before it becomes a drag.
    static inline float pixelDragThreshold = 10.0f;

    // Forgets the press and the focus (between tests).
    static void Reset();
};

}  // namespace engine

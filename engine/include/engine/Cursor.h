#pragma once

namespace engine {

enum class CursorLockMode { None, Locked, Confined };

// The mouse pointer's state: locked to the window's centre (hidden by the window while locked)
// or free, and whether it is drawn. The window applies it each frame.
class Cursor {
public:
    static inline CursorLockMode lockState = CursorLockMode::None;
    static inline bool visible = true;
};

}  // namespace engine

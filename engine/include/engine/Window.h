#pragma once
// The program's window (SDL2 with an OpenGL 3.3 core context). While it is open, each frame
// takes the window's events at the input phase (pointer and keys to engine::Input and the
// EventSystem, text and input-method composition to the focused field, resizes to Screen) and
// at the end of the frame draws every enabled camera, then the canvases, into the screen buffer
// and shows it. Closing the window asks the running Player to quit.
#include <string>

#include "engine/Rect.h"

namespace engine {

struct WindowOptions {
    int width = 720;
    int height = 1280;
    std::string title = "parlora";
    bool hidden = false;  // made but not shown (tests)
};

class Window {
public:
    // False when no display can be had (no DISPLAY or WAYLAND_DISPLAY, or SDL or OpenGL fail):
    // one line is logged and the program stays headless. Rendering made before moves into the
    // window's context.
    static bool Open(const WindowOptions& options = {});
    // Frees the renderer's objects and the window; rendering is headless again afterwards.
    static void Close();
    static bool isOpen();
    // Why the last Open failed.
    static const std::string& unavailableReason();

    // Whether the user closed the window (the Player was asked to quit).
    static bool closeRequested();
    static int framesShown();

    // Text input for the focused field: the input method's window goes near `area` (screen
    // pixels from the bottom left).
    static void SetTextInput(bool on, const Rect& area);
    static std::string GetClipboardText();
    static void SetClipboardText(const std::string& text);

    // One frame's parts (the frame hooks call these).
    static void PumpEvents();
    static void Present();
};

}  // namespace engine

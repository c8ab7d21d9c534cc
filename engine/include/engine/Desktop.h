#pragma once
// The desktop's window layer and its global pointer state, for a scene shown alone on the
// desktop. Both are services: the window stand-in records every request it is given; the pointer
// stand-in reports the cursor and the button states that were set on it (the OS answers them
// whether or not the window has the focus).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Services.h"

namespace engine {

class IDesktopWindow {
public:
    virtual ~IDesktopWindow() = default;
    virtual void SetDeskPet(int width, int height) = 0;
    virtual void DisableDeskPet() = 0;
    virtual void SetMouseThrough(bool enable) = 0;
    virtual void ScaleWindow(float scale) = 0;
    virtual void SetWindowPos(int x, int y) = 0;
    virtual void MoveWindowPos(int x, int y) = 0;
    // The pointer is over a scene object that takes clicks or a pointer-capturing element (else
    // clicks pass through).
    virtual void SetHit(bool overObject, bool overHitUI) = 0;
    virtual void SetDragging(bool dragging) = 0;
    // The window follows the cursor (screen size given for the bounds).
    virtual void FollowCursor(int x, int y, int screenWidth, int screenHeight) = 0;
    // A canvas over the scene is shown or hidden.
    virtual void SetOverlayShown(bool shown) = 0;
    class Recording;
    using Default = Recording;
};

class IDesktopWindow::Recording : public IDesktopWindow {
public:
    std::vector<std::string> calls;  // "SetDeskPet 400x600", "SetMouseThrough 1", ...
    bool deskPet = false;
    bool mouseThrough = false;
    int x = 0, y = 0;

    void SetDeskPet(int w, int h) override {
        deskPet = true;
        calls.push_back("SetDeskPet " + std::to_string(w) + "x" + std::to_string(h));
    }
    void DisableDeskPet() override {
        deskPet = false;
        calls.push_back("DisableDeskPet");
    }
    void SetMouseThrough(bool enable) override {
        mouseThrough = enable;
        calls.push_back(std::string("SetMouseThrough ") + (enable ? "1" : "0"));
    }
    void ScaleWindow(float scale) override { calls.push_back("ScaleWindow " + std::to_string(scale)); }
    void SetWindowPos(int nx, int ny) override {
        x = nx;
        y = ny;
        calls.push_back("SetWindowPos " + std::to_string(nx) + "," + std::to_string(ny));
    }
    void MoveWindowPos(int dx, int dy) override {
        x += dx;
        y += dy;
        calls.push_back("MoveWindowPos " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void SetHit(bool overObject, bool overHitUI) override {
        mouseThrough = !overObject && !overHitUI;
    }
    void SetDragging(bool dragging) override { calls.push_back(std::string("SetDragging ") + (dragging ? "1" : "0")); }
    void FollowCursor(int cx, int cy, int, int) override {
        x = cx;
        y = cy;
        calls.push_back("FollowCursor " + std::to_string(cx) + "," + std::to_string(cy));
    }
    void SetOverlayShown(bool shown) override {
        calls.push_back(std::string("SetOverlayShown ") + (shown ? "1" : "0"));
    }
};

// The operating system's cursor position and asynchronous key state.
class IDesktopPointer {
public:
    virtual ~IDesktopPointer() = default;
    // 16-bit key state of a virtual key: non-zero while it is held.
    virtual std::int16_t GetAsyncKeyState(int vKey) = 0;
    virtual bool GetCursorPos(int& x, int& y) = 0;
    class Fed;
    using Default = Fed;
};

class IDesktopPointer::Fed : public IDesktopPointer {
public:
    std::map<int, bool> held;
    int cursorX = 0, cursorY = 0;
    bool cursorAvailable = true;

    std::int16_t GetAsyncKeyState(int vKey) override {
        auto it = held.find(vKey);
        return it != held.end() && it->second ? static_cast<std::int16_t>(0x8000) : 0;
    }
    bool GetCursorPos(int& x, int& y) override {
        if (!cursorAvailable) return false;
        x = cursorX;
        y = cursorY;
        return true;
    }
};

}  // namespace engine

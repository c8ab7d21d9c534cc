/*
 * Puts the engine on screen through SDL2 and OpenGL 3.3, or leaves it running headless when no
 * window can be had. One shared state, reached through W(), holds the window, its context and the
 * two frame hooks. Open moves the renderer into the window's context and registers the hooks; from
 * then on the input phase of a frame drains SDL's queue into Input and EventSystem, and its end
 * draws the cameras and the UI and swaps. Close undoes this in an order that keeps the context
 * alive until the renderer has shut down.
 */
#include "engine/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <map>

#include "RenderDevice.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Cursor.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/UI.h"

namespace engine {

namespace {

// A null window means closed, and most entry points return early on it. The failure text,
// closeRequested and the frame count outlive Close and are reset by the next Open that has to
// create a window.
struct WindowState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Player::HookId inputHook = -1, drawHook = -1;
    bool closeRequested = false;
    bool textInput = false;
    int frames = 0;
    std::string failure;
    // SDL's finger ids mapped to the small touch ids handed to Input. An entry lives from finger
    // down to finger up, or until Close.
    std::map<SDL_FingerID, int> fingers;
    // Not reset by Close, so touches after a reopening do not repeat earlier ids.
    int nextFinger = 0;
};

WindowState& W() {
    static WindowState w;
    return w;
}

// Returns false so that Open can end with it. It releases nothing: the caller must undo its SDL
// steps first, and must copy SDL's error text before that, since later SDL calls may replace it.
bool Fail(const std::string& reason) {
    W().failure = reason;
    Debug::Log("Window: " + reason + "; running headless");
    return false;
}

// Takes the size in drawable pixels, which on a high-density display is larger than the window's
// own size. A zero side leaves the last size standing, so Screen is not set to zero here.
void FollowSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(W().window, &w, &h);
    if (w > 0 && h > 0) {
        Screen::width = w;
        Screen::height = h;
    }
}

KeyCode MapKey(SDL_Keycode k) {
    // Works by offset, SDLK_c giving A + 2, so KeyCode must keep A to Z, and likewise Alpha0 to
    // Alpha9, in unbroken order.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        // None tells PumpEvents to drop the key.
        default: return KeyCode::None;
    }
}

// SDL's pixels count from the top; the engine's from the bottom.
Vector2 ToScreen(int x, int y) {
    // Mouse events come in window units while Screen counts pixels, hence the scale. With an
    // 800x600 window and a 1600x1200 Screen, (10, 0) becomes (20, 1199) and y 599 becomes 1. A
    // zero window side falls back to scale 1 instead of dividing by zero.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(W().window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(Screen::width) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(Screen::height) / static_cast<float>(wh) : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(Screen::height - 1) - static_cast<float>(y) * sy};
}

// SDL gives fingers as fractions of the window, so no window size is needed: (0.25, 0.25) on an
// 800x600 Screen is (200, 450).
Vector2 FingerToScreen(float nx, float ny) {
    return {nx * static_cast<float>(Screen::width), (1.0f - ny) * static_cast<float>(Screen::height)};
}

// SDL numbers the middle button before the right one; the engine has right as 1 and middle as 2.
// Other buttons give -1.
int MouseButton(Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; }

// With neither the window nor the sound left, SDL is shut down whole (its D-Bus connection too).
void QuitVideo() {
    // SDL counts subsystem starts, so this releases one start of video and leaves the sound alone.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO) == 0) SDL_Quit();
}

}  // namespace

bool Window::Open(const WindowOptions& options) {
    WindowState& w = W();
    if (w.window) return true;
    w.failure.clear();
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // An explicitly named driver counts as a display, which lets a run ask for the offscreen
    // driver without a desktop.
    if (!(display && *display) && !(wayland && *wayland) && !(driver && *driver)) return Fail("no display");
    // Hints have to be set before SDL starts. This one keeps SDL from catching SIGINT and SIGTERM
    // and turning them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint("SDL_SHUTDOWN_DBUS_ON_QUIT", "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(std::string("no display (") + SDL_GetError() + ")");
    const char* current = SDL_GetCurrentVideoDriver();
    // SDL may fall back to a driver that shows nothing. Unless the environment named a driver,
    // that counts as having no display.
    if (!(driver && *driver) && current && (std::string(current) == "offscreen" || std::string(current) == "dummy")) {
        QuitVideo();
        return Fail("no display");
    }
    // SDL reads these attributes when it creates the window and the context, so they must come
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, options.width), std::max(1, options.height), flags);
    if (!w.window) {
        std::string e = SDL_GetError();
        QuitVideo();
        return Fail("no window (" + e + ")");
    }
    w.context = SDL_GL_CreateContext(w.window);
    if (!w.context) {
        std::string e = SDL_GetError();
        SDL_DestroyWindow(w.window);
        w.window = nullptr;
        QuitVideo();
        return Fail("no OpenGL 3.3 core context (" + e + ")");
    }
    // The renderer moves into the window's context.
    render::Device::Shutdown();
    SDL_GL_MakeCurrent(w.window, w.context);
    // Swaps do not wait for the display's refresh, so Present does not pace the frame loop.
    SDL_GL_SetSwapInterval(0);
    render::Device::UseCurrentContext(true);
    // Getting the device is the test that this context can render. On failure the steps so far are
    // undone, and both pointers go back to null so that isOpen stays false and Open can be tried
    // again.
    if (!render::Device::Get("Window")) {
        render::Device::UseCurrentContext(false);
        render::Device::Shutdown();
        SDL_GL_DeleteContext(w.context);
        SDL_DestroyWindow(w.window);
        w.context = nullptr;
        w.window = nullptr;
        QuitVideo();
        return Fail("the window's OpenGL does not render");
    }
    // SDL may start with text input switched on; SetTextInput relies on textInput matching SDL's
    // real state.
    SDL_StopTextInput();
    w.textInput = false;
    w.closeRequested = false;
    w.frames = 0;
    FollowSize();
    // Registered last, when nothing can fail any more, so a failed Open leaves no hook behind.
    // Close needs both ids.
    w.inputHook = Player::AddFrameHook([] { PumpEvents(); }, FramePhase::Input);
    w.drawHook = Player::AddFrameHook([] { Present(); }, FramePhase::EndOfFrame);
    Debug::Log("Window: " + std::to_string(Screen::width) + "x" + std::to_string(Screen::height) + " on " +
               (current ? current : "?"));
    return true;
}

void Window::Close() {
    WindowState& w = W();
    if (!w.window) return;
    // The hooks go first, so no later frame pumps or draws through a window being taken down.
    Player::RemoveFrameHook(w.inputHook);
    Player::RemoveFrameHook(w.drawHook);
    EventSystem::Reset();
    // OpenGL calls act on whichever context is current, so the window's must be current while the
    // renderer shuts down, and released before it is deleted.
    SDL_GL_MakeCurrent(w.window, w.context);
    render::Device::Shutdown();
    render::Device::UseCurrentContext(false);
    SDL_GL_MakeCurrent(w.window, nullptr);
    SDL_GL_DeleteContext(w.context);
    SDL_DestroyWindow(w.window);
    w.context = nullptr;
    w.window = nullptr;
    w.fingers.clear();
    QuitVideo();
}

bool Window::isOpen() { return W().window != nullptr; }
// The reference points into the shared state, so a later Open can change the text behind it.
const std::string& Window::unavailableReason() { return W().failure; }
bool Window::closeRequested() { return W().closeRequested; }
int Window::framesShown() { return W().frames; }

void Window::SetTextInput(bool on, const Rect& area) {
    WindowState& w = W();
    if (!w.window) return;
    if (on) {
        // SDL wants the top edge, counted downwards: on a 600 high Screen an area with y 100 and
        // height 30 has yMax 130 and starts at 470. The rectangle is sent on each call, so it can
        // follow a moving field while input stays on.
        SDL_Rect r{static_cast<int>(area.x), static_cast<int>(static_cast<float>(Screen::height) - area.yMax()),
                   static_cast<int>(area.width), static_cast<int>(area.height)};
        SDL_SetTextInputRect(&r);
        if (!w.textInput) SDL_StartTextInput();
    } else if (w.textInput) {
        SDL_StopTextInput();
    }
    w.textInput = on;
}

namespace {
// Without a window the clipboard is the process's own.
std::string& HeadlessClipboard() {
    static std::string text;
    return text;
}
}  // namespace

std::string Window::GetClipboardText() {
    if (!W().window) return HeadlessClipboard();
    char* text = SDL_GetClipboardText();
    // Copied before the free, because SDL hands over a buffer the caller must release with
    // SDL_free.
    std::string out = text ? text : "";
    SDL_free(text);
    // One line only.
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

void Window::SetClipboardText(const std::string& text) {
    if (W().window) SDL_SetClipboardText(text.c_str());
    else HeadlessClipboard() = text;
}

void Window::PumpEvents() {
    WindowState& w = W();
    if (!w.window) return;
    // The pointer as the app set it: a locked one stays at the centre, hidden.
    const bool locked = Cursor::lockState == CursorLockMode::Locked;
    // Changed only when it differs, so the mouse mode is not set again each frame.
    if (static_cast<bool>(SDL_GetRelativeMouseMode()) != locked) SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    const int shown = Cursor::visible && !locked ? SDL_ENABLE : SDL_DISABLE;
    if (SDL_ShowCursor(SDL_QUERY) != shown) SDL_ShowCursor(shown);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                w.closeRequested = true;
                Application::Quit();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    w.closeRequested = true;
                    Application::Quit();
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    // Done inside the loop, so pointer events later in the same queue are already
                    // converted with the new size.
                    FollowSize();
                }
                break;
            case SDL_MOUSEMOTION: {
                const Vector2 p = ToScreen(e.motion.x, e.motion.y);
                Input::MoveMouse({p.x, p.y, 0});
                EventSystem::PointerMove(p);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const Vector2 p = ToScreen(e.button.x, e.button.y);
                const int b = MouseButton(e.button.button);
                // The position goes in before the button, so a press or release is seen where it
                // happened. A button without a mapping still moves the pointer.
                Input::MoveMouse({p.x, p.y, 0});
                if (b < 0) break;
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    Input::PressMouseButton(b);
                    // Only the left button drives the UI; right and middle reach Input alone.
                    if (b == 0) EventSystem::PointerDown(p);
                } else {
                    Input::ReleaseMouseButton(b);
                    if (b == 0) EventSystem::PointerUp(p);
                }
                break;
            }
            case SDL_MOUSEWHEEL: {
                int mx = 0, my = 0;
                // The place comes from SDL's current mouse state, as the event is used for its
                // amounts only.
                SDL_GetMouseState(&mx, &my);
                const Vector2 delta{static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)};
                Input::Scroll(delta);
                EventSystem::Wheel(ToScreen(mx, my), delta);
                break;
            }
            case SDL_FINGERDOWN: {
                const int id = w.nextFinger++;
                w.fingers[e.tfinger.fingerId] = id;
                Input::BeginTouch(id, FingerToScreen(e.tfinger.x, e.tfinger.y));
                break;
            }
            case SDL_FINGERMOTION:
                // A finger without an entry, such as one already down before the window was
                // reopened, is ignored.
                if (auto it = w.fingers.find(e.tfinger.fingerId); it != w.fingers.end())
                    Input::MoveTouch(it->second, FingerToScreen(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (auto it = w.fingers.find(e.tfinger.fingerId); it != w.fingers.end()) {
                    Input::EndTouch(it->second);
                    w.fingers.erase(it);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const KeyCode k = MapKey(e.key.keysym.sym);
                if (e.type == SDL_KEYDOWN) {
                    // Auto-repeat is kept from Input, so a held key is pressed once there, but
                    // repeats still go to EventSystem below: holding Backspace sends it again and
                    // again.
                    if (!e.key.repeat && k != KeyCode::None) Input::PressKey(k);
                    const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0, control = (e.key.keysym.mod & KMOD_CTRL) != 0;
                    if (k != KeyCode::None) EventSystem::Key(k, shift, control);
                } else if (k != KeyCode::None) {
                    Input::ReleaseKey(k);
                }
                break;
            }
            // Typed characters arrive here and not through the key events, so keyboard layout and
            // input methods are already applied.
            case SDL_TEXTINPUT: EventSystem::TextInput(e.text.text); break;
            case SDL_TEXTEDITING: EventSystem::Composition(e.edit.text); break;
            default: break;
        }
    }
}

void Window::Present() {
    WindowState& w = W();
    if (!w.window) return;
    auto* device = render::Device::Get("Window");
    if (!device) return;
    const int width = std::max(1, Screen::width), height = std::max(1, Screen::height);
    // The frame is built in an offscreen buffer of Screen's size and copied to the window
    // afterwards.
    GLuint fbo = device->ScreenFramebuffer(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* camera : Camera::allCameras()) camera->Render();
    UI::Draw();
    // Both bindings are set explicitly, so the copy does not depend on what the cameras or the UI
    // left bound.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w.window, &dw, &dh);
    glViewport(0, 0, dw, dh);
    // Colour alone is copied. If Screen and the drawable differ in size, the picture is stretched
    // to fill the window.
    glBlitFramebuffer(0, 0, width, height, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(w.window);
    // Counted after the swap, so frames skipped by the early returns do not count.
    ++w.frames;
}

}  // namespace engine

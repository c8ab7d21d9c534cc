#pragma once
// The rendering device: an OpenGL 3.3 core context made on first use on the main thread (EGL,
// surfaceless when headless, so no display or GPU is needed).
#include <string>

namespace engine {

struct Graphics {
    // Makes the context when there is none yet; false, with the reason logged, when rendering is
    // unavailable (PARLORA_NO_GL=1 switches it off).
    static bool IsAvailable();
    // "4.5 (Core Profile) Mesa ..." and the renderer's name; empty when unavailable.
    static std::string deviceVersion();
    static std::string deviceName();
    // Why rendering is unavailable (empty while it is not known to be).
    static std::string unavailableReason();
    // Destroys the context (and forgets a failure); the next render makes a new one.
    static void Shutdown();
};

}  // namespace engine

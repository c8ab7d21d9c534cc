#pragma once

#include <functional>

// Hands-free listening as the chat hub sees it: whether it runs, and pausing it for a turn.
// The voice-activity bridge sets the flag and the hooks.
class VadPlugin {
public:
    static inline bool isVading = false;
    static inline std::function<void()> onPause;
    static inline std::function<void()> onResume;

    static void Pause() {
        if (onPause) onPause();
    }
    static void Resume() {
        if (onResume) onResume();
    }
};

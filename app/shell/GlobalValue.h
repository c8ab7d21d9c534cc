#pragma once
// App-wide mode flags, all false at start-up.

class GlobalValue {
public:
    static inline bool isDramaMode = false;      // while a drama panel is enabled
    static inline bool is2D = false;             // never set: every 2D branch stays inactive
    static inline bool isCaptureMode = false;    // while the screenshot panel is enabled
    static inline bool isCaptureARMode = false;  // neither read nor written
};

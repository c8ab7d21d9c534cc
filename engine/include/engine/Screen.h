#pragma once

namespace engine {

// The display's size in pixels. Headless: set by the program or a test.
struct Screen {
    static inline int width = 1920;
    static inline int height = 1080;
};

}  // namespace engine

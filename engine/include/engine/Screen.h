#pragma once

namespace engine {

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

// Values of Screen::sleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// The display's size in pixels. Headless: set by the program or a test.
struct Screen {
    static inline int width = 1920;
    static inline int height = 1080;
    // The orientation last asked for, and the screen's sleep time-out.
    static inline ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    static inline int sleepTimeout = SleepTimeout::SystemSetting;

    // Turns the screen: between a portrait and a landscape orientation, width and height swap.
    static void SetOrientation(ScreenOrientation value) {
        auto portrait = [](ScreenOrientation o) {
            return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
        };
        if (value != ScreenOrientation::AutoRotation && portrait(value) != (height > width)) {
            int w = width;
            width = height;
            height = w;
        }
        orientation = value;
    }
};

}  // namespace engine

#pragma once

namespace engine {

// Frame times of the running Player, in seconds. On the virtual clock `realtimeSinceStartup`
// advances with the frames too.
class Time {
public:
    static float time();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float fixedTime();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static double timeAsDouble();
    static int frameCount();
    static float timeScale();
    static float maximumDeltaTime();
    static bool inFixedTimeStep();

    static void SetFixedDeltaTime(float seconds);
    static void SetTimeScale(float scale);
    static void SetMaximumDeltaTime(float seconds);
};

}  // namespace engine

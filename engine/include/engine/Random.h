#pragma once
// The engine's random numbers: one generator for the main thread, seedable for tests.
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint32_t seed);
    // A float in [min, max], both ends included.
    static float Range(float min, float max);
    // An int in [min, max), max excluded (min when max <= min).
    static int Range(int min, int max);
    // A float in [0, 1].
    static float value() { return Range(0.0f, 1.0f); }
};

}  // namespace engine

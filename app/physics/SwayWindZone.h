#pragma once

#include <memory>
#include <random>

#include "engine/Vector3.h"

namespace SwayRuntime {

// The one wind source of the bone physics: a horizontal direction that drifts slowly at random
// and a strength that pulses with time and distance from the origin.
class SwayWindZone {
public:
    static constexpr float granularity = 0.005f;
    static inline std::unique_ptr<SwayWindZone> windZone;

    float time = 0;
    engine::Vector3 randomVec;

    // The wind at a position; advances the drift. Main thread only.
    static engine::Vector3 getaddForceForce(const engine::Vector3& position);

    // The drift's random source; seeded alike in every run so repeated runs match.
    std::mt19937 random{20240611u};
};

// A uniform random point inside the unit sphere.
engine::Vector3 RandomInsideUnitSphere(std::mt19937& random);

}  // namespace SwayRuntime

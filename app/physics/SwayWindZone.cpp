/*
 * Makes the shared wind sample: each call turns one common direction a little, then scales it by a
 * pulse that depends on the asking position and the current time.
 */
#include "physics/SwayWindZone.h"

#include <cmath>

#include "engine/Time.h"

namespace SwayRuntime {

engine::Vector3 RandomInsideUnitSphere(std::mt19937& random) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (;;) {
        engine::Vector3 v(u(random), u(random), u(random));
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

namespace {
engine::Vector3 Unit(const engine::Vector3& v) {
    float m = v.magnitude();
    return m > 0.00001f ? v / m : engine::Vector3();
}
}  // namespace

engine::Vector3 SwayWindZone::getaddForceForce(const engine::Vector3& position) {
    if (!windZone) windZone = std::make_unique<SwayWindZone>();
    SwayWindZone& w = *windZone;
    w.time = engine::Time::time();
    w.randomVec += RandomInsideUnitSphere(w.random) * granularity;
    w.randomVec.y = 0;
    w.randomVec = Unit(w.randomVec);
    engine::Vector3 direction = Unit(w.randomVec);
    // Maps the sine from -1 .. 1 to a strength of 0 .. 0.5, so the wind does not reverse.
    float strength = std::sin(position.magnitude() + w.time) * 0.25f + 0.25f;
    return direction * strength;
}

}  // namespace SwayRuntime

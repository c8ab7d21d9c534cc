/*
 * Gives static access to the clock values held in the world's time state, which every getter and
 * setter here reaches through T(). Times are stored there in the types shown by the casts and
 * narrowed to float on return; the AsDouble variants skip that narrowing.
 */
#include "engine/Time.h"

#include "World.h"

namespace engine {
namespace {
detail::TimeState& T() { return detail::world().timeState; }
}  // namespace

float Time::time() { return static_cast<float>(T().time); }
double Time::timeAsDouble() { return T().time; }
float Time::deltaTime() { return static_cast<float>(T().deltaTime); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(T().unscaledDeltaTime); }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(T().realtime); }
double Time::realtimeSinceStartupAsDouble() { return T().realtime; }
int Time::frameCount() { return T().frameCount; }
float Time::timeScale() { return T().timeScale; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
bool Time::inFixedTimeStep() { return T().inFixedStep; }

void Time::SetFixedDeltaTime(float seconds) {
    // Zero, negative and NaN steps fail the comparison and leave the old step in place.
    if (seconds > 0) T().fixedDeltaTime = seconds;
}
void Time::SetTimeScale(float scale) {
    // Zero is accepted here, unlike in the other two setters.
    if (scale >= 0) T().timeScale = scale;
}
void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0) T().maximumDeltaTime = seconds;
}

}  // namespace engine

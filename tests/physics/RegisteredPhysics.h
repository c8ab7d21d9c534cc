#pragma once
// Tests that load models through the model build with their bone physics.
#include "model/SwayPMXRuntimeGenerate.h"
#include "physics/SwayPMXRuntimeGenerate.h"

namespace physics_test {

// While it lives, the model build ends with the bone-physics step.
struct Registered {
    Registered() { SwayRuntime::Mono::SwayPMXRuntimeGenerate::Register(); }
    ~Registered() { ::SwayPMXRuntimeGenerate::SetGenerator(nullptr); }
};

}  // namespace physics_test

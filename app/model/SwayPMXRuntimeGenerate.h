#pragma once
// The model build's one call into the bone physics. The bone physics registers its generator
// with SetGenerator; until one is registered Generate does nothing.
#include <functional>
#include <vector>

namespace engine {
class Transform;
}
namespace Figura::Rendo3D {
class MMDModel;
}

class SwayPMXRuntimeGenerate {
public:
    // Bone objects in file order and the model component being built. Called once per build, on
    // the main thread, as the build's last step; an exception fails the build.
    using Generator =
        std::function<void(const std::vector<engine::Transform*>& bones, Figura::Rendo3D::MMDModel& mmdModel)>;

    static void Generate(const std::vector<engine::Transform*>& bones, Figura::Rendo3D::MMDModel& mmdModel);

    // Replaces the generator (an empty one turns the call back into nothing); returns the previous.
    static Generator SetGenerator(Generator generator);
    static bool HasGenerator();
};

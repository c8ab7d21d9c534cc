#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "model/RawMMDModel.h"
#include "physics/SwayChainProcessor.h"
#include "physics/SwayRuntimePoint.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace Figura::Rendo3D {
class MMDModel;
}

namespace SwayRuntime::Mono {

// What the physics reads of a built model: the bone objects in file order, the parsed file,
// the model object and the two bone dictionaries of the build.
struct SwayPMXModelView {
    std::vector<engine::Transform*> bones;
    const Figura::Model::RawMMDModel* raw = nullptr;
    engine::GameObject* modelObject = nullptr;
    // Bone objects named after humanoid bones -> their bone index.
    std::unordered_map<engine::Transform*, int> originalBoneIndex;
    // Secondary bone objects -> the humanoid bone object each stands for.
    std::unordered_map<engine::Transform*, engine::Transform*> altOriginalBone;
};

// Turns a model's rigid bodies and joints into points, chains, a controller and colliders.
class SwayPMXRuntimeGenerate {
public:
    static inline const std::string ColliderNameHead = "MMDCollider";

    // MMD bone name -> humanoid bone name (53 entries).
    static const std::unordered_map<std::string, std::string>& MMDBoneNameDictionaryInverse();

    // Fills the model build's physics step with Generate; the program and tests call it once.
    static void Register();
    // What Generate reads of a built model component.
    static SwayPMXModelView ViewOf(const std::vector<engine::Transform*>& bones, Figura::Rendo3D::MMDModel& mmdModel);

    static void Generate(const SwayPMXModelView& model);
    // One slot per bone; empty slots where no point was made or it became a chain root.
    static std::vector<SwayRuntimePoint*> GeneratePoint(const SwayPMXModelView& model);
    static SwayRuntimePoint* BuildSwayRuntimePoint(engine::Transform* bone, const Figura::Model::MMDRigidBody& body,
                                                   const std::unordered_map<engine::Transform*, int>& humanoid);
    static void SearchPointDepth(SwayRuntimePoint* point, const SwaySettingLinker* linker,
                                 std::vector<SwayChainProcessor*>& chains);
    static void GenerateCollider(const SwayPMXModelView& model, const std::vector<SwayRuntimePoint*>& points);
};

}  // namespace SwayRuntime::Mono

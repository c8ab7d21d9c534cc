#pragma once
// Makes a freshly built model humanoid: moves the skin weights of secondary bones onto the
// humanoid bones they stand for, bends the arms and hands into a T-pose, and adds an animator with
// a humanoid avatar and the given controller.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Animator.h"
#include "engine/HumanDescription.h"
#include "engine/MonoBehaviour.h"
#include "engine/RuntimeAnimatorController.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Task.h"
#include "model/MMDModel.h"

class AvatarMaker : public engine::MonoBehaviour {
public:
    static constexpr const char* AvatarNameTail = "Avatar";

    std::shared_ptr<engine::RuntimeAnimatorController> RuntimeAnimatorController;
    engine::Ref<Figura::Rendo3D::MMDModel> model;
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    engine::Ref<engine::Animator> animator;
    // MMD humanoid bone name → the first object bearing it (breadth first).
    std::unordered_map<std::string, engine::Ref<engine::Transform>> humanBoneDictionary;

    void Prepare(Figura::Rendo3D::MMDModel* mmdModel,
                 std::shared_ptr<engine::RuntimeAnimatorController> runtimeAnimatorController = nullptr);

    engine::Task<bool> MakeAvatar();
    engine::Task<bool> FixBoneWeight();
    engine::Task<bool> FixBoneWeight(engine::SkinnedMeshRenderer* renderer);
    // std::runtime_error when a bone the pose needs is missing.
    void EnforceTPose();
    engine::Task<bool> BuildAvatar();

    static std::vector<engine::SkeletonBone> GetTransforms(engine::Transform* t);
    static std::unordered_map<std::string, engine::Ref<engine::Transform>> MakeHumanBoneDictionary(
        engine::Transform* rootTransform);
    static std::unordered_map<std::string, engine::Ref<engine::Transform>> MakeHumanBoneDictionary(
        engine::Transform* rootTransform, const std::vector<std::string>& humanBonesContained);
    // Every humanoid name with an MMD name, in the engine's order, with default limits.
    static std::vector<engine::HumanBone> HumanBones();

private:
    engine::Transform* Bone(const std::string& humanName) const;
};

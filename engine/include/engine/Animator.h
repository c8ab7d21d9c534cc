#pragma once
// Drives a hierarchy from an animator controller through an avatar. Headless: it keeps the
// controller's parameters and finds the humanoid bones; playing motions is left to its users.
#include <memory>
#include <string>
#include <vector>

#include "engine/Avatar.h"
#include "engine/Component.h"
#include "engine/HumanBodyBones.h"
#include "engine/RuntimeAnimatorController.h"

namespace engine {

class Transform;

class Animator : public Behaviour {
public:
    bool applyRootMotion = false;
    float speed = 1.0f;

    const std::shared_ptr<Avatar>& avatar() const { return avatar_; }
    // Binds the humanoid bones (Rebind).
    void SetAvatar(std::shared_ptr<Avatar> avatar);
    const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const { return controller_; }
    // The parameters start at the controller's defaults.
    void SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller);

    // A valid humanoid avatar is set.
    bool isHuman() const { return avatar_ && avatar_->isValid() && avatar_->isHuman(); }
    // The object in the humanoid slot: the first object of the avatar's bone name below this
    // animator's object (breadth first), found at the last Rebind; null without a human avatar,
    // for an unmapped slot, or once the object is gone.
    Transform* GetBoneTransform(HumanBodyBones bone) const;
    // Finds the bones again (after the hierarchy changed).
    void Rebind();

    // Parameters by name. A name the controller lacks (or of another type) logs the warning
    // "Parameter '<name>' does not exist." and changes nothing; reads then give 0 or false.
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // A trigger stays set until something consumes or resets it.
    bool IsTriggerSet(const std::string& name) const;
    int parameterCount() const { return static_cast<int>(values_.size()); }
    const std::vector<AnimatorControllerParameter>& parameters() const;

private:
    struct Value {
        AnimatorControllerParameter parameter;
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    Value* Find(const std::string& name, AnimatorControllerParameterType type, bool warn);
    const Value* Find(const std::string& name, AnimatorControllerParameterType type, bool warn) const;

    std::shared_ptr<Avatar> avatar_;
    std::shared_ptr<RuntimeAnimatorController> controller_;
    std::vector<Value> values_;
    std::vector<Ref<Transform>> bones_;
};

}  // namespace engine

#pragma once
// Drives a hierarchy from an animator controller through an avatar. Headless: it keeps the
// controller's parameters, finds the humanoid bones and keeps layer 0's current state and its
// time (on the game clock); posing the bones from clips is left to its users.
#include <memory>
#include <string>
#include <vector>

#include "engine/Avatar.h"
#include "engine/Component.h"
#include "engine/HumanBodyBones.h"
#include "engine/RuntimeAnimatorController.h"

namespace engine {

class Transform;

// Layer 0's current state: its name, its clip's length and how far it has played (1 = once).
struct AnimatorStateInfo {
    std::string name;
    float length = 0.0f;
    float normalizedTime = 0.0f;
    bool IsName(const std::string& stateName) const { return name == stateName; }
};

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
    // Plays the state of the given hash. Nothing plays motions yet: the call is recorded.
    void Play(int stateHash) { playedStates_.push_back(stateHash); }
    const std::vector<int>& playedStates() const { return playedStates_; }
    int parameterCount() const { return static_cast<int>(values_.size()); }

    // The state playing on a layer (only layer 0 exists): the controller's first state when the
    // controller is set, then the state whose "state" value the Int parameter "state" takes.
    // Empty without a controller or states.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
    // Enters a state by name at the start of its clip; false when there is none.
    bool Play(const std::string& stateName);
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
    void EnterState(int index);
    std::vector<Value> values_;
    int stateIndex_ = -1;
    double stateEnterTime_ = 0.0;
    std::vector<Ref<Transform>> bones_;
    std::vector<int> playedStates_;
};

}  // namespace engine

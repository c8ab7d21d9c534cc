#pragma once
// An animator controller asset as the headless engine keeps it: a name, its parameters with their
// defaults, and the states of layer 0 (name, the clip each plays and its length), the first being
// the default state. Loaded by Resources from a ".controller" file (JSON: {"name": "...",
// "parameters": [{"name": "state", "type": "Int", "default": 0}], "states": [{"name": "Wait",
// "motion": "Wait01", "length": 4.0, "state": 3}]}; the types are "Float", "Int", "Bool" and
// "Trigger"). A state's "state" value enters it whenever the Int parameter "state" takes that
// value; "length" (seconds, default 1) is its clip's length. One clip is made per distinct motion.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Object.h"

namespace engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorState {
    std::string name;
    std::string motion;
    float length = 1.0f;
    std::optional<int> enterState;  // the "state" value that enters it
};

class RuntimeAnimatorController : public Object {
public:
    std::string name;
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorState> states;

    virtual ~RuntimeAnimatorController() = default;

    // Null for text that is not a controller description.
    static std::shared_ptr<RuntimeAnimatorController> Parse(const std::string& text);

    // The clips its states play, one per distinct motion, in state order.
    const std::vector<std::shared_ptr<AnimationClip>>& animationClips() const { return clips_; }
    // The clip state i plays (an override's clip when one is set); null for a bad index.
    virtual std::shared_ptr<AnimationClip> ClipOfState(int i) const;
    // The base clip of a motion name; null when no state plays it.
    std::shared_ptr<AnimationClip> BaseClip(const std::string& motion) const;

protected:
    // Makes the clips from the states.
    void BuildClips();
    std::vector<std::shared_ptr<AnimationClip>> clips_;

protected:
    void DestroyNow() override { life()->alive = false; }
};

// A controller that plays another controller's states and parameters with some of its clips
// replaced. The pairs are (base clip, override clip); a null override plays the base clip.
class AnimatorOverrideController : public RuntimeAnimatorController {
public:
    using ClipPair = std::pair<std::shared_ptr<AnimationClip>, std::shared_ptr<AnimationClip>>;

    AnimatorOverrideController() = default;
    explicit AnimatorOverrideController(std::shared_ptr<RuntimeAnimatorController> controller);

    // The wrapped controller; setting it takes its parameters and states and clears the overrides.
    const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const { return base_; }
    void SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller);

    int overridesCount() const { return static_cast<int>(overrides_.size()); }
    // Every base clip with its override, in the base's clip order.
    void GetOverrides(std::vector<ClipPair>& overrides) const;
    // Sets the overrides of the base clips named in the list; others are kept.
    void ApplyOverrides(const std::vector<ClipPair>& overrides);
    // The override of a base clip (null when none).
    std::shared_ptr<AnimationClip> GetOverride(const std::shared_ptr<AnimationClip>& baseClip) const;

    std::shared_ptr<AnimationClip> ClipOfState(int i) const override;

private:
    std::shared_ptr<RuntimeAnimatorController> base_;
    std::vector<ClipPair> overrides_;
};

}  // namespace engine

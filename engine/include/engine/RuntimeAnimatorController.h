#pragma once
// An animator controller asset as the headless engine keeps it: a name, its parameters with their
// defaults, and its states (name and the motion each plays), the first being the default state.
// Loaded by Resources from a ".controller" file (JSON: {"name": "...", "parameters": [{"name":
// "state", "type": "Int", "default": 0}], "states": [{"name": "Idle", "motion": "..."}]}; the
// types are "Float", "Int", "Bool" and "Trigger").
#include <memory>
#include <string>
#include <vector>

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
};

class RuntimeAnimatorController : public Object {
public:
    std::string name;
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorState> states;

    // Null for text that is not a controller description.
    static std::shared_ptr<RuntimeAnimatorController> Parse(const std::string& text);

protected:
    void DestroyNow() override { life()->alive = false; }
};

}  // namespace engine

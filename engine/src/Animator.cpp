/*
 * Keeps an animator's parameter values and current state, and finds the transforms that stand for
 * an avatar's bones. Setting a controller rebuilds the values and enters its first state; setting
 * an avatar searches the bones again. States change through Play or through the integer parameter
 * named "state", and both restart the clock that the state info is computed from.
 */
#include "engine/Animator.h"

#include <deque>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

void Animator::SetAvatar(std::shared_ptr<Avatar> avatar) {
    avatar_ = std::move(avatar);
    Rebind();
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller) {
    controller_ = std::move(controller);
    // Cleared before the null check, so removing the controller leaves no old parameters and no
    // current state.
    values_.clear();
    stateIndex_ = -1;
    if (!controller_) return;
    if (!controller_->states.empty()) EnterState(0);
    for (const auto& p : controller_->parameters) {
        Value v;
        v.parameter = p;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        // The default flag counts for Bool parameters only; a Trigger starts unset whatever its
        // default says.
        v.b = p.type == AnimatorControllerParameterType::Bool && p.defaultBool;
        values_.push_back(v);
    }
}

void Animator::Rebind() {
    // Every slot is emptied first, so a bone with no match, or an avatar that is not human, yields
    // null rather than an old transform.
    bones_.assign(HumanTrait::BoneCount, Ref<Transform>());
    if (!isHuman() || !gameObject()) return;
    for (int bone = 0; bone < HumanTrait::BoneCount; ++bone) {
        const std::string& name = avatar_->GetBoneName(static_cast<HumanBodyBones>(bone));
        if (name.empty()) continue;
        // Breadth-first from the animator's own transform: when several objects share the bone's
        // name, the one nearest the root wins. Names are compared only here, so objects added or
        // renamed later need another Rebind.
        std::deque<Transform*> queue{transform()};
        while (!queue.empty()) {
            Transform* t = queue.front();
            queue.pop_front();
            if (t->gameObject()->name == name) {
                bones_[bone] = t;
                break;
            }
            for (int i = 0; i < t->childCount(); ++i) queue.push_back(t->GetChild(i));
        }
    }
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    const int i = static_cast<int>(bone);
    if (!isHuman() || i < 0 || i >= static_cast<int>(bones_.size())) return nullptr;
    return bones_[i].get();
}

const std::vector<AnimatorControllerParameter>& Animator::parameters() const {
    // A lasting empty list, because the method returns a reference even without a controller.
    static const std::vector<AnimatorControllerParameter> none;
    return controller_ ? controller_->parameters : none;
}

// Shares the const search; the cast is sound because this object is not const here. The pointer
// leads into values_, so it must not be kept across a change of controller.
Animator::Value* Animator::Find(const std::string& name, AnimatorControllerParameterType type, bool warn) {
    return const_cast<Value*>(static_cast<const Animator*>(this)->Find(name, type, warn));
}

const Animator::Value* Animator::Find(const std::string& name, AnimatorControllerParameterType type, bool warn) const {
    // Name and type must both match: SetFloat on an Int parameter logs the warning and changes
    // nothing.
    for (const auto& v : values_)
        if (v.parameter.name == name && v.parameter.type == type) return &v;
    if (warn) Debug::LogWarning("Parameter '" + name + "' does not exist.");
    return nullptr;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (auto* v = Find(name, AnimatorControllerParameterType::Float, true)) v->f = value;
}
float Animator::GetFloat(const std::string& name) const {
    auto* v = Find(name, AnimatorControllerParameterType::Float, true);
    return v ? v->f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
    auto* v = Find(name, AnimatorControllerParameterType::Int, true);
    if (!v) return;
    const bool changed = v->i != value;
    v->i = value;
    // Only a changed value of "state" can switch states. Going from 0 to 3 enters the first state
    // whose enterState is 3; setting 3 again does not restart it, and a value no state has leaves
    // the current one running.
    if (!changed || name != "state" || !controller_) return;
    const auto& states = controller_->states;
    for (int i = 0; i < static_cast<int>(states.size()); ++i)
        if (states[i].enterState == value) {
            EnterState(i);
            break;
        }
}

void Animator::EnterState(int index) {
    stateIndex_ = index;
    stateEnterTime_ = Time::timeAsDouble();
}

// Restarts the state even when it is already current, and leaves the "state" parameter as it was.
// An unknown name returns false and changes nothing.
bool Animator::Play(const std::string& stateName) {
    if (!controller_) return false;
    const auto& states = controller_->states;
    for (int i = 0; i < static_cast<int>(states.size()); ++i)
        if (states[i].name == stateName) {
            EnterState(i);
            return true;
        }
    return false;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const {
    AnimatorStateInfo info;
    // Only layer 0 exists here; other layers, or no current state, give a default info.
    if (layerIndex != 0 || !controller_ || stateIndex_ < 0 ||
        stateIndex_ >= static_cast<int>(controller_->states.size()))
        return info;
    info.name = controller_->states[stateIndex_].name;
    auto clip = controller_->ClipOfState(stateIndex_);
    info.length = clip ? clip->length : controller_->states[stateIndex_].length;
    const double played = (Time::timeAsDouble() - stateEnterTime_) * speed;
    // Neither wrapped nor clamped: a 2 second clip entered 3 seconds ago at speed 1 gives 1.5. A
    // state without length counts as finished, which also avoids dividing by zero.
    info.normalizedTime = info.length > 0 ? static_cast<float>(played / info.length) : 1.0f;
    return info;
}
int Animator::GetInteger(const std::string& name) const {
    auto* v = Find(name, AnimatorControllerParameterType::Int, true);
    return v ? v->i : 0;
}
void Animator::SetBool(const std::string& name, bool value) {
    if (auto* v = Find(name, AnimatorControllerParameterType::Bool, true)) v->b = value;
}
bool Animator::GetBool(const std::string& name) const {
    auto* v = Find(name, AnimatorControllerParameterType::Bool, true);
    return v && v->b;
}
void Animator::SetTrigger(const std::string& name) {
    // Triggers share the b field with Bools; the flag stays up until ResetTrigger or a new
    // controller.
    if (auto* v = Find(name, AnimatorControllerParameterType::Trigger, true)) v->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
    if (auto* v = Find(name, AnimatorControllerParameterType::Trigger, true)) v->b = false;
}
bool Animator::IsTriggerSet(const std::string& name) const {
    // Asks without the warning, so probing for a trigger the controller lacks stays silent.
    auto* v = Find(name, AnimatorControllerParameterType::Trigger, false);
    return v && v->b;
}

}  // namespace engine

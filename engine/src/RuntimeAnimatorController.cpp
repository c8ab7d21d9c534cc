/*
 * Builds animator controllers and animation clips from JSON text, and lets one controller replace
 * the clips of another. Parsing fills parameters and states, then BuildClips makes one clip per
 * distinct motion name, so it has to run after the states are in place. An override controller
 * copies its base's parameters and states but shares its clip objects, and it finds replacements
 * by clip identity, not by name.
 */
#include "engine/RuntimeAnimatorController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Json.h"

namespace engine {

// Gives null for text that is not a JSON object. Inside the object, malformed entries are skipped
// one at a time and the rest still loads.
std::shared_ptr<RuntimeAnimatorController> RuntimeAnimatorController::Parse(const std::string& text) {
    auto parsed = json::Parse(text);
    if (!parsed || !parsed->is_object()) return nullptr;
    const json::Value& j = *parsed;
    auto controller = std::make_shared<RuntimeAnimatorController>();
    if (auto n = j.find("name"); n != j.end() && n->is_string()) controller->name = n->get<std::string>();
    if (auto ps = j.find("parameters"); ps != j.end() && ps->is_array()) {
        for (const auto& p : *ps) {
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) continue;
            AnimatorControllerParameter param;
            param.name = p["name"].get<std::string>();
            // A missing type means Float, but an unknown type name drops the parameter.
            const std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "Float";
            if (type == "Int") param.type = AnimatorControllerParameterType::Int;
            else if (type == "Bool") param.type = AnimatorControllerParameterType::Bool;
            else if (type == "Trigger") param.type = AnimatorControllerParameterType::Trigger;
            else if (type == "Float") param.type = AnimatorControllerParameterType::Float;
            else continue;
            if (auto d = p.find("default"); d != p.end()) {
                if (d->is_number()) {
                    // A number fills both fields whatever the type: 2.9 gives defaultFloat 2.9 and
                    // defaultInt 2, and 1e12 gives defaultInt 2147483647.
                    param.defaultFloat = d->get<float>();
                    const double v = d->get<double>();  // clamped: a huge number must not overflow
                    param.defaultInt = static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
                } else if (d->is_boolean()) {
                    param.defaultBool = d->get<bool>();
                }
            }
            controller->parameters.push_back(param);
        }
    }
    if (auto ss = j.find("states"); ss != j.end() && ss->is_array()) {
        for (const auto& s : *ss) {
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) continue;
            AnimatorState state;
            state.name = s["name"].get<std::string>();
            if (s.contains("motion") && s["motion"].is_string()) state.motion = s["motion"].get<std::string>();
            if (auto l = s.find("length"); l != s.end() && l->is_number()) {
                const double length = l->get<double>();
                if (std::isfinite(length) && length >= 0) state.length = static_cast<float>(length);
            }
            if (auto e = s.find("state"); e != s.end() && e->is_number_integer()) {
                // Read as 64 bits so the range can be tested: 3000000000 is ignored, not wrapped
                // to a negative int.
                const auto v = e->get<long long>();
                if (v >= INT32_MIN && v <= INT32_MAX) state.enterState = static_cast<int>(v);
            }
            controller->states.push_back(state);
        }
    }
    controller->BuildClips();
    return controller;
}

void RuntimeAnimatorController::BuildClips() {
    // The clips made below are new objects, so override pairs that hold the old ones no longer
    // match.
    clips_.clear();
    for (const auto& state : states) {
        // The first state to name a motion sets the clip's length: two states with motion "Walk"
        // and lengths 1 and 2 give one clip of length 1.
        if (state.motion.empty() || BaseClip(state.motion)) continue;
        auto clip = std::make_shared<AnimationClip>();
        clip->name = state.motion;
        clip->length = state.length;
        clips_.push_back(std::move(clip));
    }
}

std::shared_ptr<AnimationClip> RuntimeAnimatorController::BaseClip(const std::string& motion) const {
    for (const auto& clip : clips_)
        if (clip->name == motion) return clip;
    return nullptr;
}

std::shared_ptr<AnimationClip> RuntimeAnimatorController::ClipOfState(int i) const {
    if (i < 0 || i >= static_cast<int>(states.size())) return nullptr;
    // A state without a motion gives null, as BuildClips makes no clip for an empty name.
    return BaseClip(states[i].motion);
}

AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<RuntimeAnimatorController> controller) {
    SetRuntimeAnimatorController(std::move(controller));
}

void AnimatorOverrideController::SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller) {
    base_ = std::move(controller);
    // Replacements belong to the former base's clips and are dropped with it. Later changes to the
    // base's states or parameters do not show here until this is called again.
    overrides_.clear();
    parameters.clear();
    states.clear();
    clips_.clear();
    if (!base_) return;
    name = base_->name;
    parameters = base_->parameters;
    states = base_->states;
    clips_ = base_->animationClips();
    for (const auto& clip : clips_) overrides_.emplace_back(clip, nullptr);
}

void AnimatorOverrideController::GetOverrides(std::vector<ClipPair>& overrides) const { overrides = overrides_; }

// Clips that are not the base's are ignored, a null override restores the base clip, and the last
// pair wins when a clip is listed twice.
void AnimatorOverrideController::ApplyOverrides(const std::vector<ClipPair>& overrides) {
    for (const auto& [baseClip, overrideClip] : overrides)
        for (auto& pair : overrides_)
            if (pair.first == baseClip) pair.second = overrideClip;
}

// Null both for an unknown clip and for one with no replacement.
std::shared_ptr<AnimationClip> AnimatorOverrideController::GetOverride(const std::shared_ptr<AnimationClip>& baseClip) const {
    for (const auto& pair : overrides_)
        if (pair.first == baseClip) return pair.second;
    return nullptr;
}

std::shared_ptr<AnimationClip> AnimatorOverrideController::ClipOfState(int i) const {
    auto baseClip = RuntimeAnimatorController::ClipOfState(i);
    if (auto replaced = GetOverride(baseClip)) return replaced;
    return baseClip;
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& text) {
    auto parsed = json::Parse(text);
    if (!parsed || !parsed->is_object()) return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    if (auto n = parsed->find("name"); n != parsed->end() && n->is_string()) clip->name = n->get<std::string>();
    if (auto l = parsed->find("length"); l != parsed->end() && l->is_number()) {
        const double length = l->get<double>();
        // A negative length is ignored and the default stays.
        if (std::isfinite(length) && length >= 0) clip->length = static_cast<float>(length);
    }
    if (auto loop = parsed->find("loop"); loop != parsed->end() && loop->is_boolean()) clip->isLooping = loop->get<bool>();
    return clip;
}

}  // namespace engine

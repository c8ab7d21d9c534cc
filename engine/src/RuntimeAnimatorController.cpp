#include "engine/RuntimeAnimatorController.h"

#include <algorithm>

#include "engine/Json.h"

namespace engine {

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
            const std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "Float";
            if (type == "Int") param.type = AnimatorControllerParameterType::Int;
            else if (type == "Bool") param.type = AnimatorControllerParameterType::Bool;
            else if (type == "Trigger") param.type = AnimatorControllerParameterType::Trigger;
            else if (type == "Float") param.type = AnimatorControllerParameterType::Float;
            else continue;
            if (auto d = p.find("default"); d != p.end()) {
                if (d->is_number()) {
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
            controller->states.push_back(state);
        }
    }
    return controller;
}

}  // namespace engine

/*
 * Shaders are looked up as resources under "Shaders/" and built from JSON text holding a render
 * queue and a property table. Parse is lenient: only text that isn't a JSON object gives null,
 * while missing or mistyped parts fall back to defaults.
 */
#include "engine/Shader.h"

#include "engine/Json.h"
#include "engine/Resources.h"

namespace engine {

Shader::Shader(std::string n, int renderQueue) : name(std::move(n)), renderQueue_(renderQueue) {}

std::shared_ptr<Shader> Shader::Find(const std::string& shaderName) {
    if (shaderName.empty()) return nullptr;
    return Resources::Load<Shader>("Shaders/" + shaderName);
}

std::shared_ptr<Shader> Shader::Parse(const std::string& shaderName, const std::string& text) {
    auto parsed = json::Parse(text);
    if (!parsed || !parsed->is_object()) return nullptr;
    const json::Value& j = *parsed;
    // Stays in force when renderQueue is absent or not an integer.
    int queue = 2000;
    if (auto q = j.find("renderQueue"); q != j.end() && q->is_number_integer()) queue = q->get<int>();
    auto shader = std::make_shared<Shader>(shaderName, queue);
    auto props = j.find("properties");
    if (props == j.end() || !props->is_object()) return shader;
    static const std::pair<const char*, ShaderPropertyType> kTypes[] = {
        {"Color", ShaderPropertyType::Color}, {"Vector", ShaderPropertyType::Vector},
        {"Float", ShaderPropertyType::Float}, {"Range", ShaderPropertyType::Range},
        {"Texture", ShaderPropertyType::Texture}, {"Int", ShaderPropertyType::Int}};
    for (auto it = props->begin(); it != props->end(); ++it) {
        ShaderProperty p;
        const json::Value& v = it.value();
        if (!v.is_object()) continue;
        if (auto t = v.find("type"); t != v.end() && t->is_string())
            for (const auto& [typeName, type] : kTypes)
                if (*t == typeName) p.type = type;
        if (auto d = v.find("default"); d != v.end()) {
            if (d->is_number()) {
                p.defaultFloat = d->get<float>();
            } else if (d->is_array()) {
                float c[4] = {0, 0, 0, 0};
                // Short arrays and non-numeric entries leave zeros, and entries past the fourth
                // are ignored: [1, 0.5] becomes (1, 0.5, 0, 0).
                for (std::size_t i = 0; i < 4 && i < d->size(); ++i)
                    if ((*d)[i].is_number()) c[i] = (*d)[i].get<float>();
                p.defaultVector = Vector4(c[0], c[1], c[2], c[3]);
            }
        }
        shader->AddProperty(it.key(), p);
    }
    return shader;
}

}  // namespace engine

#pragma once
// A shader as the headless engine knows it: a name, a default render queue and the properties it
// declares (with their defaults). Shader::Find looks one up by name among the engine's resources.
#include <map>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Vector4.h"

namespace engine {

enum class ShaderPropertyType { Color = 0, Vector = 1, Float = 2, Range = 3, Texture = 4, Int = 5 };

struct ShaderProperty {
    ShaderPropertyType type = ShaderPropertyType::Float;
    Vector4 defaultVector;   // Color and Vector
    float defaultFloat = 0;  // Float, Range and Int
};

class Shader : public Object {
public:
    explicit Shader(std::string name, int renderQueue = 2000);

    std::string name;
    // The queue a material with this shader draws in unless it sets its own.
    int renderQueue() const { return renderQueue_; }
    const std::map<std::string, ShaderProperty>& properties() const { return properties_; }
    void AddProperty(const std::string& propertyName, ShaderProperty property) { properties_[propertyName] = property; }
    bool HasProperty(const std::string& propertyName) const { return properties_.count(propertyName) > 0; }

    // The shader of that name: Resources "Shaders/<name>" (the file <resources>/Shaders/<name>.shader),
    // null when there is none.
    static std::shared_ptr<Shader> Find(const std::string& name);

    // Reads a shader description (JSON: {"renderQueue": 2000, "properties": {"_Color":
    // {"type": "Color", "default": [1, 1, 1, 1]}, "_MainTex": {"type": "Texture"}}}); null for
    // text that is not one.
    static std::shared_ptr<Shader> Parse(const std::string& name, const std::string& text);

protected:
    void DestroyNow() override { life()->alive = false; }

private:
    int renderQueue_;
    std::map<std::string, ShaderProperty> properties_;
};

}  // namespace engine

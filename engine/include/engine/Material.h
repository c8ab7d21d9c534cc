#pragma once
// Shader settings for drawing: a shader, named colour, vector, float, integer and texture
// properties, shader keywords and a render queue. Materials are shared assets; hold them through
// std::shared_ptr.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "engine/Vector2.h"
#include "engine/Vector4.h"

namespace engine {

class Material : public Object {
public:
    // A material may have no shader (the shader was not found); it then draws in queue 2000.
    explicit Material(std::shared_ptr<Shader> shader);
    // Copies shader, properties, keywords, queue and name, with its own identity.
    Material(const Material& source);

    std::string name;

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    // Properties and keywords stay; a queue set on the material stays too.
    void SetShader(std::shared_ptr<Shader> shader) { shader_ = std::move(shader); }

    // The material's own queue, or the shader's while none is set (-1).
    int renderQueue() const;
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

    // Declared by the shader or set on this material.
    bool HasProperty(const std::string& name) const;

    // Colours and vectors share one store, as do floats and ints (SetInt stores a float).
    // A property never set reads as the shader's default, else zero (textures: none, scale 1).
    void SetColor(const std::string& name, const Color& value);
    Color GetColor(const std::string& name) const;
    void SetVector(const std::string& name, const Vector4& value);
    Vector4 GetVector(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInt(const std::string& name, int value) { SetFloat(name, static_cast<float>(value)); }
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    // A true integer property.
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture2D> texture);
    std::shared_ptr<Texture2D> GetTexture(const std::string& name) const;
    void SetTextureScale(const std::string& name, const Vector2& scale);
    Vector2 GetTextureScale(const std::string& name) const;
    void SetTextureOffset(const std::string& name, const Vector2& offset);
    Vector2 GetTextureOffset(const std::string& name) const;
    // Names of the texture properties set on this material.
    std::vector<std::string> GetTexturePropertyNames() const;

    // "_Color", "_MainTex" and its scale and offset.
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& value) { SetColor("_Color", value); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> texture) { SetTexture("_MainTex", std::move(texture)); }
    Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(const Vector2& scale) { SetTextureScale("_MainTex", scale); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(const Vector2& offset) { SetTextureOffset("_MainTex", offset); }

    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    // Enabled keywords in the order they were enabled.
    const std::vector<std::string>& shaderKeywords() const { return keywords_; }

protected:
    void DestroyNow() override;

private:
    struct TextureSlot {
        std::shared_ptr<Texture2D> texture;
        Vector2 scale{1.0f, 1.0f};
        Vector2 offset;
    };
    const ShaderProperty* Declared(const std::string& name) const;

    std::shared_ptr<Shader> shader_;
    int renderQueue_ = -1;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::map<std::string, TextureSlot> textures_;
    std::vector<std::string> keywords_;
};

}  // namespace engine

/*
 * Stores a material's property values in one map per kind, on top of a shared shader. Vector,
 * float and integer getters look for a value set here, then for the shader's declared default,
 * then fall back to zero; texture getters never ask the shader. Colours live in the vector map, so
 * a colour and a vector of the same name are one value.
 */
#include "engine/Material.h"

#include <algorithm>

namespace engine {

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {}

// The maps are copied, so later changes to values stay separate, while the shader and the textures
// are shared with the source through their pointers.
Material::Material(const Material& source)
    : Object(source),
      name(source.name),
      shader_(source.shader_),
      renderQueue_(source.renderQueue_),
      vectors_(source.vectors_),
      floats_(source.floats_),
      ints_(source.ints_),
      textures_(source.textures_),
      keywords_(source.keywords_) {}

int Material::renderQueue() const {
    // A negative value means no override, and the shader decides.
    if (renderQueue_ >= 0) return renderQueue_;
    return shader_ ? shader_->renderQueue() : 2000;
}

// The result points into the shader's property map, so use it at once and do not store it.
const ShaderProperty* Material::Declared(const std::string& n) const {
    if (!shader_) return nullptr;
    auto it = shader_->properties().find(n);
    return it == shader_->properties().end() ? nullptr : &it->second;
}

bool Material::HasProperty(const std::string& n) const {
    return Declared(n) || vectors_.count(n) || floats_.count(n) || ints_.count(n) || textures_.count(n);
}

void Material::SetColor(const std::string& n, const Color& value) { vectors_[n] = static_cast<Vector4>(value); }
Color Material::GetColor(const std::string& n) const { return Color(GetVector(n)); }
void Material::SetVector(const std::string& n, const Vector4& value) { vectors_[n] = value; }

Vector4 Material::GetVector(const std::string& n) const {
    if (auto it = vectors_.find(n); it != vectors_.end()) return it->second;
    const ShaderProperty* p = Declared(n);
    return p ? p->defaultVector : Vector4();
}

void Material::SetFloat(const std::string& n, float value) { floats_[n] = value; }

float Material::GetFloat(const std::string& n) const {
    if (auto it = floats_.find(n); it != floats_.end()) return it->second;
    const ShaderProperty* p = Declared(n);
    return p ? p->defaultFloat : 0.0f;
}

// Kinds do not mix: a value stored by SetFloat is not seen by GetInteger.
void Material::SetInteger(const std::string& n, int value) { ints_[n] = value; }

int Material::GetInteger(const std::string& n) const {
    if (auto it = ints_.find(n); it != ints_.end()) return it->second;
    const ShaderProperty* p = Declared(n);
    // Integers have no default of their own; the float default is truncated, so 2.7 gives 2.
    return p ? static_cast<int>(p->defaultFloat) : 0;
}

void Material::SetTexture(const std::string& n, std::shared_ptr<Texture2D> texture) {
    textures_[n].texture = std::move(texture);
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& n) const {
    auto it = textures_.find(n);
    return it == textures_.end() ? nullptr : it->second.texture;
}

// Setting a scale or offset creates the slot if there is none. The name then shows up in
// HasProperty and GetTexturePropertyNames although GetTexture still returns null.
void Material::SetTextureScale(const std::string& n, const Vector2& scale) { textures_[n].scale = scale; }

Vector2 Material::GetTextureScale(const std::string& n) const {
    auto it = textures_.find(n);
    return it == textures_.end() ? Vector2(1.0f, 1.0f) : it->second.scale;
}

void Material::SetTextureOffset(const std::string& n, const Vector2& offset) { textures_[n].offset = offset; }

Vector2 Material::GetTextureOffset(const std::string& n) const {
    auto it = textures_.find(n);
    return it == textures_.end() ? Vector2() : it->second.offset;
}

std::vector<std::string> Material::GetTexturePropertyNames() const {
    std::vector<std::string> names;
    for (const auto& [n, slot] : textures_) names.push_back(n);
    return names;
}

void Material::EnableKeyword(const std::string& keyword) {
    // Keeps each keyword in the list once, however often it is enabled.
    if (!IsKeywordEnabled(keyword)) keywords_.push_back(keyword);
}

void Material::DisableKeyword(const std::string& keyword) { std::erase(keywords_, keyword); }

bool Material::IsKeywordEnabled(const std::string& keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void Material::DestroyNow() {
    life()->alive = false;
    // Releases this material's hold on its textures and shader. Plain values stay, but getters can
    // no longer fall back to shader defaults.
    textures_.clear();
    shader_.reset();
}

}  // namespace engine

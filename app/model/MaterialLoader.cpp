/*
 * Builds one engine material per model part, in one of two styles. Both load functions follow the
 * same path: they fetch the main texture through the shared texture loader, decide whether the
 * part counts as transparent, create a material from a shader and pass it to a config function
 * that writes the properties. The chosen style is process-wide state kept apart from the loader
 * objects; neither load function consults it, so the caller has to pick the matching one. Pixel
 * scans are remembered per loader object.
 */
#include "model/MaterialLoader.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "engine/Debug.h"
#include "engine/Mathf.h"
#include "engine/PlayerPrefs.h"
#include "engine/Shader.h"
#include "shell/GlobalConstants.h"
#include "shell/ShellHooks.h"

using engine::Color;
using engine::Material;
using engine::Texture2D;
using engine::Vector2;
using Figura::Material::MMDMaterial;
using Figura::Material::SubTextureTypeEnum;

namespace {

// An empty slot means that no style has been set or read yet. As a function-local static it is
// built on first use, whatever the order in which other static objects are initialised.
std::optional<MaterialLoader::MaterialType>& TypeSlot() {
    static std::optional<MaterialLoader::MaterialType> type;
    return type;
}


}  // namespace

bool MMDRendoConfig::DealSwitch(MMDConfigSwitch switchVal, bool configVal) {
    switch (switchVal) {
        case MMDConfigSwitch::AsConfig:
            return configVal;
        case MMDConfigSwitch::ForceTrue:
            return true;
        case MMDConfigSwitch::ForceFalse:
            return false;
    }
    // Reached only by a number cast into the enumeration from outside its three members.
    throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'switchVal')");
}

MaterialLoader::MaterialType MaterialLoader::UseMaterialType() {
    auto& slot = TypeSlot();
    if (!slot) {
        const int stored = engine::PlayerPrefs::GetInt(GlobalConstants::KEY_APP_SETTING_MODEL_RENDER_TYPE, 1);
        // The stored number is not the enumerator's own value: 1 selects MToon10, whose value is
        // 4, while a stored 4 gives Default. The result stays in the slot, so a later change of
        // the preference goes unnoticed until the slot is reset.
        slot = stored == 1 ? MaterialType::MToon10 : MaterialType::Default;
    }
    return *slot;
}

// Fills the slot without writing the preference. If it runs before the first UseMaterialType, the
// preference is not read at all.
void MaterialLoader::SetUseMaterialType(MaterialType type) { TypeSlot() = type; }

void MaterialLoader::ResetUseMaterialType() { TypeSlot().reset(); }

void MaterialLoader::RegisterStyleSetter() {
    // The lambda captures nothing and touches only static state, so the hook depends on no loader
    // object staying alive.
    ShellHooks::SetMaterialStyleSetter([](ShellHooks::MaterialStyle style) {
        SetUseMaterialType(style == ShellHooks::MaterialStyle::Toon ? MaterialType::MToon10 : MaterialType::Default);
    });
}

bool MaterialLoader::IsTextureTransparent(const Texture2D* texture) {
    if (!texture) return false;
    // The scan stops at the first hit, so an opaque texture costs a pass over all its pixels. The
    // byte limit follows from 252 / 255 = 0.988 and 253 / 255 = 0.992: 253 still counts as opaque.
    try {
        // Alpha below 0.99 is a byte of 252 or less.
        for (const engine::Color32& c : texture->GetPixels32())
            if (c.a <= 252) return true;
    } catch (...) {
        return false;  // unreadable pixels
    }
    return false;
}

// The static form scans the texture on each call. The two colour tests come first because they are
// cheap and can spare the scan.
bool MaterialLoader::IsTransparent(const MMDMaterial& m, const Texture2D* mainTexture) {
    return m.DiffuseColor.a < 0.9999f || m.EdgeColor.a < 0.9999f || IsTextureTransparent(mainTexture);
}

// Gives the same answer as IsTransparent, but remembers the pixel result per texture. An edge
// colour with alpha 0.5 is enough to make the part transparent, even when its diffuse colour and
// texture are opaque.
bool MaterialLoader::IsPartTransparent(const MMDMaterial& m, const std::shared_ptr<Texture2D>& mainTexture) {
    if (m.DiffuseColor.a < 0.9999f || m.EdgeColor.a < 0.9999f) return true;
    if (!mainTexture) return false;
    // Parts often share a texture: its pixels are scanned once per build.
    auto it = textureTransparency_.find(mainTexture.get());
    if (it == textureTransparency_.end())
        it = textureTransparency_.emplace(mainTexture.get(), IsTextureTransparent(mainTexture.get())).first;
    return it->second;
}

std::string MaterialLoader::BuildShaderName(bool transparent) {
    return std::string("VRM/") + (transparent ? "UnlitTransparentZWrite" : "UnlitTexture");
}

std::shared_ptr<engine::Shader> MaterialLoader::GetShader(const std::string& name) {
    auto shader = engine::Shader::Find(name);
    // A missing shader is only logged; the null result goes on to the Material constructor in
    // LoadMaterial.
    if (!shader) engine::Debug::LogWarning("Can't find shader " + name);
    return shader;
}

std::shared_ptr<Material> MaterialLoader::LoadMaterial(const MMDMaterial& mmdMaterial, const MMDRendoConfig& config) {
    auto mainTexture = textureLoader_.LoadTexture(mmdMaterial.Texture);
    const bool transparent = IsPartTransparent(mmdMaterial, mainTexture);
    auto material = std::make_shared<Material>(GetShader(BuildShaderName(transparent)));
    ConfigMaterial(*material, mmdMaterial, config, mainTexture);
    return material;
}

// The property and keyword strings are the contract with the shader, so renaming one here means
// renaming it there too.
void MaterialLoader::ConfigMaterial(Material& material, const MMDMaterial& m, const MMDRendoConfig& config,
                                    const std::shared_ptr<Texture2D>& mainTexture) {
    material.SetColor("_Color", m.DiffuseColor);
    material.SetFloat("_Opacity", m.DiffuseColor.a);
    material.SetColor("_AmbColor", m.AmbientColor);
    material.SetColor("_SpecularColor", m.SpecularColor);
    material.SetFloat("_Shininess", m.Shiness);
    material.SetFloat("_OutlineWidth", m.EdgeSize);
    material.SetColor("_OutlineColor", m.EdgeColor);
    if (mainTexture) {
        material.SetMainTexture(mainTexture);
        material.SetMainTextureScale(Vector2(1, 1));
    }
    // The type is tested before the load, so a sub texture marked as off is not fetched in this
    // style.
    if (m.SubTextureType != SubTextureTypeEnum::MatSubTexOff) {
        if (auto sub = textureLoader_.LoadTexture(m.SubTexture)) {
            // This changes the texture object itself, not just this material's use of it: any
            // other material holding the same object gets clamped as well.
            sub->wrapMode = engine::TextureWrapMode::Clamp;
            if (m.SubTextureType == SubTextureTypeEnum::MatSubTexSph) {
                material.SetTexture("_SphereMulTex", sub);
                material.SetTextureScale("_SphereMulTex", Vector2(1, 1));
            } else if (m.SubTextureType == SubTextureTypeEnum::MatSubTexSpa) {
                material.SetTexture("_SphereAddTex", sub);
                material.SetTextureScale("_SphereAddTex", Vector2(1, 1));
            }
        }
    }
    // The two keywords are a pair of which exactly one may be on, so each branch also switches the
    // other one off. ForceFalse gives SELFSHADOW_OFF even for a part that asks for self shadow.
    if (MMDRendoConfig::DealSwitch(config.EnableDrawSelfShadow, m.DrawSelfShadow)) {
        material.EnableKeyword("SELFSHADOW_ON");
        material.DisableKeyword("SELFSHADOW_OFF");
    } else {
        material.EnableKeyword("SELFSHADOW_OFF");
        material.DisableKeyword("SELFSHADOW_ON");
    }
    if (auto toon = textureLoader_.LoadTexture(m.Toon)) {
        toon->wrapMode = engine::TextureWrapMode::Clamp;
        material.SetTexture("_ToonTex", toon);
        material.SetTextureScale("_ToonTex", Vector2(1, 1));
    }
}

// Nothing is taken from the config here, so the self-shadow switch that LoadMaterial honours has
// no effect in this style. The part's toon texture and its ambient and specular colours are not
// used either.
std::shared_ptr<Material> MaterialLoader::LoadMToon10Material(const MMDMaterial& mmdMaterial,
                                                              const MMDRendoConfig& /*config*/) {
    auto mainTexture = textureLoader_.LoadTexture(mmdMaterial.Texture);
    auto material = std::make_shared<Material>(engine::Shader::Find(MToon10ShaderName));
    const bool transparent = IsPartTransparent(mmdMaterial, mainTexture);
    ConfigMToon10Material(*material, mmdMaterial, transparent, mainTexture);
    return material;
}

void MaterialLoader::ConfigMToon10Material(Material& material, const MMDMaterial& m, bool transparent,
                                           const std::shared_ptr<Texture2D>& mainTexture) {
    // A standard exception thrown below is logged and swallowed. The properties set up to that
    // point remain, and LoadMToon10Material still returns the material.
    try {
        engine::Debug::Log("[MToon10] Configuring Material: " + m.Name +
                           ", Transparent: " + (transparent ? "True" : "False"));
        // The flag covers the entire part: a single pixel of alpha 252 in the main texture moves
        // it to the blended set-up and to queue 3000 instead of 2000.
        if (transparent) {
            material.SetInteger("_AlphaMode", 2);
            material.SetInteger("_TransparentWithZWrite", 1);
            material.SetRenderQueue(3000);
            material.EnableKeyword("_ALPHABLEND_ON");
            material.DisableKeyword("_ALPHATEST_ON");
            material.SetFloat("_M_SrcBlend", 5);
            material.SetFloat("_M_DstBlend", 10);
        } else {
            material.SetInteger("_AlphaMode", 0);
            material.SetInteger("_TransparentWithZWrite", 0);
            material.SetRenderQueue(2000);
            material.DisableKeyword("_ALPHABLEND_ON");
            material.DisableKeyword("_ALPHATEST_ON");
            material.SetFloat("_M_SrcBlend", 1);
            material.SetFloat("_M_DstBlend", 0);
            material.SetFloat("_M_ZWrite", 1);
        }
        // The property, the cull mode and the keyword carry one and the same choice and must
        // change together.
        material.SetInteger("_DoubleSided", m.DrawDoubleFace ? 1 : 0);
        material.SetFloat("_M_CullMode", m.DrawDoubleFace ? 0.0f : 2.0f);
        if (m.DrawDoubleFace)
            material.EnableKeyword("MTOON_DOUBLE_SIDED");
        else
            material.DisableKeyword("MTOON_DOUBLE_SIDED");

        Color color = m.DiffuseColor;
        // One channel below 0.8 replaces all three, while alpha is kept: (1.0, 0.5, 0.5, 0.6)
        // becomes (0.95, 0.95, 0.95, 0.6), but (0.85, 0.9, 1.0) passes unchanged. Dark or strongly
        // tinted parts thus take their hue from the texture.
        if (color.r < 0.8f || color.g < 0.8f || color.b < 0.8f) color = Color(0.95f, 0.95f, 0.95f, color.a);
        material.SetColor("_Color", color);
        // Derived from the replaced colour, not from the file's: 0.95 gives a shade of 0.9215.
        // With the same texture bound for both, lit and shaded areas differ only slightly.
        material.SetColor("_ShadeColor", Color(color.r * 0.97f, color.g * 0.97f, color.b * 0.97f, color.a));
        if (mainTexture) {
            material.SetTexture("_MainTex", mainTexture);
            material.SetTexture("_ShadeTex", mainTexture);
        }
        if (m.Shiness > 0) material.SetColor("_RimColor", Color(1.1f, 1.0f, 0.9f, 0.7f));

        bool emissive = false;
        // Unlike ConfigMaterial, this tests the pointer and not the type, so a sub texture of
        // another type is loaded and clamped but bound to nothing.
        if (m.SubTexture) {
            if (auto sub = textureLoader_.LoadTexture(m.SubTexture)) {
                sub->wrapMode = engine::TextureWrapMode::Clamp;
                if (m.SubTextureType == SubTextureTypeEnum::MatSubTexSph) {
                    material.SetTexture("_MatcapTex", sub);
                    material.SetColor("_MatcapColor", Color(1, 1, 1, 1));
                } else if (m.SubTextureType == SubTextureTypeEnum::MatSubTexSpa) {
                    material.SetTexture("_EmissionMap", sub);
                    material.SetColor("_EmissionColor", Color(1, 1, 1, 1));
                    // Set only once the texture has really loaded, so that the keyword is not
                    // enabled without a map.
                    emissive = true;
                }
            }
        }
        if (emissive)
            material.EnableKeyword("_MTOON_EMISSIVEMAP");
        else
            material.DisableKeyword("_MTOON_EMISSIVEMAP");

        material.SetFloat("_GiEqualization", 0.1f);
        material.SetFloat("_IndirectLightIntensity", 0.3f);
        // A shininess of 0 gives a shift of -0.1, 5 gives 0.4, and from 11 on it stays at 1. The
        // toony factor below already reaches its limit of 1 at a shininess of 0.5.
        material.SetFloat("_ShadingShiftFactor", std::clamp(0.1f * m.Shiness - 0.1f, -1.0f, 1.0f));
        material.SetFloat("_ShadingToonyFactor", std::clamp(2.0f * m.Shiness, 0.0f, 1.0f));

        if (m.DrawEdge && m.EdgeSize > 0.0001f) {
            material.SetInteger("_OutlineWidthMode", 1);
            // The cap is reached at an edge size of 0.5: 0.3 gives 0.0003, while 1 gives 0.001 and
            // is cut to 0.0005. PMDReader sets the edge size to 0, so PMD parts take the other
            // branch even when their edge flag is on.
            material.SetFloat("_OutlineWidth", std::clamp(0.001f * m.EdgeSize, 0.0f, 0.0005f));
            material.SetColor("_OutlineColor", m.EdgeColor);
            material.SetFloat("_OutlineLightingMix", 1);
            material.EnableKeyword("_MTOON_OUTLINE_WORLD");
        } else {
            material.SetInteger("_OutlineWidthMode", 0);
            material.SetFloat("_OutlineWidth", 0);
            material.DisableKeyword("_MTOON_OUTLINE_WORLD");
        }
        material.SetFloat("_RimFresnelPower", 5);
        material.SetFloat("_RimLift", 0);
        material.SetFloat("_RimLightingMix", 1);
        material.SetInteger("_RenderQueueOffset", 0);
        material.SetFloat("_M_DebugMode", 0);
        material.SetFloat("_M_EditMode", 1);
        material.DisableKeyword("_MTOON_PARAMETERMAP");
        material.SetTexture("_ShadingShiftTex", nullptr);
        material.SetTexture("_OutlineWidthTex", nullptr);
        material.SetTexture("_UvAnimMaskTex", nullptr);
    } catch (const std::exception& e) {
        engine::Debug::LogError("[MToon10] Error configuring material '" + m.Name + "': " + e.what());
    }
}

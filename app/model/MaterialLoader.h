#pragma once
// One engine material per model part, in the default style (unlit shader with the MMD colours,
// sphere and toon textures) or the MToon10 style.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Material.h"
#include "model/MMDMaterial.h"
#include "model/TextureLoader.h"

enum class MMDConfigSwitch { AsConfig = 0, ForceTrue = 1, ForceFalse = 2 };

struct MMDRendoConfig {
    MMDConfigSwitch EnableDrawSelfShadow = MMDConfigSwitch::AsConfig;
    MMDConfigSwitch EnableCastShadow = MMDConfigSwitch::AsConfig;
    MMDConfigSwitch EnableEdge = MMDConfigSwitch::AsConfig;

    // std::out_of_range naming "switchVal" for a value outside the enumeration.
    static bool DealSwitch(MMDConfigSwitch switchVal, bool configVal);
};

class MaterialLoader {
public:
    enum class MaterialType { Default = 0, MToon = 1, Toon = 2, Celadon = 3, MToon10 = 4 };

    // The style of every model built from now on; read first from the preference
    // "key_app_setting_model_render_type" (default 1: MToon10, anything else: Default).
    static MaterialType UseMaterialType();
    static void SetUseMaterialType(MaterialType type);
    // Forgets the style, so that its next use reads the preference again, as a new run does.
    static void ResetUseMaterialType();
    // Lets the settings panel pick the style through ShellHooks: Toon is MToon10.
    static void RegisterStyleSetter();

    static constexpr const char* MToon10ShaderName = "VRM10/MToon10";

    explicit MaterialLoader(TextureLoader& textureLoader) : textureLoader_(textureLoader) {}

    std::shared_ptr<engine::Material> LoadMaterial(const Figura::Material::MMDMaterial& mmdMaterial,
                                                   const MMDRendoConfig& config);
    std::shared_ptr<engine::Material> LoadMToon10Material(const Figura::Material::MMDMaterial& mmdMaterial,
                                                          const MMDRendoConfig& config);
    void Dispose() { textureLoader_.Dispose(); }

    // A 2D texture with a pixel of alpha below 0.99; false for none and for unreadable pixels.
    static bool IsTextureTransparent(const engine::Texture2D* texture);
    static bool IsTransparent(const Figura::Material::MMDMaterial& m, const engine::Texture2D* mainTexture);
    static std::string BuildShaderName(bool transparent);

private:
    static std::shared_ptr<engine::Shader> GetShader(const std::string& name);
    bool IsPartTransparent(const Figura::Material::MMDMaterial& m, const std::shared_ptr<engine::Texture2D>& mainTexture);
    void ConfigMaterial(engine::Material& material, const Figura::Material::MMDMaterial& m,
                        const MMDRendoConfig& config, const std::shared_ptr<engine::Texture2D>& mainTexture);
    void ConfigMToon10Material(engine::Material& material, const Figura::Material::MMDMaterial& m, bool transparent,
                               const std::shared_ptr<engine::Texture2D>& mainTexture);

    TextureLoader& textureLoader_;
    std::unordered_map<const engine::Texture2D*, bool> textureTransparency_;  // the textures live in the loader's cache
};

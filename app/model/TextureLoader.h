#pragma once
// Resolves the texture paths a model file names to engine textures: found in the model's folder,
// decoded by extension, capped in size, named and cached for one model build. The shared toons
// come from the app's resources.
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/Texture2D.h"
#include "model/MMDMaterial.h"

class TextureLoader {
public:
    static const std::set<std::string>& SysToonNames();
    static constexpr const char* SysToonPath = "Figura/SysToon/";

    TextureLoader(std::string relativePath, int maxTextureSize);

    std::shared_ptr<engine::Texture2D> LoadTexture(const std::shared_ptr<Figura::Material::MMDTexture>& mmdTexture);
    std::shared_ptr<engine::Texture2D> LoadTexture(const std::string& path);
    // Destroys every cached texture except the shared toons.
    void Dispose();

    // "\" becomes "/" (this platform's separator).
    static std::string ReplaceFileSeperator(const std::string& path);
    // Caps the larger side at the maximum, keeping the aspect ratio.
    void RescaleLargeTexture(const std::shared_ptr<engine::Texture2D>& tex) const;

    // The file inside the model's folder that `path` (a relative path from a model file) names,
    // or "" when it names none there: absolute paths, ".." segments and links that lead out of
    // the folder name none.
    std::string ResolveInModelFolder(const std::string& path) const;

    static std::shared_ptr<engine::Texture2D> LoadWithRendo(const std::string& path);
    static std::shared_ptr<engine::Texture2D> LoadBmp(const std::string& path);
    static std::shared_ptr<engine::Texture2D> LoadDds(const std::string& path);
    static std::shared_ptr<engine::Texture2D> LoadTga(const std::string& path);
    static std::shared_ptr<engine::Texture2D> TryLoadWithAllFormats(const std::string& path);

private:
    std::shared_ptr<engine::Texture2D> DoLoadTexture(const std::string& path);

    std::string _relativePath;
    int _maxTextureSize;
    std::unordered_map<std::string, std::shared_ptr<engine::Texture2D>> _textureMap;
};

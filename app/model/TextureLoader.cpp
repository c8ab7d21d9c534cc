/*
 * Turns a texture path from a model file into an engine texture. LoadTexture normalises the
 * separators and looks in the cache; on a miss DoLoadTexture takes a shared toon from the
 * resources, or resolves the path inside the model folder and picks a decoder by extension. A
 * texture from the folder is capped in size and named before it is cached. Missing files and
 * decoder exceptions are logged and come back as null. Dispose destroys the cached textures, so it
 * must come after their last use.
 */
#include "model/TextureLoader.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/Debug.h"
#include "engine/ImageConversion.h"
#include "engine/Resources.h"
#include "engine/TextureScale.h"
#include "model/BitmapLoader.h"
#include "model/DdsLoader.h"
#include "model/ModelReader.h"
#include "model/TargaImage.h"

namespace fs = std::filesystem;

namespace {

std::string Format2(std::string pattern, const std::string& a, const std::string& b = {}) {
    if (auto p = pattern.find("{0}"); p != std::string::npos) pattern.replace(p, 3, a);
    if (auto p = pattern.find("{1}"); p != std::string::npos) pattern.replace(p, 3, b);
    return pattern;
}

// Compares whole path segments, not characters, so /models/a does not contain /models/ab/x.png.
// Both paths must already be canonical, or a link or .. segment could make the answer wrong.
bool IsInside(const fs::path& folder, const fs::path& file) {
    auto f = folder.begin();
    auto p = file.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // trailing separator
        if (p == file.end() || *f != *p) return false;
    }
    return true;
}

std::shared_ptr<engine::Texture2D> FromImage(const Figura::Rendo3D::ImageLoader::TextureImage& image) {
    auto tex = std::make_shared<engine::Texture2D>(image.Width(), image.Height());
    tex->SetPixels(image.Pixels());
    tex->Apply();
    return tex;
}

}  // namespace

const std::set<std::string>& TextureLoader::SysToonNames() {
    static const std::set<std::string> names{"toon0.bmp",  "toon01.bmp", "toon02.bmp", "toon03.bmp",
                                             "toon04.bmp", "toon05.bmp", "toon06.bmp", "toon07.bmp",
                                             "toon08.bmp", "toon09.bmp", "toon10.bmp"};
    return names;
}

TextureLoader::TextureLoader(std::string relativePath, int maxTextureSize)
    : _relativePath(std::move(relativePath)), _maxTextureSize(maxTextureSize) {
    // DoLoadTexture joins the folder and a file name by plain concatenation, so the folder has to
    // end in a slash. The empty test comes first because back() on an empty string is undefined.
    if (_relativePath.empty() || _relativePath.back() != '/') _relativePath += '/';
}

std::string TextureLoader::ReplaceFileSeperator(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::shared_ptr<engine::Texture2D> TextureLoader::LoadTexture(
    const std::shared_ptr<Figura::Material::MMDTexture>& mmdTexture) {
    if (!mmdTexture) return nullptr;
    return LoadTexture(mmdTexture->TexturePath);
}

std::shared_ptr<engine::Texture2D> TextureLoader::LoadTexture(const std::string& path) {
    if (path.empty()) return nullptr;
    const std::string normalised = ReplaceFileSeperator(path);
    // The key is the normalised path, so tex\a.png and tex/a.png share one texture.
    if (auto it = _textureMap.find(normalised); it != _textureMap.end()) return it->second;
    auto tex = DoLoadTexture(normalised);
    // Failures are not cached: a path that gave null is tried again on the next call.
    if (tex) _textureMap[normalised] = tex;
    return tex;
}

std::string TextureLoader::ResolveInModelFolder(const std::string& path) const {
    const fs::path relative(path);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return {};
    // On this platform std::filesystem sees no root in C:tex.png, so the drive letter needs its
    // own test.
    if (path.size() >= 2 && path[1] == ':') return {};  // a drive letter
    for (const auto& segment : relative)
        if (segment == "..") return {};
    std::error_code ec;
    const fs::path combined = fs::path(_relativePath) / relative;
    if (!fs::exists(combined, ec)) return {};
    // Links may point anywhere: the real file must still be inside the real folder.
    const fs::path realFolder = fs::canonical(_relativePath, ec);
    if (ec) return {};
    const fs::path realFile = fs::canonical(combined, ec);
    if (ec || !IsInside(realFolder, realFile)) return {};
    // The path is returned as the model names it, not as the link target, so the extension and the
    // texture's name come from the model's own spelling.
    return combined.string();
}

std::shared_ptr<engine::Texture2D> TextureLoader::DoLoadTexture(const std::string& path) {
    // Only a bare toon name matches, and it wins over a file of that name in the model folder.
    // Returning here also skips the resize and rename below, which would alter a shared texture.
    if (SysToonNames().count(path)) {
        const std::string stem = fs::path(path).stem().string();
        return engine::Resources::Load<engine::Texture2D>(std::string(SysToonPath) + stem);
    }
    const std::string combined = _relativePath + path;
    const std::string file = ResolveInModelFolder(path);
    if (file.empty()) {
        engine::Debug::Log(Format2("texture file not exists {0}", combined));
        return nullptr;
    }
    try {
        const std::string ext = Figura::Reader::ModelReader::LowerExtension(file);
        std::shared_ptr<engine::Texture2D> tex;
        if (ext == ".jpg" || ext == ".jpeg" || ext == ".png") {
            tex = LoadWithRendo(file);
        } else if (ext == ".bmp") {
            tex = LoadBmp(file);
        } else if (ext == ".tga") {
            tex = LoadTga(file);
        } else if (ext == ".dds") {
            tex = LoadDds(file);
        } else {
            tex = TryLoadWithAllFormats(file);
        }
        if (tex) {
            RescaleLargeTexture(tex);
            tex->name = fs::path(file).filename().string();
        }
        return tex;
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(Format2("failed to load texture {0}, {1}", file, e.what()));
    }
    return nullptr;
}

std::shared_ptr<engine::Texture2D> TextureLoader::LoadWithRendo(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return nullptr;
    auto bytes = Figura::Reader::ModelReader::ReadAllBytes(path);
    auto tex = std::make_shared<engine::Texture2D>(2, 2);
    engine::ImageConversion::LoadImage(*tex, bytes);
    return tex;
}

std::shared_ptr<engine::Texture2D> TextureLoader::LoadBmp(const std::string& path) {
    auto image = BitmapLoader::LoadFromFile(path);
    return image ? FromImage(*image) : nullptr;
}

std::shared_ptr<engine::Texture2D> TextureLoader::LoadDds(const std::string& path) {
    auto bytes = Figura::Reader::ModelReader::ReadAllBytes(path);
    return DdsLoader::LoadTexture(bytes);
}

std::shared_ptr<engine::Texture2D> TextureLoader::LoadTga(const std::string& path) {
    Figura::Rendo3D::ImageLoader::TargaImage image(path);
    return image.Image();
}

std::shared_ptr<engine::Texture2D> TextureLoader::TryLoadWithAllFormats(const std::string& path) {
    if (auto tex = LoadBmp(path)) return tex;
    return LoadWithRendo(path);
}

void TextureLoader::RescaleLargeTexture(const std::shared_ptr<engine::Texture2D>& tex) const {
    if (_maxTextureSize <= 0 || !tex) return;
    if (!tex->isReadable()) {
        engine::Debug::LogWarning("Texture is not readable and cannot be resized.");
        return;
    }
    const int w = tex->width(), h = tex->height();
    if (w <= _maxTextureSize && h <= _maxTextureSize) return;
    try {
        const float ratio = static_cast<float>(w) / static_cast<float>(h);
        const float max = static_cast<float>(_maxTextureSize);
        int nw, nh;
        // The longer side becomes the maximum and the other follows the ratio: 4096 × 1024 with a
        // maximum of 1024 gives ratio 4 and 1024 × 256. A square takes the second branch and gets
        // the maximum twice.
        if (h < w) {
            nw = _maxTextureSize;
            nh = static_cast<int>(std::nearbyint(max / ratio));
        } else {
            nh = _maxTextureSize;
            nw = static_cast<int>(std::nearbyint(ratio * max));
        }
        // A very thin texture can round to 0, as 8192 × 2 capped at 1024 does (1024 / 4096 =
        // 0.25), so each side is kept at 1 or more.
        engine::TextureScale::Bilinear(*tex, std::max(nw, 1), std::max(nh, 1));
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(Format2("Resize texture failed. {0}", e.what()));
    }
}

void TextureLoader::Dispose() {
    // Cache keys are normalised paths, so a toon is recognised here by the same name test that
    // loaded it.
    for (auto& [path, tex] : _textureMap)
        if (tex && !SysToonNames().count(path)) engine::Object::DestroyImmediate(tex.get());
    // The pointers must go too, or a later LoadTexture would hand out a destroyed texture.
    _textureMap.clear();
}

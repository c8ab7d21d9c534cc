#pragma once
// Material and texture-reference records of a parsed model.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Color.h"

namespace Figura::Material {

// A texture as a model file names it: relative to the model's folder, or a bare shared-toon name.
class MMDTexture {
public:
    MMDTexture() = default;
    explicit MMDTexture(std::string path) : TexturePath(std::move(path)) {}

    std::string TexturePath;

    // Ordinal comparison of the paths: letter case matters.
    bool operator==(const MMDTexture& other) const { return TexturePath == other.TexturePath; }
    std::size_t GetHashCode() const {
        return TexturePath.empty() ? 0 : std::hash<std::string>{}(TexturePath);
    }
};

enum class SubTextureTypeEnum : std::uint8_t {
    MatSubTexOff = 0,
    MatSubTexSph = 1,  // multiply
    MatSubTexSpa = 2,  // add
    MatSubTexSub = 3,  // sub-texture
};

struct MMDMaterial {
    std::string Name;
    std::string NameEn;
    engine::Color DiffuseColor;
    engine::Color SpecularColor;
    engine::Color AmbientColor;
    float Shiness = 0;
    bool DrawDoubleFace = false;
    bool DrawGroundShadow = false;
    bool CastSelfShadow = false;
    bool DrawSelfShadow = false;
    bool DrawEdge = false;
    engine::Color EdgeColor;
    float EdgeSize = 0;
    std::shared_ptr<MMDTexture> Toon;        // absent when empty
    std::shared_ptr<MMDTexture> Texture;
    std::shared_ptr<MMDTexture> SubTexture;
    SubTextureTypeEnum SubTextureType = SubTextureTypeEnum::MatSubTexOff;
    std::string MetaInfo;
};

}  // namespace Figura::Material

template <>
struct std::hash<Figura::Material::MMDTexture> {
    std::size_t operator()(const Figura::Material::MMDTexture& t) const { return t.GetHashCode(); }
};

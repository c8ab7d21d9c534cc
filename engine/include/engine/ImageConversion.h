#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Texture2D;

// PNG and JPEG encoding and decoding of textures.
struct ImageConversion {
    // Empty when the texture cannot be read (compressed or not readable).
    static std::vector<std::uint8_t> EncodeToPNG(const Texture2D& texture);
    static std::vector<std::uint8_t> EncodeToJPG(const Texture2D& texture, int quality = 75);
    // Replaces the texture's size and pixels with the decoded PNG or JPEG (also BMP, TGA and the
    // other formats stb reads; RGBA32, keeping
    // whether it has mip levels). False, with the texture unchanged, for bytes that are not an image.
    static bool LoadImage(Texture2D& texture, std::span<const std::uint8_t> data, bool markNonReadable = false);
};

}  // namespace engine

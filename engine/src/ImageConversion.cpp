/*
 * Converts textures to PNG or JPG bytes and image bytes back into a texture, using stb. Texture
 * rows start at the bottom and image rows at the top, so both directions flip them. Encoders
 * report failure with an empty vector and LoadImage with false, and the texture is not changed
 * until decoding has succeeded.
 */
#include "engine/ImageConversion.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <limits>

#include "JpegCheck.h"
#include "engine/Texture2D.h"

namespace engine {

namespace {

// RGBA rows from the top, as image files store them.
bool TopDownRgba(const Texture2D& texture, std::vector<std::uint8_t>& out) {
    std::vector<Color32> pixels;
    // An exception while reading the pixels becomes an ordinary failure for the encoders.
    try {
        pixels = texture.GetPixels32(0);
    } catch (...) {
        return false;
    }
    const int w = texture.width(), h = texture.height();
    out.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // With a height of 3, output row 0 reads texture row 2.
        const Color32* row = pixels.data() + static_cast<std::size_t>(h - 1 - y) * w;
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            dst[x * 4 + 0] = row[x].r;
            dst[x * 4 + 1] = row[x].g;
            dst[x * 4 + 2] = row[x].b;
            dst[x * 4 + 3] = row[x].a;
        }
    }
    return true;
}

// The stb writers may deliver the file in several chunks, so each call adds to the vector passed
// as context.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> ImageConversion::EncodeToPNG(const Texture2D& texture) {
    std::vector<std::uint8_t> rgba, out;
    if (!TopDownRgba(texture, rgba)) return {};
    if (!stbi_write_png_to_func(Append, &out, texture.width(), texture.height(), 4, rgba.data(), texture.width() * 4))
        return {};
    return out;
}

std::vector<std::uint8_t> ImageConversion::EncodeToJPG(const Texture2D& texture, int quality) {
    std::vector<std::uint8_t> rgba, rgb, out;
    if (!TopDownRgba(texture, rgba)) return {};
    // JPG has no alpha. It is dropped, not blended, so transparent pixels show their stored
    // colour.
    rgb.resize(rgba.size() / 4 * 3);
    for (std::size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    if (!stbi_write_jpg_to_func(Append, &out, texture.width(), texture.height(), 3, rgb.data(),
                                std::clamp(quality, 1, 100)))
        return {};
    return out;
}

bool ImageConversion::LoadImage(Texture2D& texture, std::span<const std::uint8_t> data, bool markNonReadable) {
    // stb takes the length as an int, so larger data is refused before the cast.
    if (data.empty() || data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
    if (!detail::JpegHuffmanTablesFit(data)) return false;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever channels the file has, which is why the loops below can
    // step by four.
    stbi_uc* pixels = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &channels, 4);
    if (!pixels) return false;
    if (w <= 0 || h <= 0) {
        stbi_image_free(pixels);
        return false;
    }
    std::vector<Color32> colors(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const stbi_uc* src = pixels + static_cast<std::size_t>(h - 1 - y) * w * 4;  // bottom row first
        for (int x = 0; x < w; ++x)
            colors[static_cast<std::size_t>(y) * w + x] = Color32(src[x * 4], src[x * 4 + 1], src[x * 4 + 2], src[x * 4 + 3]);
    }
    stbi_image_free(pixels);
    // Size and format are replaced, but a texture that had mipmaps keeps having them.
    texture.Reinitialize(w, h, TextureFormat::RGBA32, texture.mipmapCount() > 1);
    texture.SetPixels32(colors, 0);
    texture.Apply(true, markNonReadable);
    return true;
}

}  // namespace engine

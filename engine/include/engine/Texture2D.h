#pragma once
// A 2D texture held in memory: pixels in a chosen format, rows stored from the bottom of the
// image up, with an optional chain of mip levels.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Color32.h"
#include "engine/Object.h"
#include "engine/Rect.h"

namespace engine {

enum class TextureFormat {
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
    RGB565 = 7,
    DXT1 = 10,
    DXT5 = 12,
    RGBA4444 = 13,
    BGRA32 = 14,
    R8 = 63,
};

enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

class Texture2D : public Object {
public:
    // RGBA32 with a full mip chain.
    Texture2D(int width, int height);
    // Throws std::invalid_argument for a side below 1 or an unknown format.
    Texture2D(int width, int height, TextureFormat format, bool mipChain);

    std::string name;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int mipmapCount() const { return mipCount_; }
    bool isReadable() const { return readable_; }
    // Goes up by one on every Apply, LoadRawTextureData and Reinitialize.
    std::uint64_t updateCount() const { return updateCount_; }

    // Side lengths of a mip level (never below 1).
    int MipWidth(int mipLevel) const;
    int MipHeight(int mipLevel) const;

    // Pixels of a level, row 0 at the bottom. SetPixels takes exactly that level's pixel count
    // (std::invalid_argument otherwise); compressed formats throw std::runtime_error.
    std::vector<Color> GetPixels(int mipLevel = 0) const;
    void SetPixels(std::span<const Color> colors, int mipLevel = 0);
    std::vector<Color32> GetPixels32(int mipLevel = 0) const;
    void SetPixels32(std::span<const Color32> colors, int mipLevel = 0);
    // Coordinates outside the texture wrap or clamp by wrapMode.
    Color GetPixel(int x, int y, int mipLevel = 0) const;
    void SetPixel(int x, int y, const Color& color, int mipLevel = 0);

    // Copies the pixels of `source` (in pixels, origin at the bottom left) of the active render
    // target (RenderTexture::active(), else the screen) to (destX, destY) of level 0; the part
    // outside either is left out with an error logged. Apply uploads the result as usual.
    void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

    // Recomputes levels 1 and up from level 0 (2 × 2 box filter) when asked, for uncompressed
    // formats; makeNoLongerReadable drops the CPU copy's readability.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

    // Replaces the stored bytes: at least the size of level 0, at most of the whole chain
    // (std::invalid_argument when too short); levels not given keep their bytes.
    void LoadRawTextureData(std::span<const std::uint8_t> data);
    // All levels, level 0 first.
    const std::vector<std::uint8_t>& GetRawTextureData() const { return data_; }

    // New size and format; the pixels become zero.
    bool Reinitialize(int width, int height, TextureFormat format, bool hasMipMap);
    bool Reinitialize(int width, int height) { return Reinitialize(width, height, format_, mipCount_ > 1); }

    // Bytes per pixel of an uncompressed format, 0 for a block-compressed one.
    static int BytesPerPixel(TextureFormat format);
    // Bytes of one level of the given size in the format.
    static std::size_t LevelBytes(TextureFormat format, int width, int height);

protected:
    void DestroyNow() override;

private:
    void Allocate(bool mipChain);
    std::size_t LevelOffset(int mipLevel) const;
    void CheckLevel(int mipLevel) const;
    void CheckReadable() const;
    Color32 Decode(const std::uint8_t* p) const;
    void Encode(const Color32& c, std::uint8_t* p) const;
    int Wrap(int v, int size) const;

    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    int mipCount_ = 1;
    bool readable_ = true;
    std::uint64_t updateCount_ = 0;
    std::vector<std::uint8_t> data_;
};

}  // namespace engine

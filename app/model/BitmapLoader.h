#pragma once
// Decoder of uncompressed Windows bitmaps: 1, 4 and 8-bit palette images and 24 and 32-bit
// true-colour images.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "model/TextureImage.h"

class BitmapLoader {
public:
    struct BmpHeader {
        std::uint16_t BfType = 0;
        std::uint32_t BfSize = 0;
        std::uint16_t BfReserved1 = 0;
        std::uint16_t BfReserved2 = 0;
        std::uint32_t BfOffBits = 0;
    };

    struct BmpInfo {
        std::uint32_t BiSize = 0;
        std::int32_t BiWidth = 0;
        std::int32_t BiHeight = 0;  // positive: rows stored bottom-up; negative: top-down
        std::uint16_t BiPlanes = 0;
        std::uint16_t BiBitCount = 0;
        std::uint32_t BiCompression = 0;
        std::uint32_t BiSizeImage = 0;
        std::uint32_t BiXPelsPerMeter = 0;
        std::uint32_t BiYPelsPerMeter = 0;
        std::uint32_t BiClrUsed = 0;
        std::uint32_t BiClrImportant = 0;
    };

    // None when the file is not a supported bitmap; a file that cannot be read throws
    // std::system_error, and damaged data (a palette index beyond the palette, rows shorter than
    // they must be) std::out_of_range.
    static std::optional<Figura::Rendo3D::ImageLoader::TextureImage> LoadFromFile(const std::string& path);
    static std::optional<Figura::Rendo3D::ImageLoader::TextureImage> LoadFromBytes(std::span<const std::uint8_t> data);

private:
    static BmpHeader ReadBmpHeader(std::span<const std::uint8_t> data);
    static BmpInfo ReadBmpInfo(std::span<const std::uint8_t> data);
    static std::vector<engine::Color> ReadBmpPallete(std::span<const std::uint8_t> data, const BmpInfo& info);
    static std::optional<std::vector<engine::Color>> ReadBmpBody(std::span<const std::uint8_t> data, std::uint32_t offset,
                                                                  int width, int height, bool topDown, int bits,
                                                                  const std::vector<engine::Color>& palette);
};

#pragma once
// Decoder of DirectDraw Surface textures: DXT1 to DXT5 blocks and ten uncompressed 16, 24 and
// 32-bit layouts, into 32-bit pixel values.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/Color.h"
#include "engine/Texture2D.h"

class DdsLoader {
public:
    // Where each 8-bit channel goes in an output value.
    struct DdsOrder {
        int RedShift, GreenShift, BlueShift, AlphaShift;
    };
    static constexpr DdsOrder DdsReaderArgb{16, 8, 0, 24};
    static constexpr DdsOrder DdsReaderAbgr{0, 8, 16, 24};

    enum DdsFormat : std::uint32_t {
        Dxt1 = 1146639409,
        Dxt2 = 1146639410,
        Dxt3 = 1146639411,
        Dxt4 = 1146639412,
        Dxt5 = 1146639413,
        A1R5G5B5 = 0x10002,
        X1R5G5B5 = 0x20002,
        A4R4G4B4 = 0x30002,
        X4R4G4B4 = 0x40002,
        R5G6B5 = 0x50002,
        R8G8B8 = 0x10003,
        A8B8G8R8 = 0x10004,
        X8B8G8R8 = 0x20004,
        A8R8G8B8 = 0x30004,
        X8R8G8B8 = 0x40004,
    };

    // Header fields; a buffer shorter than the header throws std::out_of_range.
    static int DdsGetWidth(std::span<const std::uint8_t> buffer);
    static int DdsGetHeight(std::span<const std::uint8_t> buffer);
    static int DdsGetMipmap(std::span<const std::uint8_t> buffer);
    // The format code, 0 when unsupported (a four-character code other than DXT1 to DXT5 is
    // returned as it is and has no reader).
    static std::uint32_t DdsGetType(std::span<const std::uint8_t> buffer);

    // Pixels of one level, y × width + x from the top row; none for a format without a reader.
    // Data shorter than the level needs throws std::out_of_range.
    static std::optional<std::vector<std::uint32_t>> DdsRead(std::span<const std::uint8_t> buffer, DdsOrder order,
                                                             int mipmapLevel);

    // Rows flipped so that the first row of the file is the texture's top row.
    static std::vector<engine::Color> IntsArgbToColorUpsideDown(std::span<const std::uint32_t> ints, int width, int height);

    // A 32-bit ARGB texture of the file's size, with a mip chain when the file has more than one
    // level; an unsupported format throws std::runtime_error.
    static std::shared_ptr<engine::Texture2D> LoadTexture(std::span<const std::uint8_t> buffer);

    // Side of a level: halved per level, never below 1.
    static int LevelSide(int side, int level);
};

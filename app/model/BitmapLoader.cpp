/*
 * Decodes a bitmap held in memory into rows of colours ordered from the bottom up. The signature
 * and headers are checked first, then the palette is read for images of up to 8 bits, and finally
 * the pixel rows are unpacked with its help. Unsupported kinds give an empty result, while sizes,
 * palettes or rows that don't fit the data throw std::out_of_range.
 */
#include "model/BitmapLoader.h"

#include <stdexcept>

#include "engine/Debug.h"
#include "model/ByteArrayReader.h"
#include "model/ModelReader.h"

using Figura::Rendo3D::ByteArrayReader;
using Figura::Rendo3D::ImageLoader::TextureImage;

namespace {

// The information header starts right after these bytes, so both its size field and the palette
// position are counted from here.
constexpr int kFileHeaderSize = 14;

engine::Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

}  // namespace

std::optional<TextureImage> BitmapLoader::LoadFromFile(const std::string& path) {
    std::vector<std::uint8_t> data = Figura::Reader::ModelReader::ReadAllBytes(path);
    return LoadFromBytes(data);
}

std::optional<TextureImage> BitmapLoader::LoadFromBytes(std::span<const std::uint8_t> data) {
    // The length is tested first, so that the two signature bytes can be read from very short
    // input.
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
    BmpHeader header = ReadBmpHeader(data);
    int offset = kFileHeaderSize;
    if (ByteArrayReader::ReadUInt(data, offset) == 12) return std::nullopt;  // the older core header
    BmpInfo info = ReadBmpInfo(data);
    if (info.BiCompression != 0) {
        engine::Debug::LogWarning("not support compressed bitmap " + std::to_string(info.BiCompression));
        return std::nullopt;
    }
    std::vector<engine::Color> palette;
    if (info.BiBitCount <= 8) palette = ReadBmpPallete(data, info);
    // Widened before negating, because the lowest 32-bit value has no positive counterpart. It
    // becomes 2147483648 here and is refused by the test below.
    std::int64_t height = info.BiHeight < 0 ? -static_cast<std::int64_t>(info.BiHeight) : info.BiHeight;
    if (info.BiWidth <= 0 || height <= 0 || height > INT32_MAX)
        throw std::out_of_range("bitmap size " + std::to_string(info.BiWidth) + " x " + std::to_string(info.BiHeight) +
                                " is not supported");
    auto pixels = ReadBmpBody(data, header.BfOffBits, info.BiWidth, static_cast<int>(height), info.BiHeight < 0,
                              info.BiBitCount, palette);
    if (!pixels) return std::nullopt;
    return TextureImage(info.BiWidth, static_cast<int>(height), std::move(*pixels));
}

BitmapLoader::BmpHeader BitmapLoader::ReadBmpHeader(std::span<const std::uint8_t> data) {
    BmpHeader h;
    int offset = 0;
    h.BfType = ByteArrayReader::ReadUShort(data, offset);
    h.BfSize = ByteArrayReader::ReadUInt(data, offset);
    h.BfReserved1 = ByteArrayReader::ReadUShort(data, offset);
    h.BfReserved2 = ByteArrayReader::ReadUShort(data, offset);
    h.BfOffBits = ByteArrayReader::ReadUInt(data, offset);
    return h;
}

BitmapLoader::BmpInfo BitmapLoader::ReadBmpInfo(std::span<const std::uint8_t> data) {
    BmpInfo i;
    // The fields are read in the order they lie in the file; swapping two reads would give both
    // the wrong bytes.
    int offset = kFileHeaderSize;
    i.BiSize = ByteArrayReader::ReadUInt(data, offset);
    i.BiWidth = ByteArrayReader::ReadInt(data, offset);
    i.BiHeight = ByteArrayReader::ReadInt(data, offset);
    i.BiPlanes = ByteArrayReader::ReadUShort(data, offset);
    i.BiBitCount = ByteArrayReader::ReadUShort(data, offset);
    i.BiCompression = ByteArrayReader::ReadUInt(data, offset);
    i.BiSizeImage = ByteArrayReader::ReadUInt(data, offset);
    i.BiXPelsPerMeter = ByteArrayReader::ReadUInt(data, offset);
    i.BiYPelsPerMeter = ByteArrayReader::ReadUInt(data, offset);
    i.BiClrUsed = ByteArrayReader::ReadUInt(data, offset);
    i.BiClrImportant = ByteArrayReader::ReadUInt(data, offset);
    return i;
}

std::vector<engine::Color> BitmapLoader::ReadBmpPallete(std::span<const std::uint8_t> data, const BmpInfo& info) {
    // The palette follows the information header, whatever its size (40, 108 or 124 bytes).
    const std::uint64_t start = kFileHeaderSize + std::uint64_t{info.BiSize};
    // A count of zero stands for the full palette of the bit depth: 4 bits give 1 << 4 = 16
    // entries.
    const std::uint64_t entries = info.BiClrUsed != 0 ? info.BiClrUsed : (std::uint64_t{1} << info.BiBitCount);
    // Dividing the remaining bytes by 4 avoids multiplying an entry count taken from the file. The
    // first test also keeps the subtraction from wrapping below zero.
    if (start > data.size() || entries > (data.size() - start) / 4)
        throw std::out_of_range("bitmap palette runs past the end of the file");
    std::vector<engine::Color> palette(static_cast<std::size_t>(entries));
    const std::uint8_t* p = data.data() + start;
    // Entries are stored as blue, green, red and a fourth byte that is not used, hence the
    // reversed indices.
    for (std::size_t i = 0; i < palette.size(); ++i, p += 4) palette[i] = Rgb(p[2], p[1], p[0]);
    return palette;
}

std::optional<std::vector<engine::Color>> BitmapLoader::ReadBmpBody(std::span<const std::uint8_t> data,
                                                                     std::uint32_t offset, int width, int height,
                                                                     bool topDown, int bits,
                                                                     const std::vector<engine::Color>& palette) {
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    // Rows are padded to a multiple of 4 bytes. Five pixels of 24 bits need 15 bytes: (120 + 31) /
    // 32 = 4 words, so 16 bytes.
    const std::uint64_t rowBytes = ((std::uint64_t(width) * static_cast<std::uint64_t>(bits) + 31) / 32) * 4;
    if (offset > data.size() || rowBytes * static_cast<std::uint64_t>(height) > data.size() - offset)
        throw std::out_of_range("bitmap rows run past the end of the file");
    // A palette may hold fewer entries than the bit depth can address, so each index is checked
    // before use.
    auto entry = [&](std::size_t index) -> const engine::Color& {
        if (index >= palette.size()) throw std::out_of_range("bitmap palette index " + std::to_string(index) + " is out of range");
        return palette[index];
    };
    // Allocated only after the rows are known to lie within the data, which ties its size to that
    // of the input.
    std::vector<engine::Color> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int i = 0; i < height; ++i) {
        // Output row 0 is the bottom of the picture. In a top-down file of 3 rows it is therefore
        // read from stored row 2.
        const int stored = topDown ? height - 1 - i : i;
        const std::uint8_t* row = data.data() + offset + static_cast<std::size_t>(stored) * rowBytes;
        engine::Color* out = pixels.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            switch (bits) {
                // The leftmost pixel sits in the highest bit: x = 9 reads byte 1, shifted right by
                // 6.
                case 1: out[x] = entry((row[x / 8] >> (7 - x % 8)) & 1); break;
                // Even columns take the high half of the byte and odd columns the low half.
                case 4: out[x] = entry(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F); break;
                case 8: out[x] = entry(row[x]); break;
                case 24: out[x] = Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
                // The fourth byte of a 32-bit pixel is skipped, and Rgb makes the pixel opaque.
                default: out[x] = Rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
        }
    }
    return pixels;
}

/*
 * Turns the bytes of a DDS file into pixel values or a finished texture. DdsGetType reduces the
 * header's pixel format to one code, and that code then decides the size of a level, the decoder
 * and the channel layout. DdsRead skips the larger levels by adding up their sizes, checks that
 * the wanted level is present and decodes it block by block or pixel by pixel. LoadTexture repeats
 * this per level, flipping the rows on the way. The decoders do no bounds checks of their own and
 * rely on the one in DdsRead.
 */
#include "model/DdsLoader.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace {

// The 4-byte magic plus the 124-byte header; level 0 starts here and the smaller levels follow
// without gaps.
constexpr std::size_t kDataOffset = 128;

// Offsets count from the start of the file, magic included. The bytes are joined by hand, so
// neither alignment nor the byte order of the machine matters.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 4 > b.size()) throw std::out_of_range("DDS header is shorter than 128 bytes");
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Widens 5 and 6-bit channels to 8 bits, rounded to nearest: for 5 bits, 16 gives (16 * 255 + 15)
// / 31 = 132, and the ends 0 and 31 give exactly 0 and 255.
struct Table {
    std::array<std::uint8_t, 32> bit5{};
    std::array<std::uint8_t, 64> bit6{};
    Table() {
        for (int i = 0; i < 32; ++i) bit5[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 255 + 15) / 31);
        for (int i = 0; i < 64; ++i) bit6[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 255 + 31) / 63);
    }
};
const Table& Tables() {
    static const Table t;
    return t;
}

// Channels are 0 to 255 but held as int, so that blends such as 2 * 255 + 255 don't overflow
// before the division.
struct Rgba {
    int r, g, b, a;
};

// Nothing is masked, so a channel above 255 would spill into its neighbour. Opaque red in the
// DdsReaderArgb order becomes 0xFFFF0000.
std::uint32_t Pack(const Rgba& c, const DdsLoader::DdsOrder& o) {
    return (static_cast<std::uint32_t>(c.a) << o.AlphaShift) | (static_cast<std::uint32_t>(c.r) << o.RedShift) |
           (static_cast<std::uint32_t>(c.g) << o.GreenShift) | (static_cast<std::uint32_t>(c.b) << o.BlueShift);
}

// c must fit in 16 bits, otherwise c >> 11 would index past the 32 entries of bit5.
Rgba Expand565(unsigned c) {
    const Table& t = Tables();
    return {t.bit5[c >> 11], t.bit6[(c >> 5) & 0x3F], t.bit5[c & 0x1F], 255};
}

// A range test is enough because the five codes are consecutive numbers.
bool IsDxt(std::uint32_t type) { return type >= DdsLoader::Dxt1 && type <= DdsLoader::Dxt5; }

// Uncompressed format codes carry their pixel size in the low byte: 0x30004 is 4 bytes, 0x50002 is
// 2. Meaningless for a DXT code.
int BytesPerPixel(std::uint32_t type) { return static_cast<int>(type & 0xFF); }

// DXT stores whole 4 x 4 blocks, so sides round up: a 5 x 5 Dxt1 level takes 2 * 2 * 8 = 32 bytes,
// and a 1 x 1 level still takes a full block. The 64-bit arithmetic holds the product of any two
// int sides.
std::uint64_t LevelBytes(std::uint32_t type, std::uint64_t w, std::uint64_t h) {
    if (IsDxt(type)) return ((w + 3) / 4) * ((h + 3) / 4) * (type == DdsLoader::Dxt1 ? 8 : 16);
    return static_cast<std::uint64_t>(BytesPerPixel(type)) * w * h;
}

// Colour of index t of a colour block (DdsGetDxtColor).
Rgba DxtColor(int t, unsigned c0, unsigned c1, const Rgba& e0, const Rgba& e1, bool dxt1, int alpha) {
    switch (t) {
        case 0: return {e0.r, e0.g, e0.b, alpha};
        case 1: return {e1.r, e1.g, e1.b, alpha};
        default: break;
    }
    // The order of the two raw 565 values selects the palette. With reds 255 and 0, the
    // four-colour form gives 170 and 85 for indexes 2 and 3. The other form, which only Dxt1 has,
    // gives the midpoint 127 for index 2 and transparent black for index 3, ignoring the alpha
    // passed in.
    if (c0 > c1 || !dxt1) {
        if (t == 2) return {(2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3, alpha};
        return {(e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3, alpha};
    }
    if (t == 2) return {(e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2, alpha};
    return {0, 0, 0, 0};
}

// t is a 3-bit index. With a0 = 200 and a1 = 60 there are six steps between them, and t = 2 gives
// (6 * 200 + 60) / 7 = 180. With a0 = 60 and a1 = 200 there are four steps, t = 2 gives (4 * 60 +
// 200) / 5 = 88, and indexes 6 and 7 are plain 0 and 255.
int Dxt5Alpha(int t, int a0, int a1) {
    if (t == 0) return a0;
    if (t == 1) return a1;
    if (a0 > a1) return ((8 - t) * a0 + (t - 1) * a1) / 7;
    if (t <= 5) return ((6 - t) * a0 + (t - 1) * a1) / 5;
    return t == 6 ? 0 : 255;
}

// src must hold every block of the level and out must have width * height entries. Dxt2 and Dxt4
// share the paths of Dxt3 and Dxt5, so colours stored premultiplied by alpha stay premultiplied.
void DecodeDxt(const std::uint8_t* src, std::uint32_t type, int width, int height, const DdsLoader::DdsOrder& order,
               std::uint32_t* out) {
    const bool dxt1 = type == DdsLoader::Dxt1;
    const int blockBytes = dxt1 ? 8 : 16;
    const int bw = (width + 3) / 4, bh = (height + 3) / 4;
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx, src += blockBytes) {
            std::array<int, 16> alpha;
            alpha.fill(255);
            const std::uint8_t* colour = src;
            if (type == DdsLoader::Dxt2 || type == DdsLoader::Dxt3) {
                for (int j = 0; j < 16; ++j) {
                    // Two texels per byte, the left one in the low half. Multiplying by 17
                    // stretches 0..15 to 0..255 exactly.
                    int nibble = (j % 2 == 0) ? (src[j / 2] & 0x0F) : (src[j / 2] >> 4);
                    alpha[static_cast<std::size_t>(j)] = nibble * 17;
                }
                colour = src + 8;
            } else if (type == DdsLoader::Dxt4 || type == DdsLoader::Dxt5) {
                int a0 = src[0], a1 = src[1];
                std::uint64_t bits = 0;
                // The sixteen 3-bit indexes form one 48-bit little-endian number. They cross byte
                // borders (texel 5 uses bits 15 to 17), which is why the bytes are joined first.
                for (int k = 0; k < 6; ++k) bits |= static_cast<std::uint64_t>(src[2 + k]) << (8 * k);
                for (int j = 0; j < 16; ++j)
                    alpha[static_cast<std::size_t>(j)] = Dxt5Alpha(static_cast<int>((bits >> (3 * j)) & 7), a0, a1);
                colour = src + 8;
            }
            unsigned c0 = colour[0] | (colour[1] << 8), c1 = colour[2] | (colour[3] << 8);
            Rgba e0 = Expand565(c0), e1 = Expand565(c1);
            for (int ty = 0; ty < 4; ++ty) {
                int y = by * 4 + ty;
                // Blocks on the right and bottom edges reach past the image when a side isn't a
                // multiple of 4; their surplus texels are dropped here and in the column loop, or
                // they would be written outside the image.
                if (y >= height) break;
                std::uint8_t row = colour[4 + ty];
                for (int tx = 0; tx < 4; ++tx) {
                    int x = bx * 4 + tx;
                    if (x >= width) break;
                    // The leftmost texel sits in the lowest two bits: a row byte of 0xE4 reads as
                    // indexes 0, 1, 2, 3.
                    int t = (row >> (2 * tx)) & 3;
                    Rgba c = DxtColor(t, c0, c1, e0, e1, dxt1, alpha[static_cast<std::size_t>(ty * 4 + tx)]);
                    out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = Pack(c, order);
                }
            }
        }
    }
}

// Format names list channels from the highest bits down, while the bytes are little-endian, so
// A8R8G8B8 has blue at p[0] and alpha at p[3]. X formats ignore the unused bits and come out
// opaque.
Rgba Uncompressed(const std::uint8_t* p, std::uint32_t type) {
    const Table& t = Tables();
    // Reading two bytes suits every format here, as the smallest pixel has two; only the 16-bit
    // cases use v.
    unsigned v = p[0] | (p[1] << 8);
    switch (type) {
        case DdsLoader::A1R5G5B5:
            return {t.bit5[(v & 0x7C00) >> 10], t.bit5[(v & 0x03E0) >> 5], t.bit5[v & 0x1F], static_cast<int>((v & 0x8000) >> 15) * 255};
        case DdsLoader::X1R5G5B5: return {t.bit5[(v & 0x7C00) >> 10], t.bit5[(v & 0x03E0) >> 5], t.bit5[v & 0x1F], 255};
        case DdsLoader::A4R4G4B4:
            return {static_cast<int>((v & 0x0F00) >> 8) * 17, static_cast<int>((v & 0x00F0) >> 4) * 17,
                    static_cast<int>(v & 0x000F) * 17, static_cast<int>((v & 0xF000) >> 12) * 17};
        case DdsLoader::X4R4G4B4:
            return {static_cast<int>((v & 0x0F00) >> 8) * 17, static_cast<int>((v & 0x00F0) >> 4) * 17,
                    static_cast<int>(v & 0x000F) * 17, 255};
        case DdsLoader::R5G6B5: return {t.bit5[(v & 0xF800) >> 11], t.bit6[(v & 0x07E0) >> 5], t.bit5[v & 0x1F], 255};
        case DdsLoader::R8G8B8: return {p[2], p[1], p[0], 255};
        case DdsLoader::A8B8G8R8: return {p[0], p[1], p[2], p[3]};
        case DdsLoader::X8B8G8R8: return {p[0], p[1], p[2], 255};
        case DdsLoader::A8R8G8B8: return {p[2], p[1], p[0], p[3]};
        default: return {p[2], p[1], p[0], 255};  // X8R8G8B8
    }
}

// DdsGetType passes on unknown four-character codes. Without this filter they would reach the
// default case of Uncompressed with a pixel size taken from a letter.
bool HasReader(std::uint32_t type) {
    switch (type) {
        case DdsLoader::Dxt1: case DdsLoader::Dxt2: case DdsLoader::Dxt3: case DdsLoader::Dxt4: case DdsLoader::Dxt5:
        case DdsLoader::A1R5G5B5: case DdsLoader::X1R5G5B5: case DdsLoader::A4R4G4B4: case DdsLoader::X4R4G4B4:
        case DdsLoader::R5G6B5: case DdsLoader::R8G8B8: case DdsLoader::A8B8G8R8: case DdsLoader::X8B8G8R8:
        case DdsLoader::A8R8G8B8: case DdsLoader::X8R8G8B8: return true;
        default: return false;
    }
}

}  // namespace

// Height comes before width in the header, at 12 and 16.
int DdsLoader::DdsGetWidth(std::span<const std::uint8_t> buffer) { return static_cast<int>(U32(buffer, 16)); }
int DdsLoader::DdsGetHeight(std::span<const std::uint8_t> buffer) { return static_cast<int>(U32(buffer, 12)); }
int DdsLoader::DdsGetMipmap(std::span<const std::uint8_t> buffer) { return static_cast<int>(U32(buffer, 28)); }

// 300 at level 3 is 37. Levels from 31 up are answered without shifting, because shifting an int
// by its full width or more is undefined.
int DdsLoader::LevelSide(int side, int level) {
    if (side < 1) return 1;
    return level >= 31 ? 1 : std::max(1, side >> level);
}

std::uint32_t DdsLoader::DdsGetType(std::span<const std::uint8_t> buffer) {
    std::uint32_t flags = U32(buffer, 80);
    // Flag 0x4 marks a four-character code, 0x40 plain RGB masks and 0x1 a valid alpha mask.
    if (flags & 0x4) {
        // Called only for its length check, which covers the four direct accesses below. They put
        // the first character in the top byte, so the text DXT1 becomes 0x44585431, the value of
        // Dxt1.
        U32(buffer, 84);
        return (static_cast<std::uint32_t>(buffer[84]) << 24) | (static_cast<std::uint32_t>(buffer[85]) << 16) |
               (static_cast<std::uint32_t>(buffer[86]) << 8) | buffer[87];
    }
    if (!(flags & 0x40)) return 0;
    std::uint32_t bits = U32(buffer, 88);
    std::uint32_t r = U32(buffer, 92), g = U32(buffer, 96), b = U32(buffer, 100);
    // Without the alpha flag the mask field is ignored, so leftover bits in it can't keep an X
    // format from matching.
    std::uint32_t a = (flags & 0x1) ? U32(buffer, 104) : 0;
    struct Row {
        DdsFormat format;
        std::uint32_t r, g, b, a;
    };
    static const Row k32[] = {{A8B8G8R8, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
                              {X8B8G8R8, 0x000000FF, 0x0000FF00, 0x00FF0000, 0},
                              {A8R8G8B8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                              {X8R8G8B8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0}};
    static const Row k16[] = {{A1R5G5B5, 0x7C00, 0x03E0, 0x001F, 0x8000},
                              {X1R5G5B5, 0x7C00, 0x03E0, 0x001F, 0},
                              {A4R4G4B4, 0x0F00, 0x00F0, 0x000F, 0xF000},
                              {X4R4G4B4, 0x0F00, 0x00F0, 0x000F, 0},
                              {R5G6B5, 0xF800, 0x07E0, 0x001F, 0}};
    // All four masks must match exactly; a layout that isn't listed yields 0.
    auto match = [&](std::span<const Row> rows) -> std::uint32_t {
        for (const Row& row : rows)
            if (row.r == r && row.g == g && row.b == b && row.a == a) return row.format;
        return 0;
    };
    switch (bits) {
        case 32: return match(k32);
        // Accepted on the bit count alone; the masks aren't compared.
        case 24: return R8G8B8;
        case 16: return match(k16);
        default: return 0;
    }
}

std::optional<std::vector<std::uint32_t>> DdsLoader::DdsRead(std::span<const std::uint8_t> buffer, DdsOrder order,
                                                             int mipmapLevel) {
    std::uint32_t type = DdsGetType(buffer);
    if (type == 0 || !HasReader(type)) return std::nullopt;
    const int width = DdsGetWidth(buffer), height = DdsGetHeight(buffer);
    int level = 0;
    std::uint64_t offset = kDataOffset;
    // A level at or beyond the file's count isn't refused: level stays 0 and the largest image is
    // returned. This also covers files that state a count of 0.
    if (mipmapLevel < DdsGetMipmap(buffer)) {
        // For a 256 x 256 Dxt1 file, level 2 starts at 128 + 32768 + 8192 = 41088.
        for (; level < mipmapLevel; ++level) {
            offset += LevelBytes(type, static_cast<std::uint64_t>(LevelSide(width, level)),
                                 static_cast<std::uint64_t>(LevelSide(height, level)));
            if (offset > buffer.size()) throw std::out_of_range("DDS level " + std::to_string(mipmapLevel) + " lies past the end of the file");
        }
    }
    const int w = LevelSide(width, level), h = LevelSide(height, level);
    const std::uint64_t need = LevelBytes(type, static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
    // Written as a subtraction so that offset + need can't wrap. It also comes before the
    // allocation, so a header claiming a huge size fails here instead of reserving memory.
    if (offset > buffer.size() || need > buffer.size() - offset)
        throw std::out_of_range("DDS data is shorter than its level " + std::to_string(level) + " needs");
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const std::uint8_t* src = buffer.data() + offset;
    if (IsDxt(type)) {
        DecodeDxt(src, type, w, h, order, out.data());
    } else {
        const int bpp = BytesPerPixel(type);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = Pack(Uncompressed(src + i * static_cast<std::size_t>(bpp), type), order);
    }
    return out;
}

// ints must hold width * height values in the DdsReaderArgb order, as the shifts below are fixed
// to it. In a 4-row image, row 0 goes to row 3.
std::vector<engine::Color> DdsLoader::IntsArgbToColorUpsideDown(std::span<const std::uint32_t> ints, int width, int height) {
    std::vector<engine::Color> colors(ints.size());
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t v = ints[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            colors[static_cast<std::size_t>(height - 1 - r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                engine::Color(engine::Color32(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                              static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)));
        }
    }
    return colors;
}

std::shared_ptr<engine::Texture2D> DdsLoader::LoadTexture(std::span<const std::uint8_t> buffer) {
    const int width = DdsGetWidth(buffer), height = DdsGetHeight(buffer), mips = DdsGetMipmap(buffer);
    // Level 0 first: it proves the data is there before the texture is made.
    auto pixels = DdsRead(buffer, DdsReaderArgb, 0);
    if (!pixels) throw std::runtime_error("unsupported DDS pixel format");
    auto texture = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::ARGB32, mips > 1);
    const int levels = mips > 1 ? mips : 1;
    for (int level = 0; level < levels; ++level) {
        // Checked before a level is decoded or written, because the count in the header is
        // independent of the size.
        if (level >= texture->mipmapCount())
            throw std::invalid_argument("DDS file has " + std::to_string(mips) + " mip levels, more than a " +
                                        std::to_string(width) + " x " + std::to_string(height) + " texture can hold");
        // Level 0 is reused from above. The result needs no test for null here: the format is the
        // same for all levels and was accepted there.
        if (level > 0) pixels = DdsRead(buffer, DdsReaderArgb, level);
        const int w = LevelSide(width, level), h = LevelSide(height, level);
        texture->SetPixels(IntsArgbToColorUpsideDown(*pixels, w, h), level);
    }
    texture->Apply();
    return texture;
}

/*
 * A CPU-side texture keeps all its mip levels in one byte array, largest first and without gaps.
 * Pixel access checks the level and readability, finds the level with LevelOffset and converts
 * each pixel through Decode or Encode, so work on colours is independent of the storage format.
 * Block-compressed formats can be stored and loaded raw but not accessed per pixel. Pixel writes
 * touch one level only; Apply rebuilds the smaller ones and raises updateCount_, as raw loads and
 * reinitialising also do.
 */
#include "engine/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine {

// The RGBA32 shortcuts in GetPixels32 and SetPixels32 copy whole arrays with memcpy and depend on
// this size.
static_assert(sizeof(Color32) == 4, "Color32 is four bytes r, g, b, a");

namespace {

bool Compressed(TextureFormat f) { return f == TextureFormat::DXT1 || f == TextureFormat::DXT5; }

// The added half divisor rounds to nearest, so a value survives the round trip: 16 expands to 132,
// and To5(132) gives 16 again.
std::uint8_t From5(unsigned v) { return static_cast<std::uint8_t>((v * 255 + 15) / 31); }
std::uint8_t From6(unsigned v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); }
// 255 / 15 is exactly 17, so no rounding is needed.
std::uint8_t From4(unsigned v) { return static_cast<std::uint8_t>(v * 17); }
unsigned To5(std::uint8_t v) { return (v * 31u + 127) / 255; }
unsigned To6(std::uint8_t v) { return (v * 63u + 127) / 255; }
unsigned To4(std::uint8_t v) { return (v * 15u + 127) / 255; }

int MipCountFor(int w, int h) {
    int n = 1;
    // The longer side decides: 256 x 64 halves eight times to reach 1, which makes 9 levels.
    for (int side = std::max(w, h); side > 1; side >>= 1) ++n;
    return n;
}

}  // namespace

int Texture2D::BytesPerPixel(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8:
        case TextureFormat::R8: return 1;
        case TextureFormat::ARGB4444:
        case TextureFormat::RGBA4444:
        case TextureFormat::RGB565: return 2;
        case TextureFormat::RGB24: return 3;
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
        case TextureFormat::BGRA32: return 4;
        case TextureFormat::DXT1:
        // Blocks have no size per pixel, so 0 is returned; code that multiplies by this must rule
        // out compressed formats first.
        case TextureFormat::DXT5: return 0;
    }
    throw std::invalid_argument("unknown texture format");
}

std::size_t Texture2D::LevelBytes(TextureFormat format, int width, int height) {
    auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    // Sides round up to whole 4 x 4 blocks: 5 x 5 in DXT1 takes 2 * 2 * 8 = 32 bytes.
    if (Compressed(format)) return ((w + 3) / 4) * ((h + 3) / 4) * (format == TextureFormat::DXT1 ? 8 : 16);
    return w * h * static_cast<std::size_t>(BytesPerPixel(format));
}

Texture2D::Texture2D(int width, int height) : Texture2D(width, height, TextureFormat::RGBA32, true) {}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : width_(width), height_(height), format_(format) {
    if (width < 1 || height < 1) throw std::invalid_argument("Texture2D sides must be at least 1");
    BytesPerPixel(format);  // rejects an unknown format
    Allocate(mipChain);
}

void Texture2D::Allocate(bool mipChain) {
    mipCount_ = mipChain ? MipCountFor(width_, height_) : 1;
    // The offset just past the last level is the total size, so mipCount_ must be set first. A 4 x
    // 4 RGBA32 chain needs 64 + 16 + 4 = 84 bytes.
    data_.assign(LevelOffset(mipCount_), 0);
}

// The shorter side reaches 0 before the longer one is done, so it is held at 1: 8 x 2 at level 2
// is 2 x 1.
int Texture2D::MipWidth(int mipLevel) const { return std::max(1, width_ >> mipLevel); }
int Texture2D::MipHeight(int mipLevel) const { return std::max(1, height_ >> mipLevel); }

std::size_t Texture2D::LevelOffset(int mipLevel) const {
    std::size_t offset = 0;
    for (int l = 0; l < mipLevel; ++l) offset += LevelBytes(format_, MipWidth(l), MipHeight(l));
    return offset;
}

void Texture2D::CheckLevel(int mipLevel) const {
    // An empty array marks a destroyed texture, since a live one has at least one pixel or block.
    if (data_.empty()) throw NullReferenceException("The Texture2D has been destroyed");
    if (mipLevel < 0 || mipLevel >= mipCount_) throw std::invalid_argument("Invalid mip level " + std::to_string(mipLevel));
}

void Texture2D::CheckReadable() const {
    if (!readable_) throw std::runtime_error("Texture '" + name + "' is not readable");
    if (Compressed(format_)) throw std::runtime_error("Unsupported texture format for pixel access");
}

// Channels the format lacks are filled in: alpha becomes 255, and Alpha8 reads as white with the
// stored alpha.
Color32 Texture2D::Decode(const std::uint8_t* p) const {
    switch (format_) {
        case TextureFormat::Alpha8: return {255, 255, 255, p[0]};
        case TextureFormat::R8: return {p[0], 0, 0, 255};
        case TextureFormat::RGB24: return {p[0], p[1], p[2], 255};
        case TextureFormat::RGBA32: return {p[0], p[1], p[2], p[3]};
        case TextureFormat::ARGB32: return {p[1], p[2], p[3], p[0]};
        case TextureFormat::BGRA32: return {p[2], p[1], p[0], p[3]};
        case TextureFormat::RGB565: {
            unsigned v = p[0] | (p[1] << 8);
            return {From5((v >> 11) & 31), From6((v >> 5) & 63), From5(v & 31), 255};
        }
        case TextureFormat::ARGB4444: {
            unsigned v = p[0] | (p[1] << 8);
            // The 16-bit formats are stored low byte first. The word F80F here gives alpha 255,
            // red 136, green 0 and blue 255.
            return {From4((v >> 8) & 15), From4((v >> 4) & 15), From4(v & 15), From4((v >> 12) & 15)};
        }
        case TextureFormat::RGBA4444: {
            unsigned v = p[0] | (p[1] << 8);
            return {From4((v >> 12) & 15), From4((v >> 8) & 15), From4((v >> 4) & 15), From4(v & 15)};
        }
        default: return {};
    }
}

// The inverse of Decode; channels the format can't hold are dropped, and the packed formats round
// to their fewer bits.
void Texture2D::Encode(const Color32& c, std::uint8_t* p) const {
    auto put16 = [p](unsigned v) {
        p[0] = static_cast<std::uint8_t>(v & 0xFF);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    };
    switch (format_) {
        case TextureFormat::Alpha8: p[0] = c.a; break;
        case TextureFormat::R8: p[0] = c.r; break;
        case TextureFormat::RGB24: p[0] = c.r, p[1] = c.g, p[2] = c.b; break;
        case TextureFormat::RGBA32: p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a; break;
        case TextureFormat::ARGB32: p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b; break;
        case TextureFormat::BGRA32: p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a; break;
        case TextureFormat::RGB565: put16((To5(c.r) << 11) | (To6(c.g) << 5) | To5(c.b)); break;
        case TextureFormat::ARGB4444: put16((To4(c.a) << 12) | (To4(c.r) << 8) | (To4(c.g) << 4) | To4(c.b)); break;
        case TextureFormat::RGBA4444: put16((To4(c.r) << 12) | (To4(c.g) << 8) | (To4(c.b) << 4) | To4(c.a)); break;
        default: break;
    }
}

std::vector<Color32> Texture2D::GetPixels32(int mipLevel) const {
    CheckLevel(mipLevel);
    CheckReadable();
    const std::size_t n = static_cast<std::size_t>(MipWidth(mipLevel)) * static_cast<std::size_t>(MipHeight(mipLevel));
    const int bpp = BytesPerPixel(format_);
    const std::uint8_t* p = data_.data() + LevelOffset(mipLevel);
    std::vector<Color32> out(n);
    if (format_ == TextureFormat::RGBA32) {
        std::memcpy(out.data(), p, n * 4);
        return out;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = Decode(p + i * static_cast<std::size_t>(bpp));
    return out;
}

void Texture2D::SetPixels32(std::span<const Color32> colors, int mipLevel) {
    CheckLevel(mipLevel);
    CheckReadable();
    const std::size_t n = static_cast<std::size_t>(MipWidth(mipLevel)) * static_cast<std::size_t>(MipHeight(mipLevel));
    // The count must match this level exactly, not the full-size texture.
    if (colors.size() != n) throw std::invalid_argument("SetPixels32 called with invalid number of pixels in the array");
    const int bpp = BytesPerPixel(format_);
    std::uint8_t* p = data_.data() + LevelOffset(mipLevel);
    if (format_ == TextureFormat::RGBA32) {
        std::memcpy(p, colors.data(), n * 4);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) Encode(colors[i], p + i * static_cast<std::size_t>(bpp));
}

std::vector<Color> Texture2D::GetPixels(int mipLevel) const {
    std::vector<Color32> bytes = GetPixels32(mipLevel);
    std::vector<Color> out(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = Color(bytes[i]);
    return out;
}

void Texture2D::SetPixels(std::span<const Color> colors, int mipLevel) {
    CheckLevel(mipLevel);
    const std::size_t n = static_cast<std::size_t>(MipWidth(mipLevel)) * static_cast<std::size_t>(MipHeight(mipLevel));
    // Checked before the conversion loop, which reads n entries. SetPixels32 then does the
    // readability check.
    if (colors.size() != n) throw std::invalid_argument("SetPixels called with invalid number of pixels in the array");
    std::vector<Color32> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = Color32(colors[i]);
    SetPixels32(bytes, mipLevel);
}

int Texture2D::Wrap(int v, int size) const {
    switch (wrapMode) {
        case TextureWrapMode::Clamp: return std::clamp(v, 0, size - 1);
        case TextureWrapMode::Mirror: {
            int period = 2 * size;
            int m = ((v % period) + period) % period;
            // With size 4 the period is 8: v = 5 maps to 2 and v = -1 maps to 7, then 0, so edge
            // pixels repeat once at each fold.
            return m < size ? m : period - 1 - m;
        }
        case TextureWrapMode::MirrorOnce: {
            // Reflects only around the start: with size 4, -3 maps to 2, while 9 is held at 3.
            int m = v < 0 ? -v - 1 : v;
            return std::min(m, size - 1);
        }
        case TextureWrapMode::Repeat:
        // The remainder of a negative number is negative in C++, so size is added before the
        // second one: -1 becomes 3 for size 4.
        default: return ((v % size) + size) % size;
    }
}

Color Texture2D::GetPixel(int x, int y, int mipLevel) const {
    CheckLevel(mipLevel);
    CheckReadable();
    int w = MipWidth(mipLevel), h = MipHeight(mipLevel);
    // Coordinates outside the level are wrapped rather than refused, so the index stays within the
    // level.
    std::size_t i = static_cast<std::size_t>(Wrap(y, h)) * static_cast<std::size_t>(w) + static_cast<std::size_t>(Wrap(x, w));
    return Color(Decode(data_.data() + LevelOffset(mipLevel) + i * static_cast<std::size_t>(BytesPerPixel(format_))));
}

void Texture2D::SetPixel(int x, int y, const Color& color, int mipLevel) {
    CheckLevel(mipLevel);
    CheckReadable();
    int w = MipWidth(mipLevel), h = MipHeight(mipLevel);
    std::size_t i = static_cast<std::size_t>(Wrap(y, h)) * static_cast<std::size_t>(w) + static_cast<std::size_t>(Wrap(x, w));
    // Smaller levels keep their old contents until Apply rebuilds them.
    Encode(Color32(color), data_.data() + LevelOffset(mipLevel) + i * static_cast<std::size_t>(BytesPerPixel(format_)));
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    if (data_.empty()) throw NullReferenceException("The Texture2D has been destroyed");
    // Compressed or unreadable textures keep the mip data they have; the call then only updates
    // the flag and the counter.
    if (updateMipmaps && mipCount_ > 1 && !Compressed(format_) && readable_) {
        const int bpp = BytesPerPixel(format_);
        // Each level is averaged from the one just before it, so they must be built in ascending
        // order.
        for (int level = 1; level < mipCount_; ++level) {
            int sw = MipWidth(level - 1), sh = MipHeight(level - 1);
            int dw = MipWidth(level), dh = MipHeight(level);
            const std::uint8_t* src = data_.data() + LevelOffset(level - 1);
            std::uint8_t* dst = data_.data() + LevelOffset(level);
            for (int y = 0; y < dh; ++y) {
                for (int x = 0; x < dw; ++x) {
                    // The clamp matters once a side is down to 1: from 8 x 1, both rows read row 0
                    // instead of running past the level.
                    int x0 = std::min(2 * x, sw - 1), x1 = std::min(2 * x + 1, sw - 1);
                    int y0 = std::min(2 * y, sh - 1), y1 = std::min(2 * y + 1, sh - 1);
                    auto at = [&](int px, int py) {
                        return Decode(src + (static_cast<std::size_t>(py) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(px)) *
                                                static_cast<std::size_t>(bpp));
                    };
                    Color32 a = at(x0, y0), b = at(x1, y0), c = at(x0, y1), d = at(x1, y1);
                    // Adding 2 rounds to nearest: 0, 0, 255, 255 gives 512 / 4 = 128.
                    auto avg = [](int p, int q, int r, int s) { return static_cast<std::uint8_t>((p + q + r + s + 2) / 4); };
                    Color32 m{avg(a.r, b.r, c.r, d.r), avg(a.g, b.g, c.g, d.g), avg(a.b, b.b, c.b, d.b), avg(a.a, b.a, c.a, d.a)};
                    Encode(m, dst + (static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) + static_cast<std::size_t>(x)) *
                                      static_cast<std::size_t>(bpp));
                }
            }
        }
    }
    // Cleared after the mipmaps are built, because the step above needs a readable texture. The
    // bytes themselves stay in memory.
    if (makeNoLongerReadable) readable_ = false;
    ++updateCount_;
}

void Texture2D::LoadRawTextureData(std::span<const std::uint8_t> data) {
    if (data.size() < LevelBytes(format_, width_, height_))
        throw std::invalid_argument("LoadRawTextureData: not enough data provided (will result in overread).");
    // At least the full-size level is required. Further bytes fill the smaller levels in order,
    // levels not covered keep their contents, and any surplus is ignored.
    std::memcpy(data_.data(), data.data(), std::min(data.size(), data_.size()));
    ++updateCount_;
}

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool hasMipMap) {
    if (width < 1 || height < 1) return false;
    // Throws on an unknown format before any field changes, so a failed call leaves the texture as
    // it was.
    BytesPerPixel(format);
    width_ = width;
    height_ = height;
    format_ = format;
    // Makes a texture locked by Apply accessible again; its old pixels are gone, as Allocate fills
    // the array with zeros.
    readable_ = true;
    Allocate(hasMipMap);
    ++updateCount_;
    return true;
}

void Texture2D::DestroyNow() {
    life()->alive = false;
    data_.clear();
    // clear alone would keep the capacity, so this asks for the memory to be released as well.
    data_.shrink_to_fit();
}

}  // namespace engine

// The TGA, BMP and DDS decoders against ImageMagick's files (tests/data/textures, made by
// scripts/make_texture_fixtures.sh): each NAME.rgba holds ImageMagick's own decode of NAME, 8-bit
// RGBA with the top row first.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "ByteWriter.h"
#include "engine/BinaryReader.h"
#include "engine/Debug.h"
#include "model/BitmapLoader.h"
#include "model/DdsLoader.h"
#include "model/ModelReader.h"
#include "model/TargaImage.h"
#include "engine/SourceDir.h"

using Figura::Rendo3D::ImageLoader::TargaImage;
using testsupport::ByteWriter;

namespace {

// Ends in a slash because file names are appended directly. The macro has to expand to a string
// literal, which the compiler then joins with the one after it.
const std::string kDir = PARLORA_SOURCE_DIR "/tests/data/textures/";

std::vector<std::uint8_t> Bytes(const std::string& path) { return Figura::Reader::ModelReader::ReadAllBytes(path); }

// A reference image whose At() turns the engine's bottom-up row number into the file's top-down
// one. In a 7 x 5 image, At(2, 1) reads row 5 - 1 - 1 = 3 and so byte (3 * 7 + 2) * 4 = 92. The
// pointer goes into this object's own vector, so the object must outlive it.
struct Rgba {
    int w = 0, h = 0;
    std::vector<std::uint8_t> top;  // rows from the top, 4 bytes a pixel
    // Pixel (x, y) with y counted from the bottom row, as the engine stores textures.
    const std::uint8_t* At(int x, int y) const { return &top[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4]; }
};

// Swaps the extension for .rgba, so "t24_rle.tga" is compared with "t24_rle.rgba". That file is
// bare pixels without a header, which is why the caller supplies the size; the length check
// catches a wrong one, as 7 x 5 needs exactly 140 bytes. It uses EXPECT because GoogleTest's
// ASSERT macros cannot be used in a function that returns a value.
Rgba Expected(const std::string& name, int w, int h) {
    std::string base = name.substr(0, name.rfind('.'));
    Rgba e{w, h, Bytes(kDir + base + ".rgba")};
    EXPECT_EQ(e.top.size(), static_cast<std::size_t>(w * h * 4)) << name;
    return e;
}

std::string Describe(int x, int y) { return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace

TEST(TargaImage, MatchesImageMagick) {
    // Says what the texture's raw bytes hold for a file, and so which comparison in the switch
    // applies.
    enum Kind { Rgb24, Rgba32, Rgb16, Gray8, Mapped8 };
    struct Case {
        const char* file;
        Kind kind;
    };
    const Case cases[] = {
        {"t24.tga", Rgb24},         {"t24_top.tga", Rgb24},      {"t24_rle.tga", Rgb24},
        {"t24_rle_top.tga", Rgb24}, {"t32.tga", Rgba32},         {"t32_top.tga", Rgba32},
        {"t32_rle.tga", Rgba32},    {"t32_rle_top.tga", Rgba32}, {"t16.tga", Rgb16},
        {"t16_top.tga", Rgb16},     {"t8_gray.tga", Gray8},      {"t8_gray_rle_top.tga", Gray8},
        {"t8_map.tga", Mapped8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Uses the object rather than LoadTargaImage, because the checks below also need the
        // detected format and the header's colour map.
        TargaImage image(kDir + c.file);
        auto tex = image.Image();
        ASSERT_TRUE(tex);
        ASSERT_EQ(tex->width(), 7);
        ASSERT_EQ(tex->height(), 5);
        EXPECT_EQ(image.Format(), Figura::Rendo3D::ImageLoader::TGAFormat::ORIGINAL_TGA);
        Rgba e = Expected(c.file, 7, 5);
        const auto& raw = tex->GetRawTextureData();
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                SCOPED_TRACE(Describe(x, y));
                const std::uint8_t* p = e.At(x, y);
                // Pixel number with the bottom row first: (3, 2) is 2 * 7 + 3 = 17, so its RGB24
                // bytes start at 51 and its 16-bit value at 34.
                const std::size_t i = static_cast<std::size_t>(y) * 7 + static_cast<std::size_t>(x);
                switch (c.kind) {
                    case Rgb24:
                        ASSERT_EQ(tex->format(), engine::TextureFormat::RGB24);
                        EXPECT_EQ(raw[3 * i], p[0]);
                        EXPECT_EQ(raw[3 * i + 1], p[1]);
                        EXPECT_EQ(raw[3 * i + 2], p[2]);
                        break;
                    case Rgba32: {
                        ASSERT_EQ(tex->format(), engine::TextureFormat::RGBA32);
                        // 32-bit images get a mip chain, and index i addresses the full-size level
                        // at its start.
                        EXPECT_GT(tex->mipmapCount(), 1);
                        engine::Color32 got = tex->GetPixels32()[i];
                        EXPECT_EQ(got, engine::Color32(p[0], p[1], p[2], p[3]));
                        break;
                    }
                    case Rgb16: {  // the file's 1:5:5:5 values, unchanged
                        ASSERT_EQ(tex->format(), engine::TextureFormat::RGB565);
                        // Joins two little-endian bytes into one value with five bits a channel,
                        // red highest: 0x7C00 gives 31, 0, 0. The reference has eight bits a
                        // channel, so its low three are dropped first, e.g. 200 >> 3 = 25. Bit 15
                        // is not compared.
                        unsigned v = raw[2 * i] | (raw[2 * i + 1] << 8);
                        EXPECT_EQ((v >> 10) & 31, p[0] >> 3u);
                        EXPECT_EQ((v >> 5) & 31, p[1] >> 3u);
                        EXPECT_EQ(v & 31, p[2] >> 3u);
                        break;
                    }
                    case Gray8:
                        ASSERT_EQ(tex->format(), engine::TextureFormat::Alpha8);
                        // A grey pixel has equal red, green and blue in the reference, so
                        // comparing one of them is enough.
                        EXPECT_EQ(raw[i], p[0]);
                        break;
                    case Mapped8: {  // indices, unchanged; the colour map holds the colours
                        ASSERT_EQ(tex->format(), engine::TextureFormat::Alpha8);
                        const auto& map = image.Header().cColorMap;
                        // Has to stop the test on a bad index, because the next line uses it to
                        // look up the colour map.
                        ASSERT_LT(raw[i], map.size());
                        EXPECT_EQ(engine::Color32(map[raw[i]]), engine::Color32(p[0], p[1], p[2], 255));
                        break;
                    }
                }
            }
        }
    }
}

namespace {

// A minimal TGA: header, pixel bytes, and optionally an extension area and footer.
std::vector<std::uint8_t> Tga(std::uint8_t type, int w, int h, int depth, std::uint8_t descriptor,
                              const std::vector<std::uint8_t>& pixels, int attributesType = -1,
                              std::array<int, 6> date = {12, 24, 2020, 13, 30, 15}) {
    ByteWriter b;
    // The twelve header fields written from here to the descriptor take 18 bytes. The error tests
    // patch them by position: byte 1 says whether there is a colour map, bytes 5 and 6 hold its
    // length, and byte 7 holds the size of its entries.
    b.U8(0);
    b.U8(0);
    b.U8(type);
    b.U16(0);
    b.U16(0);
    b.U8(0);
    b.U16(0);
    b.U16(0);
    b.U16(static_cast<std::uint32_t>(w));
    b.U16(static_cast<std::uint32_t>(h));
    b.U8(static_cast<std::uint32_t>(depth));
    b.U8(descriptor);
    b.Bytes(pixels);
    // The default of -1 writes no extension area and no footer, which makes an old-style file.
    if (attributesType >= 0) {
        // Must be taken before the area is written, since the footer points back to where the area
        // begins. For a 1 x 1 image of 32 bits that is 18 + 4 = 22.
        const std::uint32_t ext = static_cast<std::uint32_t>(b.size());
        // The area's own length. The fields from here to the attributes byte add up to 495, these
        // two bytes included, so a change to a field's width has to be made good elsewhere.
        b.U16(495);
        b.Fixed({'m', 'e'}, 41);
        b.Fixed({}, 324);
        for (int v : date) b.U16(static_cast<std::uint32_t>(v));  // month, day, year, hour, minute, second
        b.Fixed({}, 41);
        for (int i = 0; i < 3; ++i) b.U16(0);
        b.Fixed({}, 41);
        b.U16(110);
        b.U8('b');
        b.U32(0);
        b.U16(1);
        b.U16(1);
        // Gamma is stored as a fraction: 22 / 10 = 2.2.
        b.U16(22);
        b.U16(10);
        b.U32(0);
        b.U32(0);
        b.U32(0);
        b.U8(static_cast<std::uint32_t>(attributesType));
        // The footer starts here and is 26 bytes long: two offsets of 4, the 16-character
        // signature, a dot and a zero. It has to end the file, because it is looked up from the
        // end.
        b.U32(ext);
        b.U32(0);
        b.Bytes(std::string("TRUEVISION-XFILE"));
        b.U8('.');
        b.U8(0);
    }
    return b.bytes;
}

// Decodes from memory. A caller that passes its own image can look at the header, footer and
// format afterwards; without one, a temporary does the work and the returned pointer keeps the
// texture alive.
std::shared_ptr<engine::Texture2D> DecodeTga(const std::vector<std::uint8_t>& bytes, TargaImage* image = nullptr) {
    TargaImage local;
    TargaImage& t = image ? *image : local;
    t.Decode(bytes);
    return t.Image();
}

// Turns the outcome into text, so that a decode that wrongly succeeds shows up as "(no error)"
// next to the expected message.
std::string TgaError(const std::vector<std::uint8_t>& bytes) {
    try {
        DecodeTga(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(TargaImage, RunLengthPacketsAndOrientation) {
    // 0x83: one pixel four times; 0x02: three literal pixels; the last packet runs past the end.
    auto rle = Tga(10, 4, 2, 24, 0x00, {0x83, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x81, 9, 9, 9});
    // A packet's low seven bits plus one give its pixel count: 0x83 is 4, 0x02 is 3 and 0x81 is 2.
    // That makes 9 pixels for a 4 x 2 image, so the last repeat is cut to one and must not be
    // written beyond the buffer.
    auto raw = DecodeTga(rle)->GetRawTextureData();
    EXPECT_EQ(raw, (std::vector<std::uint8_t>{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1,  // red, green, blue
                                              6, 5, 4, 9, 8, 7, 12, 11, 10, 9, 9, 9}));
    // Bit 4: pixels right to left; each pixel keeps its bytes.
    auto rtl = Tga(2, 3, 1, 24, 0x10, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The result looks like a plain reversal of the bytes, but two steps make it: the pixels
    // change places, and each goes from blue, green, red to red, green, blue. The file's first
    // pixel 1, 2, 3 ends up last as 3, 2, 1.
    EXPECT_EQ(DecodeTga(rtl)->GetRawTextureData(), (std::vector<std::uint8_t>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // 32 bits: blue, green, red, alpha bytes.
    auto px = DecodeTga(Tga(2, 1, 1, 32, 0x08, {10, 20, 30, 40}))->GetPixels()[0];
    EXPECT_EQ(engine::Color32(px), engine::Color32(30, 20, 10, 40));
}

TEST(TargaImage, FooterAndExtensionArea) {
    // The same object is decoded into three times, so each Decode must replace what the one before
    // it left.
    TargaImage image;
    DecodeTga(Tga(2, 1, 1, 32, 0x08, {10, 20, 30, 40}, 3), &image);
    EXPECT_EQ(image.Format(), Figura::Rendo3D::ImageLoader::TGAFormat::NEW_TGA);
    EXPECT_EQ(image.Footer().strSignature, "TRUEVISION-XFILE");
    EXPECT_EQ(image.ExtensionArea().strAuthorName, "me");
    EXPECT_EQ(image.ExtensionArea().intAttributesType, 3);
    // The writer above stores 22 and 10, and the ratio is their quotient.
    EXPECT_FLOAT_EQ(image.ExtensionArea().GammaRatio(), 2.2f);
    EXPECT_EQ(image.Image()->format(), engine::TextureFormat::RGBA32);
    // Premultiplied alpha (attributes type 5 and up): the bytes go unchanged to an ARGB texture.
    DecodeTga(Tga(2, 1, 1, 32, 0x08, {10, 20, 30, 40}, 5), &image);
    EXPECT_EQ(image.Image()->format(), engine::TextureFormat::ARGB32);
    EXPECT_EQ(image.Image()->GetRawTextureData(), (std::vector<std::uint8_t>{10, 20, 30, 40}));
    // An extension area that runs past the end fails the decode and leaves nothing behind.
    auto cut = Tga(2, 1, 1, 32, 0x08, {10, 20, 30, 40}, 3);
    // This is the first footer byte, the low byte of the extension offset, which goes from 22 to
    // 240. The area needs 495 bytes from there, up to 735, but the file has just 22 + 495 + 26 =
    // 543.
    cut[cut.size() - 26] = 0xF0;  // extension offset past the end
    EXPECT_THROW(image.Decode(cut), engine::EndOfStreamException);
    // The image and format of the earlier successful decode must be gone as well, so a caller
    // cannot mistake them for the result of the failed one.
    EXPECT_FALSE(image.Image());
    EXPECT_EQ(image.Format(), Figura::Rendo3D::ImageLoader::TGAFormat::UNKNOWN);
}

TEST(TargaImage, ExtensionDatesOfEveryValidYearKeepTheirValue) {
    using namespace std::chrono;
    struct Case {
        std::array<int, 6> fields;  // month, day, year, hour, minute, second
        // Whole seconds reach from year 1 to year 9999, which 64-bit nanoseconds cannot.
        sys_seconds want;
    };
    const Case cases[] = {
        {{12, 24, 2020, 13, 30, 15}, sys_days{2020y / 12 / 24} + 13h + 30min + 15s},
        {{1, 1, 1500, 0, 0, 0}, sys_days{1500y / 1 / 1}},  // before what a nanosecond clock holds
        {{12, 31, 9999, 23, 59, 59}, sys_days{9999y / 12 / 31} + 23h + 59min + 59s},
        {{1, 1, 1, 0, 0, 0}, sys_days{year{1} / 1 / 1}},
    };
    for (const Case& c : cases) {
        TargaImage image;
        DecodeTga(Tga(2, 1, 1, 32, 0x08, {10, 20, 30, 40}, 3, c.fields), &image);
        const auto stamp = image.ExtensionArea().dtDateTimeStamp;
        // floor goes to the earlier day also before 1970, where the count is negative. A plain
        // duration cast rounds towards zero and would name the following day for times other than
        // midnight.
        const auto day = floor<days>(stamp);
        EXPECT_EQ(year_month_day{day}, year_month_day{floor<days>(c.want)}) << c.fields[2];
        EXPECT_EQ(duration_cast<seconds>(stamp - day), c.want - floor<days>(c.want)) << c.fields[2];
        EXPECT_TRUE(image.Image()) << c.fields[2];
    }
}

TEST(TargaImage, Errors) {
    EXPECT_EQ(TgaError(Tga(2, 1, 1, 15, 0, {1, 2})), "Targa Image only supports 8, 16, 24, or 32 bit pixel depths.");
    EXPECT_EQ(TgaError(Tga(1, 1, 1, 8, 0, {0})),
              "Image Type requires a Color Map and there was not a Color Map included in the file.");
    // The next three cases build on one another: each patch satisfies the check that failed before
    // it, so the decoder moves on to the next one.
    auto noLength = Tga(1, 1, 1, 8, 0, {0});
    noLength[1] = 1;  // a colour map, of length 0
    EXPECT_EQ(TgaError(noLength), "Image Type requires a Color Map and Color Map Length is zero.");
    auto entrySize = noLength;
    // The map length becomes 1, which passes the check for zero, and the entry size becomes 8
    // bits, which is not a supported one.
    entrySize[5] = 1;
    entrySize[7] = 8;
    EXPECT_EQ(TgaError(entrySize), "TargaImage only supports ColorMap Entry Sizes of 15, 16, 24 or 32 bits.");
    // Data ending early: a short row, a run-length stream that stops, a huge image in a tiny file.
    EXPECT_THROW(DecodeTga(Tga(2, 2, 2, 24, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})), engine::EndOfStreamException);
    // The packet fills two of the four pixels, and then the stream ends.
    EXPECT_THROW(DecodeTga(Tga(10, 4, 1, 24, 0, {0x81, 1, 2, 3})), engine::EndOfStreamException);
    // 30000 x 30000 pixels of 4 bytes would be 3.6 GB, while the packet supplies 128 pixels. The
    // expected error is the end of the stream, not a failed allocation.
    EXPECT_THROW(DecodeTga(Tga(10, 30000, 30000, 32, 0, {0xFF, 1, 2, 3, 4})), engine::EndOfStreamException);
    // One byte short of the 18-byte header.
    EXPECT_THROW(DecodeTga(std::vector<std::uint8_t>(17, 0)), engine::EndOfStreamException);

    // The process id keeps test processes that run at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("tga_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary and closes at the end of its statement, so the file is complete on
    // disk before its path is returned.
    auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream((dir / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (dir / name).string();
    };
    EXPECT_EQ(TargaImage::LoadTargaImage(write("UPPER.TGA", Tga(2, 1, 1, 24, 0, {1, 2, 3})))->width(), 1);
    // The bytes are a valid TGA, so the name alone can be the reason for the refusal.
    const std::string png = write("x.png", Tga(2, 1, 1, 24, 0, {1, 2, 3}));
    try {
        TargaImage t(png);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Error loading file, file '" + png + "' must have an extension of '.tga'.");
    }
    const std::string missing = (dir / "missing.tga").string();
    try {
        TargaImage t(missing);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Error loading file, could not find file '" + missing + "' on disk.");
    }
    try {
        // The file exists and has the right extension but holds no bytes, a case with a message of
        // its own.
        TargaImage t(write("empty.tga", {}));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error loading file, could not read file from disk.");
    }
    std::filesystem::remove_all(dir);
}

TEST(BitmapLoader, MatchesImageMagick) {
    for (const char* file : {"b1_v3.bmp", "b1_v4.bmp", "b4_v3.bmp", "b4_v5.bmp", "b8_v3.bmp", "b8_v5.bmp", "b24_v3.bmp",
                             "b24_v5.bmp", "b32_v3.bmp", "b24_v3_topdown.bmp", "b8_v3_topdown.bmp"}) {
        SCOPED_TRACE(file);
        auto image = BitmapLoader::LoadFromFile(kDir + file);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->Width(), 7);
        ASSERT_EQ(image->Height(), 5);
        Rgba e = Expected(file, 7, 5);
        // Both sides count rows from the bottom here, also for the files stored top-down, so the
        // loader has to bring both row orders into one.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const std::uint8_t* p = e.At(x, y);
                // Opaque always: the fourth byte of 32-bit pixels is ignored.
                EXPECT_EQ(engine::Color32(image->Pixels()[static_cast<std::size_t>(y * 7 + x)]),
                          engine::Color32(p[0], p[1], p[2], 255))
                    << Describe(x, y);
            }
    }
    // The same picture stored in both row orders must give identical pixels.
    auto bottomUp = BitmapLoader::LoadFromFile(kDir + "b8_v3.bmp");
    auto topDown = BitmapLoader::LoadFromFile(kDir + "b8_v3_topdown.bmp");
    EXPECT_EQ(bottomUp->Pixels(), topDown->Pixels());
}

TEST(BitmapLoader, RefusedKinds) {
    // Has to exist before the first load, since the test counts the messages logged while it is
    // alive.
    engine::LogCapture log;
    // Bit fields count as compression: 32 and 16-bit files with masks are refused with a warning.
    EXPECT_FALSE(BitmapLoader::LoadFromFile(kDir + "b32_v5_bitfields.bmp"));
    EXPECT_FALSE(BitmapLoader::LoadFromFile(kDir + "b16_v5_bitfields.bmp"));
    EXPECT_EQ(log.Count("not support compressed bitmap 3"), 2);

    auto b24 = Bytes(kDir + "b24_v3.bmp");
    auto sixteen = b24;
    // Offset 28 is the low byte of the bits per pixel in a BMP header. Offset 14 below is the
    // header's own size, and the first two bytes of the file are the letters BM.
    sixteen[28] = 16;  // 16-bit without bit fields: refused, no log
    EXPECT_FALSE(BitmapLoader::LoadFromBytes(sixteen));
    auto core = b24;
    core[14] = 12;  // the older core header
    EXPECT_FALSE(BitmapLoader::LoadFromBytes(core));
    auto notBm = b24;
    notBm[0] = 'X';
    EXPECT_FALSE(BitmapLoader::LoadFromBytes(notBm));
    // Still the two warnings from the bit field files, so the three refusals above were silent.
    EXPECT_EQ(log.entries().size(), 2u);

    // Damaged data: rows cut short, a palette index past the palette.
    auto shortRows = b24;
    // A row is 7 x 3 = 21 bytes padded to 24, so losing 10 bytes cuts into pixels and not just
    // into the 3 bytes of padding.
    shortRows.resize(shortRows.size() - 10);
    EXPECT_THROW(BitmapLoader::LoadFromBytes(shortRows), std::out_of_range);
    auto b8 = Bytes(kDir + "b8_v3.bmp");
    auto smallPalette = b8;
    smallPalette[46] = 2;  // BiClrUsed: 2 entries, while pixels use more
    smallPalette[47] = 0;
    EXPECT_THROW(BitmapLoader::LoadFromBytes(smallPalette), std::out_of_range);
    auto hugePalette = b8;
    // All four bytes set claim 4294967295 palette entries. The size has to be checked against the
    // data before room is made for them, or the error would be a failed allocation instead of
    // out_of_range.
    hugePalette[46] = hugePalette[47] = hugePalette[48] = hugePalette[49] = 0xFF;
    EXPECT_THROW(BitmapLoader::LoadFromBytes(hugePalette), std::out_of_range);
    auto hugeImage = b24;
    // Sets the width at offset 18 to 0x7FFFFFFF. Multiplied by the height and the pixel size this
    // no longer fits in 32 bits, yet the outcome must still be out_of_range.
    hugeImage[18] = hugeImage[19] = hugeImage[20] = 0xFF;
    hugeImage[21] = 0x7F;
    EXPECT_THROW(BitmapLoader::LoadFromBytes(hugeImage), std::out_of_range);
}

TEST(DdsLoader, MatchesImageMagick) {
    struct Case {
        const char* file;
        std::uint32_t type;
        int w, h, tolerance;
    };
    const Case cases[] = {
        {"d_dxt1.dds", DdsLoader::Dxt1, 10, 6, 1},      {"d_dxt3.dds", DdsLoader::Dxt3, 10, 6, 1},
        {"d_dxt5.dds", DdsLoader::Dxt5, 10, 6, 1},      {"d_argb.dds", DdsLoader::A8R8G8B8, 10, 6, 0},
        {"d_rgb.dds", DdsLoader::R8G8B8, 10, 6, 0},     {"d_dxt5_mips.dds", DdsLoader::Dxt5, 32, 4, 1},
        {"d_argb_mips.dds", DdsLoader::A8R8G8B8, 32, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = Bytes(kDir + c.file);
        EXPECT_EQ(DdsLoader::DdsGetType(bytes), c.type);
        auto tex = DdsLoader::LoadTexture(bytes);
        ASSERT_EQ(tex->width(), c.w);
        ASSERT_EQ(tex->height(), c.h);
        EXPECT_EQ(tex->format(), engine::TextureFormat::ARGB32);
        // The texture has a mip chain exactly when the file brings one.
        EXPECT_EQ(tex->mipmapCount() > 1, DdsLoader::DdsGetMipmap(bytes) > 1);
        Rgba e = Expected(c.file, c.w, c.h);
        auto pixels = tex->GetPixels32();
        int worst = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const std::uint8_t* p = e.At(x, y);  // the file's first row is the texture's top
                const engine::Color32& g = pixels[static_cast<std::size_t>(y * c.w + x)];
                // The byte channels are promoted to int before the subtraction, so a negative
                // difference does not wrap. The largest one over all pixels and channels is kept,
                // which gives a single check per file.
                for (int d : {g.r - p[0], g.g - p[1], g.b - p[2], g.a - p[3]}) worst = std::max(worst, std::abs(d));
            }
        // DXT interpolation rounds differently between decoders by at most one step.
        EXPECT_LE(worst, c.tolerance);
    }
    // The last level of the non-square chain (1 x 1) is the file's last four bytes.
    auto mips = Bytes(kDir + "d_argb_mips.dds");
    // 32 x 4 halves to 16 x 2, 8 x 1, 4 x 1, 2 x 1 and 1 x 1. With the full size that makes six
    // levels, so level 5 is the last.
    ASSERT_EQ(DdsLoader::DdsGetMipmap(mips), 6);
    auto last = DdsLoader::DdsRead(mips, DdsLoader::DdsReaderArgb, 5);
    ASSERT_TRUE(last);
    ASSERT_EQ(last->size(), 1u);
    const std::uint8_t* tail = mips.data() + mips.size() - 4;
    // The bytes lie in the file as blue, green, red, alpha. Read as a little-endian number they
    // give alpha in the top byte, which is the layout DdsReaderArgb returns.
    EXPECT_EQ((*last)[0], std::uint32_t(tail[0]) | (tail[1] << 8) | (tail[2] << 16) | (std::uint32_t(tail[3]) << 24));
    auto level3 = DdsLoader::DdsRead(mips, DdsLoader::DdsReaderArgb, 3);  // 4 x 1
    // Halving the height of 4 three times would give 0; a side stops at 1, so the level still has
    // 4 pixels.
    EXPECT_EQ(level3->size(), 4u);
}

namespace {

// Builds the 128 bytes in front of the pixel data: a 4-byte mark and a 124-byte header, with
// height before width. fourcc must point to at least four characters, which is why callers without
// a code pass four zero characters.
std::vector<std::uint8_t> DdsHeader(int w, int h, int mips, std::uint32_t flags, const char* fourcc, int bits = 0,
                                    std::array<std::uint32_t, 4> masks = {}) {
    ByteWriter b;
    b.Bytes(std::string("DDS "));
    b.U32(124);
    b.U32(0);
    b.U32(static_cast<std::uint32_t>(h));
    b.U32(static_cast<std::uint32_t>(w));
    b.U32(0);
    b.U32(0);
    b.U32(static_cast<std::uint32_t>(mips));
    while (b.size() < 76) b.U32(0);
    // The pixel format block starts at offset 76 and states its own size, 32. Its flags say how to
    // read the rest: 0x4 means the four-character code counts, 0x40 means the bit count and masks
    // do, and 0x41 adds an alpha mask.
    b.U32(32);
    b.U32(flags);
    b.Fixed({std::uint8_t(fourcc[0]), std::uint8_t(fourcc[1]), std::uint8_t(fourcc[2]), std::uint8_t(fourcc[3])}, 4);
    b.U32(static_cast<std::uint32_t>(bits));
    for (auto m : masks) b.U32(m);
    while (b.size() < 128) b.U8(0);
    return b.bytes;
}

// Packs a colour the way DdsReaderArgb does: Argb(255, 0, 0, 255) is 0xFF0000FF, opaque blue. The
// casts come before the shifts because 255 << 24 does not fit in a signed int.
std::uint32_t Argb(int a, int r, int g, int b) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

}  // namespace

TEST(DdsLoader, BlocksAndLayouts) {
    // DXT1 with colour 0 <= colour 1: index 3 is transparent black. Row 0 uses indices 0, 1, 2, 3.
    auto dxt1 = DdsHeader(4, 4, 1, 0x4, "DXT1");
    // Colour 0 is 0x0000, black, and colour 1 is 0x001F, blue. The index byte 0xE4 is 11 10 01 00
    // in binary, and the lowest pair belongs to the leftmost texel.
    for (int v : {0x00, 0x00, 0x1F, 0x00, 0xE4, 0, 0, 0}) dxt1.push_back(static_cast<std::uint8_t>(v));
    auto p1 = *DdsLoader::DdsRead(dxt1, DdsLoader::DdsReaderArgb, 0);
    EXPECT_EQ(p1[0], Argb(255, 0, 0, 0));
    EXPECT_EQ(p1[1], Argb(255, 0, 0, 255));
    // In this mode index 2 is the plain average of both colours: (0 + 255) / 2 = 127, rounded
    // down.
    EXPECT_EQ(p1[2], Argb(255, 0, 0, 127));
    EXPECT_EQ(p1[3], Argb(0, 0, 0, 0));
    // The same colour block in DXT5 interpolates; DXT3 alpha byte 0xF0: texel 0 alpha 0, texel 1 255.
    auto dxt5 = DdsHeader(4, 4, 1, 0x4, "DXT5");
    for (int v : {255, 255, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x1F, 0x00, 0xE4, 0, 0, 0}) dxt5.push_back(static_cast<std::uint8_t>(v));
    // DXT5 uses four colours whatever the order of the two, so index 3 is (0 + 2 * 255) / 3 = 170
    // blue and not transparent. Both alpha endpoints are 255, so the texel is opaque.
    EXPECT_EQ((*DdsLoader::DdsRead(dxt5, DdsLoader::DdsReaderArgb, 0))[3], Argb(255, 0, 0, 170));
    auto dxt3 = DdsHeader(4, 4, 1, 0x4, "DXT3");
    for (int v : {0xF0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x1F, 0x00, 0xE4, 0, 0, 0}) dxt3.push_back(static_cast<std::uint8_t>(v));
    auto p3 = *DdsLoader::DdsRead(dxt3, DdsLoader::DdsReaderArgb, 0);
    // Alpha takes four bits a texel, low half first: 0xF0 gives 0 and then 15, which widens to 15
    // * 17 = 255.
    EXPECT_EQ(p3[0] >> 24, 0u);
    EXPECT_EQ(p3[1] >> 24, 255u);

    // 16-bit masks 0xF800, 0x07E0, 0x001F: R5G6B5, opaque; pure red is (255, 0, 0).
    auto rgb565 = DdsHeader(1, 1, 1, 0x40, "\0\0\0\0", 16, {0xF800, 0x07E0, 0x001F, 0});
    rgb565.push_back(0x00);
    rgb565.push_back(0xF8);
    EXPECT_EQ(DdsLoader::DdsGetType(rgb565), DdsLoader::R5G6B5);
    EXPECT_EQ((*DdsLoader::DdsRead(rgb565, DdsLoader::DdsReaderArgb, 0))[0], Argb(255, 255, 0, 0));
    // The same red pixel with red and blue swapped: alpha stays in the top byte, and red moves to
    // the lowest.
    EXPECT_EQ((*DdsLoader::DdsRead(rgb565, DdsLoader::DdsReaderAbgr, 0))[0], 0xFF0000FFu);
    // Masks that match no row, a four-character code without a reader: unsupported.
    auto swapped = DdsHeader(1, 1, 1, 0x41, "\0\0\0\0", 32, {0x00FF0000, 0x0000FF00, 0xFF000000, 0x000000FF});
    // One 4-byte pixel follows the header, so the refusal cannot come from missing data.
    swapped.resize(132);
    EXPECT_EQ(DdsLoader::DdsGetType(swapped), 0u);
    EXPECT_FALSE(DdsLoader::DdsRead(swapped, DdsLoader::DdsReaderArgb, 0));
    auto dx10 = DdsHeader(1, 1, 1, 0x4, "DX10");
    dx10.resize(200);
    EXPECT_FALSE(DdsLoader::DdsRead(dx10, DdsLoader::DdsReaderArgb, 0));
    // DdsRead reports an unsupported format by an empty result, while LoadTexture throws.
    EXPECT_THROW(DdsLoader::LoadTexture(dx10), std::runtime_error);

    // A 100 x 50 DXT5 file: 25 x 13 blocks, the last block row half outside the image.
    auto big = DdsHeader(100, 50, 1, 0x4, "DXT5");
    // Partial blocks count as whole ones: 100 / 4 = 25 across, and 50 / 4 rounded up = 13 down, at
    // 16 bytes each.
    big.resize(128 + 25 * 13 * 16);
    // The blocks span 52 rows, and the two outside the image must be dropped: 100 x 50 = 5000
    // pixels.
    EXPECT_EQ(DdsLoader::DdsRead(big, DdsLoader::DdsReaderArgb, 0)->size(), 5000u);
    // Short data and huge sizes fail before anything is made.
    big.resize(big.size() - 1);
    EXPECT_THROW(DdsLoader::DdsRead(big, DdsLoader::DdsReaderArgb, 0), std::out_of_range);
    // The header alone claims 15000 x 15000 blocks of 8 bytes, about 1.8 GB. The check against the
    // data must come before the allocation.
    EXPECT_THROW(DdsLoader::LoadTexture(DdsHeader(60000, 60000, 1, 0x4, "DXT1")), std::out_of_range);
    // Even reading one header field has to check the length first, as ten bytes end before the
    // width.
    EXPECT_THROW(DdsLoader::DdsGetWidth(std::vector<std::uint8_t>(10)), std::out_of_range);
}

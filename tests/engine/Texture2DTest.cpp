/*
 * Checks how Texture2D stores, converts and reads pixels. The first test writes one colour in nine
 * formats and compares both the stored bytes and the colour read back. The second fills level 0,
 * lets Apply build the smaller levels, and gives up readability last because pixel reads throw
 * after that. The third loads raw bytes and reads outside the image under three wrap modes.
 */
#include <gtest/gtest.h>

#include "engine/Texture2D.h"

using engine::Color;
using engine::Color32;
using engine::Texture2D;
using engine::TextureFormat;

TEST(Texture2D, FormatsRoundTripAndRowsStartAtTheBottom) {
    struct Case {
        TextureFormat format;
        std::vector<std::uint8_t> raw;  // of the pixel below
        Color32 back;                   // what reading it gives
    };
    const Color32 c(255, 128, 64, 32);
    // The 16-bit formats store the low byte first and lose precision. In RGB565, 0xFC08 holds 31,
    // 32 and 8: green 128 rounds to 32 of 63 and reads back as 130, blue 64 to 8 of 31 and reads
    // back as 66. Four-bit channels come back as multiples of 17, such as 8 * 17 = 136.
    const Case cases[] = {
        {TextureFormat::RGBA32, {255, 128, 64, 32}, c},
        {TextureFormat::ARGB32, {32, 255, 128, 64}, c},
        {TextureFormat::BGRA32, {64, 128, 255, 32}, c},
        {TextureFormat::RGB24, {255, 128, 64}, Color32(255, 128, 64, 255)},
        {TextureFormat::Alpha8, {32}, Color32(255, 255, 255, 32)},
        {TextureFormat::R8, {255}, Color32(255, 0, 0, 255)},
        {TextureFormat::RGB565, {0x08, 0xFC}, Color32(255, 130, 66, 255)},
        {TextureFormat::ARGB4444, {0x84, 0x2F}, Color32(255, 136, 68, 34)},
        {TextureFormat::RGBA4444, {0x42, 0xF8}, Color32(255, 136, 68, 34)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.format));
        Texture2D t(2, 3, k.format, false);
        t.SetPixel(0, 0, Color(c));  // bottom-left: the first pixel stored
        const auto& raw = t.GetRawTextureData();
        EXPECT_EQ(std::vector<std::uint8_t>(raw.begin(), raw.begin() + static_cast<long>(k.raw.size())), k.raw);
        EXPECT_EQ(Color32(t.GetPixel(0, 0)), k.back);
        EXPECT_EQ(t.GetPixels32()[0], k.back);
    }
    Texture2D t(2, 2);
    EXPECT_EQ(t.format(), TextureFormat::RGBA32);
    EXPECT_THROW(t.SetPixels(std::vector<Color>(3)), std::invalid_argument);
    EXPECT_THROW(Texture2D(0, 4), std::invalid_argument);
    Texture2D dxt(8, 8, TextureFormat::DXT5, false);
    // DXT5 packs 4x4 pixels into 16 bytes, so 8x8 takes 4 * 16 = 64.
    EXPECT_EQ(dxt.GetRawTextureData().size(), 64u);
    EXPECT_THROW(dxt.GetPixels(), std::runtime_error);
}

TEST(Texture2D, MipChainAndApply) {
    Texture2D t(8, 2, TextureFormat::RGBA32, true);
    ASSERT_EQ(t.mipmapCount(), 4);  // 8x2, 4x1, 2x1, 1x1: no side below 1
    EXPECT_EQ(t.MipHeight(3), 1);
    EXPECT_EQ(t.GetRawTextureData().size(), (16u + 4 + 2 + 1) * 4);
    std::vector<Color32> px(16);
    for (int i = 0; i < 16; ++i) px[i] = Color32(static_cast<std::uint8_t>(i * 16), 0, 0, 255);
    t.SetPixels32(px);
    t.Apply();
    // Level 1 pixel 0 averages pixels (0,0), (1,0), (0,1), (1,1): 0, 16, 128, 144.
    EXPECT_EQ(t.GetPixels32(1)[0], Color32(72, 0, 0, 255));
    EXPECT_EQ(t.GetPixels32(3).size(), 1u);
    t.Apply(false, true);
    EXPECT_FALSE(t.isReadable());
    EXPECT_THROW(t.GetPixels(), std::runtime_error);
    // Both Apply calls count, including the one that ended readability.
    EXPECT_EQ(t.updateCount(), 2u);
}

TEST(Texture2D, WrapModesAndRawData) {
    Texture2D t(3, 1, TextureFormat::RGB24, false);
    t.LoadRawTextureData(std::vector<std::uint8_t>{10, 0, 0, 20, 0, 0, 30, 0, 0});
    EXPECT_EQ(Color32(t.GetPixel(-1, 0)).r, 30);  // repeat
    // Column 4 wraps to 1, and row 2 to the single row 0.
    EXPECT_EQ(Color32(t.GetPixel(4, 2)).r, 20);
    t.wrapMode = engine::TextureWrapMode::Clamp;
    EXPECT_EQ(Color32(t.GetPixel(-5, 0)).r, 10);
    EXPECT_EQ(Color32(t.GetPixel(9, 0)).r, 30);
    t.wrapMode = engine::TextureWrapMode::Mirror;
    // Mirroring repeats the edge pixel: columns 3 and 4 read 2 and 1.
    EXPECT_EQ(Color32(t.GetPixel(3, 0)).r, 30);
    EXPECT_EQ(Color32(t.GetPixel(4, 0)).r, 20);
    // Three RGB24 pixels need 9 bytes, so 8 are refused.
    EXPECT_THROW(t.LoadRawTextureData(std::vector<std::uint8_t>(8)), std::invalid_argument);
    EXPECT_TRUE(t.Reinitialize(2, 2, TextureFormat::Alpha8, false));
    EXPECT_EQ(t.GetRawTextureData().size(), 4u);
    t.name = "face.tga";
    EXPECT_EQ(t.name, "face.tga");
}

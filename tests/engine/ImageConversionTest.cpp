#include "engine/ImageConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Texture2D.h"

using namespace engine;

namespace {

// 4 x 3 with a distinct colour per pixel; the bottom-left pixel is red.
Texture2D Pattern() {
    Texture2D t(4, 3, TextureFormat::RGBA32, false);
    std::vector<Color32> px;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) px.emplace_back(static_cast<std::uint8_t>(60 * x), static_cast<std::uint8_t>(100 * y), 30, 255);
    px[0] = Color32(255, 0, 0, 255);
    t.SetPixels32(px);
    t.Apply();
    return t;
}

}  // namespace

TEST(ImageConversion, PngRoundTripIsExactAndKeepsTheBottomRowFirst) {
    Texture2D source = Pattern();
    auto png = ImageConversion::EncodeToPNG(source);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    Texture2D loaded(2, 2);
    ASSERT_TRUE(ImageConversion::LoadImage(loaded, png));
    EXPECT_EQ(loaded.width(), 4);
    EXPECT_EQ(loaded.height(), 3);
    auto a = source.GetPixels32(), b = loaded.GetPixels32();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].r, b[i].r);
        EXPECT_EQ(a[i].g, b[i].g);
    }
    EXPECT_EQ(loaded.GetPixel(0, 0).r, 1.0f);  // red stays at the bottom left
}

TEST(ImageConversion, JpegIsAnApproximateRgbCopy) {
    Texture2D flat(16, 16, TextureFormat::RGBA32, false);
    flat.SetPixels32(std::vector<Color32>(256, Color32(200, 100, 50, 255)));
    flat.Apply();
    auto jpg = ImageConversion::EncodeToJPG(flat);
    ASSERT_GT(jpg.size(), 2u);
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    Texture2D loaded(1, 1);
    ASSERT_TRUE(ImageConversion::LoadImage(loaded, jpg));
    Color32 c = loaded.GetPixels32()[100];
    EXPECT_NEAR(c.r, 200, 6);
    EXPECT_NEAR(c.g, 100, 6);
    EXPECT_NEAR(c.b, 50, 6);
}

TEST(ImageConversion, BytesThatAreNoImageLeaveTheTextureAsItWas) {
    Texture2D t(2, 2);
    std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_FALSE(ImageConversion::LoadImage(t, junk));
    EXPECT_FALSE(ImageConversion::LoadImage(t, {}));
    auto png = ImageConversion::EncodeToPNG(Pattern());
    png.resize(png.size() / 2);  // truncated
    EXPECT_FALSE(ImageConversion::LoadImage(t, png));
    // A PNM header whose width overflows an int (found by fuzzing): not a format the engine loads.
    const std::string pnm = "P6\n30000000000000000001\n3\n";
    EXPECT_FALSE(ImageConversion::LoadImage(t, std::vector<std::uint8_t>(pnm.begin(), pnm.end())));
    EXPECT_EQ(t.width(), 2);
}

TEST(ImageConversion, AJpegHuffmanTableOfMoreThan256CodesIsRefused) {
    // The decoder has 256 slots per table: more codes would be written past them.
    Texture2D flat(16, 16, TextureFormat::RGBA32, false);
    flat.SetPixels32(std::vector<Color32>(256, Color32(200, 100, 50, 255)));
    flat.Apply();
    auto jpg = ImageConversion::EncodeToJPG(flat);
    std::size_t dht = 0;
    for (std::size_t i = 2; i + 1 < jpg.size() && !dht; ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC4) dht = i;
    ASSERT_NE(dht, 0u);
    auto bad = jpg;
    for (int i = 0; i < 16; ++i) bad[dht + 5 + i] = 20;  // 16 lengths of 20 codes: 320
    Texture2D t(2, 2);
    EXPECT_FALSE(ImageConversion::LoadImage(t, bad));
    bad.insert(bad.begin(), 0xFF);  // fill bytes before the start marker are read past
    EXPECT_FALSE(ImageConversion::LoadImage(t, bad));
    EXPECT_EQ(t.width(), 2);
    EXPECT_TRUE(ImageConversion::LoadImage(t, jpg));
}

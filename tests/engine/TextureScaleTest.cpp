#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/TextureScale.h"
#include "engine/Texture2D.h"

using namespace engine;

namespace {

void ExpectColor(const Color& a, const Color& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.r, b.r, tol);
    EXPECT_NEAR(a.g, b.g, tol);
    EXPECT_NEAR(a.b, b.b, tol);
    EXPECT_NEAR(a.a, b.a, tol);
}

}  // namespace

TEST(TextureScale, BilinearSamplesAtAlignedPixelCentres) {
    Texture2D t(2, 1, TextureFormat::RGBA32, false);
    t.SetPixels(std::vector<Color>{Color(0, 0, 0, 1), Color(1, 1, 1, 1)});
    TextureScale::Bilinear(t, 4, 1);
    ASSERT_EQ(t.width(), 4);
    ASSERT_EQ(t.height(), 1);
    const auto up = t.GetPixels();
    const float expected[] = {0, 0.25f, 0.75f, 1};  // edges clamp; inner samples at 0.25 and 0.75
    for (int i = 0; i < 4; ++i) ExpectColor(up[i], Color(expected[i], expected[i], expected[i], 1), 1.0f / 255);

    // Halving a 4 x 4 averages each 2 x 2 block (samples fall between pixels).
    Texture2D big(4, 4, TextureFormat::RGBA32, true);
    std::vector<Color> px(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px[y * 4 + x] = Color(x * 0.2f, y * 0.2f, 0, 1);
    big.SetPixels(px);
    TextureScale::Bilinear(big, 2, 2);
    EXPECT_EQ(big.format(), TextureFormat::RGBA32);
    EXPECT_GT(big.mipmapCount(), 1);  // the mip chain is kept and rebuilt
    const auto down = big.GetPixels();
    ExpectColor(down[0], Color(0.1f, 0.1f, 0, 1), 1.0f / 255);
    ExpectColor(down[3], Color(0.5f, 0.5f, 0, 1), 1.0f / 255);

    // Odd sizes: 3 x 1 to 2 x 3 keeps the ends and stays finite.
    Texture2D odd(3, 1, TextureFormat::RGBA32, false);
    odd.SetPixels(std::vector<Color>{Color(0, 0, 0, 1), Color(0.5f, 0, 0, 1), Color(1, 0, 0, 1)});
    TextureScale::Bilinear(odd, 2, 3);
    const auto o = odd.GetPixels();
    ExpectColor(o[0], Color(0.125f, 0, 0, 1), 1.0f / 255);  // sample at 0.25
    ExpectColor(o[5], Color(0.875f, 0, 0, 1), 1.0f / 255);  // sample at 1.75
}

TEST(TextureScale, LargeTexturesSplitOverThreadsResampleEveryRow) {
    // Red rises by one per column and green by one every four rows; doubling the width (enough
    // pixels to be split over threads) must give the linear values on every row.
    Texture2D t(256, 1024, TextureFormat::RGBA32, false);
    std::vector<Color32> px(256 * 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 256; ++x) px[y * 256 + x] = Color32(x, y / 4, 0, 255);
    t.SetPixels32(px);
    TextureScale::Bilinear(t, 512, 1024);
    const auto out = t.GetPixels32();
    int wrong = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 512; ++x) {
            const float r = std::clamp(x / 2.0f - 0.25f, 0.0f, 255.0f);
            const Color32& c = out[y * 512 + x];
            wrong += std::abs(c.r - r) > 1.0f || c.g != y / 4;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(TextureScale, RefusesWhatItCannotRead) {
    Texture2D compressed(4, 4, TextureFormat::DXT1, false);
    EXPECT_THROW(TextureScale::Bilinear(compressed, 2, 2), std::runtime_error);
    Texture2D locked(4, 4);
    locked.Apply(false, true);
    EXPECT_THROW(TextureScale::Bilinear(locked, 2, 2), std::runtime_error);
    EXPECT_EQ(locked.width(), 4);
    Texture2D t(4, 4);
    EXPECT_THROW(TextureScale::Bilinear(t, 0, 2), std::invalid_argument);
}

/*
 * Encodes the texture shown by a raw image as JPEG and decodes it again to compare size and
 * colour. Without a picture the result is empty and a warning is logged.
 */
#include "shell/ImageUtil.h"

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ImageConversion.h"
#include "engine/Player.h"
#include "engine/RawImage.h"
#include "engine/Texture2D.h"

using namespace engine;

TEST(ImageUtil, JpegOfTheShownPictureOrNothingWithAWarning) {
    Player player;
    LogCapture log;
    auto* raw = GameObject::Create("Preview")->AddComponent<RawImage>();
    EXPECT_TRUE(ImageUtil::GetJPEGFromRawImage(raw).empty());
    EXPECT_TRUE(ImageUtil::GetJPEGFromRawImage(nullptr).empty());
    // One warning comes from the image without a texture and one from the null pointer.
    EXPECT_EQ(log.Count("RawImage 或其 Texture 为空"), 2);

    raw->texture = std::make_shared<Texture2D>(32, 24, TextureFormat::RGBA32, false);
    raw->texture->SetPixels32(std::vector<Color32>(32 * 24, Color32(10, 200, 30, 255)));
    raw->texture->Apply();
    auto jpg = ImageUtil::GetJPEGFromRawImage(raw);
    Texture2D back(1, 1);
    ASSERT_TRUE(ImageConversion::LoadImage(back, jpg));
    EXPECT_EQ(back.width(), 32);
    EXPECT_EQ(back.height(), 24);
    // JPEG is lossy, so the green value may drift a little from 200.
    EXPECT_NEAR(back.GetPixels32()[0].g, 200, 6);
}

/*
 * Copies a widget's texture into a temporary RGB24 texture and encodes that copy as JPEG, so the
 * source is only read.
 */
#include "shell/ImageUtil.h"

#include "engine/Debug.h"
#include "engine/ImageConversion.h"
#include "engine/RawImage.h"
#include "engine/Texture2D.h"

std::vector<std::uint8_t> ImageUtil::GetJPEGFromRawImage(const engine::RawImage* rawImage) {
    if (!engine::IsAlive(rawImage) || !rawImage->texture) {
        engine::Debug::LogWarning("RawImage 或其 Texture 为空");
        return {};
    }
    const engine::Texture2D& source = *rawImage->texture;
    // Headless, the copy through a render target is a plain pixel copy into RGB24.
    engine::Texture2D frame(source.width(), source.height(), engine::TextureFormat::RGB24, false);
    // A texture whose pixels cannot be read ends in a warning and an empty result, the same
    // outcome callers get for a missing texture.
    try {
        frame.SetPixels32(source.GetPixels32(0), 0);
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("RawImage texture cannot be read: ") + e.what());
        return {};
    }
    frame.Apply();
    return engine::ImageConversion::EncodeToJPG(frame);
}

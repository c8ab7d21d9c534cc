#pragma once

#include <cstdint>
#include <vector>

namespace engine {
class RawImage;
}

class ImageUtil {
public:
    // JPEG of the picture a raw-image widget shows (24-bit RGB, default quality); empty, with a
    // warning, when the widget or its texture is missing.
    static std::vector<std::uint8_t> GetJPEGFromRawImage(const engine::RawImage* rawImage);
};

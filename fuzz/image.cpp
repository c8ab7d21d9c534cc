// libFuzzer target: PNG and JPEG decoding into a texture on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/ImageConversion.h"
#include "engine/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    engine::Texture2D texture(1, 1);
    engine::ImageConversion::LoadImage(texture, std::span<const std::uint8_t>(data, size));
    return 0;
}

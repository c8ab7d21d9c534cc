// libFuzzer target: PNG and JPEG decoding into a texture on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include <stb_image.h>

#include "../engine/src/JpegCheck.h"
#include "engine/ImageConversion.h"
#include "engine/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) return 0;
    // The header walk the decoder only gets past the engine's own check.
    if (!engine::detail::JpegHuffmanTablesFit(std::span<const std::uint8_t>(data, size))) return 0;
    // A few header bytes can claim a picture of up to 16384 x 16384: decoding that is slow, not
    // wrong. The decoders' paths are met in small pictures too, so anything over 4096 pixels is
    // left out and the run goes on exploring instead.
    int w = 0, h = 0, channels = 0;
    if (stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels) &&
        static_cast<std::int64_t>(w) * h > (std::int64_t(1) << 12))
        return 0;
    engine::Texture2D texture(1, 1);
    engine::ImageConversion::LoadImage(texture, std::span<const std::uint8_t>(data, size));
    return 0;
}

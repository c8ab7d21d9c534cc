// libFuzzer target: the TGA decoder on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "model/TargaImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Figura::Rendo3D::ImageLoader::TargaImage image;
    try {
        image.Decode(std::span<const std::uint8_t>(data, size));
    } catch (const std::runtime_error&) {  // the decoder's messages and the end of the data
    }
    return 0;
}

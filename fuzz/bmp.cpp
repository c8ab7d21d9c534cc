// libFuzzer target: the BMP decoder on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "engine/Debug.h"
#include "model/BitmapLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::LogCapture quiet;  // the decoder's warnings
    try {
        BitmapLoader::LoadFromBytes(std::span<const std::uint8_t>(data, size));
    } catch (const std::out_of_range&) {
    }
    quiet.Clear();
    return 0;
}

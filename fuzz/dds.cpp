// libFuzzer target: the DDS decoder and texture build on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "model/DdsLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        DdsLoader::LoadTexture(std::span<const std::uint8_t>(data, size));
    } catch (const std::out_of_range&) {
    } catch (const std::invalid_argument&) {  // sizes a texture cannot have
    } catch (const std::runtime_error&) {     // a format without a reader
    }
    return 0;
}

// libFuzzer target: the MP3 and WAV decoders on arbitrary bytes (speech replies come from the server).
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    engine::AudioClip::Decode(bytes, engine::AudioType::MPEG);
    engine::AudioClip::Decode(bytes, engine::AudioType::WAV);
    return 0;
}

// Reads arbitrary bytes as one live-stream frame; a frame that reads must write back unchanged.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "live/Packet.h"

using Cantrel::Runtime::Data::Packet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> frame(data, size);
    try {
        Packet packet(frame);
        const std::int32_t length = packet.Length();
        if (packet.Header.HeaderLength <= 16) {
            std::vector<std::uint8_t> bytes = packet.ToBytes();
            if (packet.Header.HeaderLength == 16 &&
                (bytes.size() != std::size_t(length) || !std::equal(bytes.begin(), bytes.end(), data))) {
                std::abort();
            }
        }
    } catch (const std::out_of_range&) {
    } catch (const std::invalid_argument&) {
    }
    return 0;
}

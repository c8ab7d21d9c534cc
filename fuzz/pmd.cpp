// libFuzzer target: the PMD reader on arbitrary bytes. Its own errors are expected; anything else
// (a crash, an over-read, another exception, a huge allocation) is a finding.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "engine/BinaryReader.h"
#include "model/MMDFileParseException.h"
#include "model/PMDReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::BinaryReader reader(std::span<const std::uint8_t>(data, size));
    try {
        Figura::Reader::PMDReader().Read(reader, Figura::Reader::ModelReadConfig{});
    } catch (const Figura::Reader::MMDFileParseException&) {
    } catch (const engine::EndOfStreamException&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}

#include "motion/VMDBinaryReader.h"

#include "motion/VMDText.h"

namespace RendoVMDReader {

std::string BinaryReader::ReadName(size_t width) {
    std::string_view raw = ReadBytes(width);
    auto found = names_.find(raw);
    if (found != names_.end()) return found->second;
    std::string name = TrimNameField(DecodeCp932(raw));
    names_.emplace(raw, name);
    return name;
}

void BinaryReader::ThrowEnd(size_t count) const {
    throw EndOfStreamException("Unable to read " + std::to_string(count) + " bytes at position " +
                               std::to_string(position_) + ": the stream ends at " +
                               std::to_string(length_) + ".");
}

}  // namespace RendoVMDReader

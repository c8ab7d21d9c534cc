/*
 * Decodes fixed-width name fields and remembers the result by raw bytes, so a repeated field costs
 * a lookup instead of a text conversion. Fields up to 16 bytes go through a linear-probing table,
 * longer ones through a map. Both caches belong to the reader and last as long as it does.
 */
#include "motion/VMDBinaryReader.h"

#include "motion/VMDText.h"

#include <cstring>

namespace RendoVMDReader {

namespace {
size_t Mix(uint64_t lo, uint64_t hi, uint64_t width) {
    uint64_t h = lo * 0x9E3779B97F4A7C15ull + hi * 0xC2B2AE3D27D4EB4Full + width;
    // The table index uses only the low bits, so the high half is folded into them before and
    // after the multiplication.
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return static_cast<size_t>(h);
}
}  // namespace

void BinaryReader::DecodeName(std::string_view raw, std::string& name) {
    const size_t width = raw.size();
    if (width > 16) {
        std::string key(raw);
        auto found = longNames_.find(key);
        if (found == longNames_.end()) found = longNames_.emplace(std::move(key), TrimNameField(DecodeCp932(raw))).first;
        name = found->second;
        return;
    }
    unsigned char padded[16] = {};
    // Zero padding lets two 64-bit words stand for the whole field; the width is compared too,
    // because a shorter field can pad to the same bytes.
    if (width == 15) std::memcpy(padded, raw.data(), 15);  // bone and morph names: a fixed-size copy
    else std::memcpy(padded, raw.data(), width);
    uint64_t lo, hi;
    std::memcpy(&lo, padded, 8);
    std::memcpy(&hi, padded + 8, 8);
    // The size must stay a power of two for the mask to work; growth doubles it.
    if (shortNames_.empty()) shortNames_.resize(256);
    size_t mask = shortNames_.size() - 1;
    for (size_t i = Mix(lo, hi, width) & mask;; i = (i + 1) & mask) {
        ShortName& slot = shortNames_[i];
        if (slot.width == 0) {
            slot.lo = lo;
            slot.hi = hi;
            slot.width = static_cast<uint32_t>(width);
            slot.name = TrimNameField(DecodeCp932(raw));
            // The name is copied out before any growth, since the swap below replaces the table
            // that slot refers into.
            name = slot.name;
            // With 256 slots, the 129th entry triggers growth to 512. The free slots are also what
            // ends the probe loop for an unknown name.
            if (++shortCount_ * 2 > shortNames_.size()) {
                // Grow and re-insert, keeping the table at most half full.
                std::vector<ShortName> old(shortNames_.size() * 2);
                old.swap(shortNames_);
                mask = shortNames_.size() - 1;
                for (ShortName& entry : old) {
                    if (entry.width == 0) continue;
                    size_t j = Mix(entry.lo, entry.hi, entry.width) & mask;
                    while (shortNames_[j].width != 0) j = (j + 1) & mask;
                    shortNames_[j] = std::move(entry);
                }
            }
            return;
        }
        if (slot.lo == lo && slot.hi == hi && slot.width == width) {
            name = slot.name;
            return;
        }
    }
}

void BinaryReader::ThrowEnd(size_t count) const {
    throw EndOfStreamException("Unable to read " + std::to_string(count) + " bytes at position " +
                               std::to_string(position_) + ": the stream ends at " +
                               std::to_string(length_) + ".");
}

}  // namespace RendoVMDReader

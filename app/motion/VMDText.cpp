/*
 * Turns raw name fields into trimmed text and remembers each result, so a repeated field costs a
 * lookup instead of a decode. Fields up to 16 bytes go through a hash table of indices into
 * names_, longer ones through a map.
 */
#include "motion/VMDText.h"

#include <cstring>

#include "engine/TextEncoding.h"

namespace RendoVMDReader {

namespace {

std::string DecodeField(std::span<const std::uint8_t> raw) {
    return TrimNameField(engine::TextEncoding::GetEncoding(932).GetString(raw));
}

std::size_t Mix(std::uint64_t lo, std::uint64_t hi, std::uint64_t width) {
    std::uint64_t h = lo * 0x9E3779B97F4A7C15ull + hi * 0xC2B2AE3D27D4EB4Full + width;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

}  // namespace

// Runs exactly three passes, so "a", "?", NUL, "?" ends as "a?": the mark uncovered by the last
// pass stays.
std::string TrimNameField(std::string text) {
    while (!text.empty() && text.back() == '\0') text.pop_back();
    while (!text.empty() && text.back() == '?') text.pop_back();
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

void NameDecoder::Decode(std::span<const std::uint8_t> raw, std::string& name) {
    const std::size_t width = raw.size();
    if (width > 16) {
        std::string key(reinterpret_cast<const char*>(raw.data()), width);
        auto found = longNames_.find(key);
        if (found == longNames_.end()) found = longNames_.emplace(std::move(key), DecodeField(raw)).first;
        name = found->second;
        return;
    }
    // The field as two words, read straight from the bytes (bytes past the field are zero).
    std::uint64_t lo = 0, hi = 0;
    if (width >= 8) {
        std::memcpy(&lo, raw.data(), 8);
        std::memcpy(&hi, raw.data() + width - 8, 8);
        // Drops the bytes lo already holds. At width 12 the load covers bytes 4 to 11 and a 32-bit
        // shift leaves 8 to 11. Width 8 would shift by 64, which is undefined, hence its own case.
        hi = width == 8 ? 0 : hi >> (8 * (16 - width));
    } else {
        for (std::size_t i = 0; i < width; ++i) lo |= static_cast<std::uint64_t>(raw[i]) << (8 * i);
    }
    if (shortNames_.empty()) shortNames_.resize(256);
    // Works as a mask because the size starts at 256 and doubles.
    const std::size_t mask = shortNames_.size() - 1;
    for (std::size_t i = Mix(lo, hi, width) & mask;; i = (i + 1) & mask) {
        ShortName& slot = shortNames_[i];
        if (slot.width == width + 1 && slot.lo == lo && slot.hi == hi) {
            name = names_[slot.index];
            return;
        }
        if (slot.width == 0) {
            slot.lo = lo;
            slot.hi = hi;
            slot.width = static_cast<std::uint32_t>(width + 1);
            slot.index = static_cast<std::uint32_t>(names_.size());
            names_.push_back(DecodeField(raw));
            name = names_.back();
            // Staying at most half full guarantees the empty slot that ends a probe. The slot
            // reference is invalid after this call.
            if (names_.size() * 2 > shortNames_.size()) Grow();
            return;
        }
    }
}

void NameDecoder::Trim() {
    if (names_.size() + longNames_.size() <= MaxNames) return;
    // Slots index names_, so both must be emptied together.
    shortNames_.clear();
    names_.clear();
    longNames_.clear();
}

void NameDecoder::Grow() {
    std::vector<ShortName> old(shortNames_.size() * 2);
    old.swap(shortNames_);
    const std::size_t mask = shortNames_.size() - 1;
    for (const ShortName& entry : old) {
        if (entry.width == 0) continue;
        // Entries are distinct, so finding an empty slot is enough.
        std::size_t j = Mix(entry.lo, entry.hi, entry.width - 1) & mask;
        while (shortNames_[j].width != 0) j = (j + 1) & mask;
        shortNames_[j] = entry;
    }
}

}  // namespace RendoVMDReader

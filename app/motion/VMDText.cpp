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
    unsigned char padded[16] = {};
    if (width == 15) std::memcpy(padded, raw.data(), 15);  // bone and morph names: a fixed-size copy
    else if (width > 0) std::memcpy(padded, raw.data(), width);
    std::uint64_t lo, hi;
    std::memcpy(&lo, padded, 8);
    std::memcpy(&hi, padded + 8, 8);
    if (shortNames_.empty()) shortNames_.resize(256);
    const std::size_t mask = shortNames_.size() - 1;
    for (std::size_t i = Mix(lo, hi, width) & mask;; i = (i + 1) & mask) {
        ShortName& slot = shortNames_[i];
        if (slot.width == width + 1 && slot.lo == lo && slot.hi == hi) {
            name = slot.name;
            return;
        }
        if (slot.width == 0) {
            slot.lo = lo;
            slot.hi = hi;
            slot.width = static_cast<std::uint32_t>(width + 1);
            slot.name = DecodeField(raw);
            name = slot.name;
            if (++shortCount_ * 2 > shortNames_.size()) Grow();
            return;
        }
    }
}

void NameDecoder::Grow() {
    std::vector<ShortName> old(shortNames_.size() * 2);
    old.swap(shortNames_);
    const std::size_t mask = shortNames_.size() - 1;
    for (ShortName& entry : old) {
        if (entry.width == 0) continue;
        std::size_t j = Mix(entry.lo, entry.hi, entry.width - 1) & mask;
        while (shortNames_[j].width != 0) j = (j + 1) & mask;
        shortNames_[j] = std::move(entry);
    }
}

}  // namespace RendoVMDReader

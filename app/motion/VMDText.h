#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace RendoVMDReader {

// A decoded name field without its padding: trailing NULs, then trailing "?", then trailing NULs.
std::string TrimNameField(std::string text);

// Name fields of one file: decoded as code page 932 (undecodable bytes become "?") and trimmed.
// Equal fields are decoded once: a dance repeats a few hundred names over thousands of keys.
class NameDecoder {
public:
    void Decode(std::span<const std::uint8_t> raw, std::string& name);
    std::string Decode(std::span<const std::uint8_t> raw) {
        std::string name;
        Decode(raw, name);
        return name;
    }

    // Forgets everything once more than a bounded number of names are kept.
    void Trim();

private:
    static constexpr std::size_t MaxNames = 1 << 14;
    // Fields of up to 16 bytes (bone and morph names) in an open-addressed table keyed by the
    // zero-padded bytes; longer ones in a map.
    struct ShortName {
        std::uint64_t lo = 0, hi = 0;
        std::uint32_t width = 0;  // field width + 1; 0: empty slot
        std::uint32_t index = 0;  // into names_
    };
    void Grow();

    std::vector<ShortName> shortNames_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::string> longNames_;
};

}  // namespace RendoVMDReader

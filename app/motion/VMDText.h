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

private:
    // Fields of up to 16 bytes (bone and morph names) in an open-addressed table keyed by the
    // zero-padded bytes; longer ones in a map.
    struct ShortName {
        std::uint64_t lo = 0, hi = 0;
        std::uint32_t width = 0;  // 0: empty slot
        std::string name;
    };
    void Grow();

    std::vector<ShortName> shortNames_;
    std::size_t shortCount_ = 0;
    std::unordered_map<std::string, std::string> longNames_;
};

}  // namespace RendoVMDReader

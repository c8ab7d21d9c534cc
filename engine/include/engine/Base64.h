#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks).
struct Base64 {
    static std::string Encode(std::span<const std::uint8_t> bytes);
    // nullopt for text that is not valid Base64 (white space is skipped).
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace engine

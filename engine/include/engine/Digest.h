#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// Message digests through OpenSSL, written as lower-case hexadecimal.
class Digest {
public:
    static std::string Md5Hex(std::span<const std::uint8_t> bytes);
    static std::string Md5Hex(std::string_view text);
    // HMAC-SHA256 of `message` keyed with `key`; an empty key is valid.
    static std::string HmacSha256Hex(std::string_view message, std::string_view key);
    static std::string ToHex(std::span<const std::uint8_t> bytes);
};

}  // namespace engine

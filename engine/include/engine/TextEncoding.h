#pragma once
// Text encodings for bytes that come from files and archives: UTF-8, UTF-16 little-endian and the
// Windows code pages 932 (Shift-JIS) and 936 (GBK). Every decode gives valid UTF-8; bytes that do
// not decode become "?" for the code pages and U+FFFD for the Unicode encodings.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TextEncoding {
public:
    enum class Kind { Utf8, Utf16LE, CodePage };

    static const TextEncoding& UTF8();
    static const TextEncoding& Unicode();  // UTF-16 little-endian
    // Code page 932 or 936 (also 65001 for UTF-8 and 1200 for UTF-16LE); throws
    // std::invalid_argument for any other number.
    static const TextEncoding& GetEncoding(int codePage);

    Kind kind() const { return kind_; }
    int CodePage() const { return codePage_; }

    // Decodes bytes to UTF-8.
    std::string GetString(const std::uint8_t* data, std::size_t size) const;
    std::string GetString(std::span<const std::uint8_t> bytes) const {
        return GetString(bytes.data(), bytes.size());
    }
    // The same with `replacement` in place of the code pages' "?" for bytes that do not decode.
    std::string GetString(const std::uint8_t* data, std::size_t size, std::string_view replacement) const;
    // Encodes UTF-8 text; characters the encoding cannot hold become "?".
    std::vector<std::uint8_t> GetBytes(std::string_view utf8) const;

private:
    TextEncoding(Kind kind, int codePage) : kind_(kind), codePage_(codePage) {}
    Kind kind_;
    int codePage_;
};

}  // namespace engine

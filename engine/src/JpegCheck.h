#pragma once
// A walk over a JPEG file's segments before the image decoder sees it. The decoder builds each
// Huffman table into 256 symbol slots without checking the table's counts: a table claiming more
// than 256 codes writes past them. Such a file is refused here.

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine::detail {

// False for a JPEG (FF, any more fill bytes FF, then D8) with a Huffman table of more than 256
// codes; true otherwise.
inline bool JpegHuffmanTablesFit(std::span<const std::uint8_t> d) {
    std::size_t pos = 0;
    while (pos < d.size() && d[pos] == 0xFF) ++pos;
    if (pos == 0 || pos >= d.size() || d[pos] != 0xD8) return true;
    ++pos;
    while (pos + 1 < d.size()) {
        if (d[pos] != 0xFF) {  // entropy-coded data after a scan header: up to the next marker
            ++pos;
            continue;
        }
        const std::uint8_t m = d[pos + 1];
        if (m == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (m == 0x00 || m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) {  // no length follows
            pos += 2;
            continue;
        }
        if (m == 0xD9) return true;
        if (pos + 4 > d.size()) return true;
        const std::size_t length = (std::size_t{d[pos + 2]} << 8) | d[pos + 3];
        const std::size_t end = pos + 2 + length;
        if (length < 2) return true;  // the decoder refuses it
        if (m == 0xC4) {
            // As the decoder reads it: tables while the segment has bytes left, zeros past the end.
            auto at = [&](std::size_t i) -> std::size_t { return i < d.size() ? d[i] : 0; };
            long left = static_cast<long>(length) - 2;
            std::size_t t = pos + 4;
            while (left > 0 && t < d.size()) {
                std::size_t codes = 0;
                for (std::size_t i = 1; i <= 16; ++i) codes += at(t + i);
                if (codes > 256) return false;
                left -= static_cast<long>(17 + codes);
                t += 17 + codes;
            }
            if (left != 0) return true;  // the decoder refuses it
        }
        pos = end;
    }
    return true;
}

}  // namespace engine::detail

/*
 * Both unsigned reads fetch their bytes through one bounds check, and the signed reads reinterpret
 * those results. A call moves the caller's offset past what it read, so consecutive calls walk the
 * array.
 */
#pragma once
// Little-endian integers at an offset of a byte array; reading past the end throws
// std::out_of_range.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace Figura::Rendo3D {

class ByteArrayReader {
public:
    static std::int32_t ReadInt(std::span<const std::uint8_t> data, int& offset) {
        return static_cast<std::int32_t>(ReadUInt(data, offset));
    }
    static std::uint32_t ReadUInt(std::span<const std::uint8_t> data, int& offset) {
        // At runs before the offset moves, so a read that throws leaves the caller's offset
        // unchanged.
        const std::uint8_t* p = At(data, offset, 4);
        offset += 4;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    static std::int16_t ReadShort(std::span<const std::uint8_t> data, int& offset) {
        return static_cast<std::int16_t>(ReadUShort(data, offset));
    }
    static std::uint16_t ReadUShort(std::span<const std::uint8_t> data, int& offset) {
        const std::uint8_t* p = At(data, offset, 2);
        offset += 2;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }

private:
    static const std::uint8_t* At(std::span<const std::uint8_t> data, int offset, std::size_t n) {
        // Subtracting is done only once offset is known to lie within the data, so it can't wrap.
        // With 10 bytes, offset 8 allows 2 bytes but not 4.
        if (offset < 0 || static_cast<std::size_t>(offset) > data.size() || data.size() - static_cast<std::size_t>(offset) < n)
            throw std::out_of_range("Index was outside the bounds of the array.");
        return data.data() + offset;
    }
};

}  // namespace Figura::Rendo3D

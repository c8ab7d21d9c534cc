#pragma once
// Little-endian byte building for the test-only file writers.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

class ByteWriter {
public:
    std::vector<std::uint8_t> bytes;

    void U8(std::uint32_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void I8(std::int32_t v) { U8(static_cast<std::uint32_t>(v)); }
    void U16(std::uint32_t v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void I16(std::int32_t v) { U16(static_cast<std::uint32_t>(v)); }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    template <std::size_t N>
    void F32s(const std::array<float, N>& fs) {
        for (float f : fs) F32(f);
    }
    void Bytes(const std::vector<std::uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    void Bytes(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
    // Fixed-length field: the bytes cut or padded with zeros to n.
    void Fixed(const std::vector<std::uint8_t>& b, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) U8(i < b.size() ? b[i] : 0);
    }
    // An index of 1, 2 or 4 bytes; any other size writes that many bytes of the value.
    void Index(int size, std::int64_t v) {
        for (int i = 0; i < size; ++i) U8(static_cast<std::uint32_t>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
    }
    std::size_t size() const { return bytes.size(); }
};

}  // namespace testsupport

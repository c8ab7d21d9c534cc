#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace RendoVMDReader {

// The stream ended inside a value.
class EndOfStreamException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Little-endian reader over bytes held by the caller; every read checks what remains.
class BinaryReader {
public:
    BinaryReader(const void* data, size_t length)
        : data_(static_cast<const unsigned char*>(data)), length_(length) {}
    explicit BinaryReader(std::string_view bytes) : BinaryReader(bytes.data(), bytes.size()) {}

    size_t Position() const { return position_; }
    size_t Length() const { return length_; }
    size_t Remaining() const { return length_ - position_; }

    std::string_view ReadBytes(size_t count) {
        Require(count);
        std::string_view bytes(reinterpret_cast<const char*>(data_ + position_), count);
        position_ += count;
        return bytes;
    }
    void Skip(size_t count) {
        Require(count);
        position_ += count;
    }
    uint8_t ReadByte() {
        Require(1);
        return data_[position_++];
    }
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    uint32_t ReadUInt32() {
        Require(4);
        const unsigned char* p = data_ + position_;
        position_ += 4;
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    float ReadSingle() { return std::bit_cast<float>(ReadUInt32()); }

    // Little-endian values inside bytes already read.
    static uint32_t UInt32At(const char* p) {
        const auto* b = reinterpret_cast<const unsigned char*>(p);
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
               static_cast<uint32_t>(b[3]) << 24;
    }
    static int32_t Int32At(const char* p) { return static_cast<int32_t>(UInt32At(p)); }
    static float SingleAt(const char* p) { return std::bit_cast<float>(UInt32At(p)); }

    // A fixed-width name field: decoded as code page 932 and trimmed. Equal fields are decoded once.
    std::string ReadName(size_t width) {
        std::string name;
        DecodeName(ReadBytes(width), name);
        return name;
    }
    // The same for a field already read, into name.
    void DecodeName(std::string_view raw, std::string& name);

    // How many records of at least recordSize bytes the rest of the stream can hold: the most a
    // count read from the stream may reserve.
    size_t MaxRecords(size_t recordSize) const { return Remaining() / recordSize; }

private:
    void Require(size_t count) const {
        if (count > length_ - position_) ThrowEnd(count);
    }
    [[noreturn]] void ThrowEnd(size_t count) const;

    const unsigned char* data_;
    size_t length_;
    size_t position_ = 0;
    // Decoded names by their raw field. Fields of up to 16 bytes (bone and morph names) go in an
    // open-addressed table keyed by the padded bytes; longer ones in a map.
    struct ShortName {
        uint64_t lo = 0, hi = 0;
        uint32_t width = 0;  // 0: empty slot
        std::string name;
    };
    std::vector<ShortName> shortNames_;
    size_t shortCount_ = 0;
    std::unordered_map<std::string, std::string> longNames_;
};

}  // namespace RendoVMDReader

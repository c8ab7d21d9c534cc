#pragma once
// A little-endian reader over bytes held in memory. Every read checks the bytes that remain and
// throws EndOfStreamException rather than read past the end.
#include <cstddef>
#include <cstdint>
#include <bit>
#include <cstring>
#include <span>
#include <stdexcept>

namespace engine {

class EndOfStreamException : public std::runtime_error {
public:
    EndOfStreamException() : std::runtime_error("Unable to read beyond the end of the stream.") {}
};

class BinaryReader {
public:
    BinaryReader() = default;
    explicit BinaryReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t Position() const { return pos_; }
    std::size_t Length() const { return data_.size(); }
    std::size_t Remaining() const { return data_.size() - pos_; }
    std::span<const std::uint8_t> Data() const { return data_; }

    // Moves to an absolute offset; past the end throws.
    void Seek(std::size_t position) {
        if (position > data_.size()) throw EndOfStreamException();
        pos_ = position;
    }
    void Skip(std::uint64_t count) { Seek(pos_ + Take(count)); }

    // Throws unless at least count × itemSize bytes remain (count and size as read from a file).
    void EnsureAvailable(std::uint64_t count, std::uint64_t itemSize = 1) const {
        if (itemSize != 0 && count > Remaining() / itemSize) throw EndOfStreamException();
    }

    std::uint8_t ReadByte() { return data_[Advance(1)]; }
    std::int8_t ReadSByte() { return static_cast<std::int8_t>(data_[Advance(1)]); }
    std::uint16_t ReadUInt16() {
        std::size_t at = Advance(2);
        return static_cast<std::uint16_t>(data_[at] | (data_[at + 1] << 8));
    }
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadUInt16()); }
    std::uint32_t ReadUInt32() {
        std::size_t at = Advance(4);
        return static_cast<std::uint32_t>(data_[at]) | (static_cast<std::uint32_t>(data_[at + 1]) << 8) |
               (static_cast<std::uint32_t>(data_[at + 2]) << 16) |
               (static_cast<std::uint32_t>(data_[at + 3]) << 24);
    }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
    float ReadSingle() {
        std::uint32_t bits = ReadUInt32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // count floats with one bounds check.
    void ReadSingles(float* out, std::size_t count) {
        std::size_t at = Advance(count * 4);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, data_.data() + at, count * 4);
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t* p = data_.data() + at + 4 * i;
                std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
                std::memcpy(out + i, &bits, 4);
            }
        }
    }
    // The next count bytes, without copying; fewer than count remaining throws.
    std::span<const std::uint8_t> ReadBytes(std::uint64_t count) {
        std::size_t n = Take(count);
        std::size_t at = Advance(n);
        return data_.subspan(at, n);
    }

private:
    std::size_t Take(std::uint64_t count) const {
        if (count > Remaining()) throw EndOfStreamException();
        return static_cast<std::size_t>(count);
    }
    std::size_t Advance(std::size_t n) {
        if (n > data_.size() - pos_) throw EndOfStreamException();
        std::size_t at = pos_;
        pos_ += n;
        return at;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

}  // namespace engine

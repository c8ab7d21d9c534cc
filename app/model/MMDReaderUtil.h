#pragma once
// Reading of the values that both model readers share, with the conversion into the engine's
// space. Every read advances the reader; a read past the end throws engine::EndOfStreamException.
// The value readers also take an UncheckedReader, for records whose bytes were checked before.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/BinaryReader.h"
#include "engine/Color.h"
#include "engine/Quaternion.h"
#include "engine/TextEncoding.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "model/ModelSpace.h"

namespace Figura::Util {

// Little-endian values from bytes that a check made before has shown to be there, with no check
// per value: the caller makes sure that what it reads lies within the bytes it checked.
class UncheckedReader {
public:
    // Reads from the position of reader on; Finish(reader) moves reader past what was read.
    explicit UncheckedReader(const engine::BinaryReader& reader)
        : start_(reader.Data().data() + reader.Position()), p_(start_) {}
    void Finish(engine::BinaryReader& reader) const { reader.Skip(static_cast<std::uint64_t>(p_ - start_)); }

    std::uint8_t ReadByte() { return *p_++; }
    std::int8_t ReadSByte() { return static_cast<std::int8_t>(*p_++); }
    std::uint16_t ReadUInt16() {
        auto v = static_cast<std::uint16_t>(p_[0] | (p_[1] << 8));
        p_ += 2;
        return v;
    }
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadUInt16()); }
    std::uint32_t ReadUInt32() {
        std::uint32_t v = static_cast<std::uint32_t>(p_[0]) | (static_cast<std::uint32_t>(p_[1]) << 8) |
                          (static_cast<std::uint32_t>(p_[2]) << 16) | (static_cast<std::uint32_t>(p_[3]) << 24);
        p_ += 4;
        return v;
    }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
    float ReadSingle() { return std::bit_cast<float>(ReadUInt32()); }
    void ReadSingles(float* out, std::size_t count) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, p_, count * 4);
            p_ += count * 4;
        } else {
            for (std::size_t i = 0; i < count; ++i) out[i] = ReadSingle();
        }
    }

private:
    const std::uint8_t* start_;
    const std::uint8_t* p_;
};

// Appends an aggregate record built from args, in place where the compiler supports aggregates
// built with parentheses (a temporary record costs the vertex loop a good part of its time).
template <class T, class... Args>
T& AppendRecord(std::vector<T>& list, Args&&... args) {
#if defined(__cpp_aggregate_paren_init)
    return list.emplace_back(std::forward<Args>(args)...);
#else
    return list.emplace_back(T{std::forward<Args>(args)...});
#endif
}

// Appends count little-endian unsigned 16-bit values at bytes to out as ints, through a small
// buffer: the vector is not zeroed first and grows once. Blocks of a fixed size let the compiler
// widen them with vector instructions.
inline void AppendUInt16(const std::uint8_t* bytes, std::size_t count, std::vector<int>& out) {
    constexpr std::size_t kBlock = 16, kBuffer = 1024;
    out.reserve(out.size() + count);
    int buffer[kBuffer];
    while (count > 0) {
        const std::size_t n = std::min(count, kBuffer);
        std::size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + kBlock <= n; i += kBlock) {
                std::uint16_t v[kBlock];
                std::memcpy(v, bytes + 2 * i, sizeof v);
                for (std::size_t k = 0; k < kBlock; ++k) buffer[i + k] = v[k];
            }
        }
        for (; i < n; ++i) buffer[i] = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        out.insert(out.end(), buffer, buffer + n);
        bytes += 2 * n;
        count -= n;
    }
}

class MMDReaderUtil {
public:
    static constexpr float WorldSizeAmplifier = ModelSpace::WorldSizeAmplifier;

    // length bytes decoded and cut before the first NUL; length < 0 throws MMDFileParseException.
    static std::string ReadStringFixedLength(engine::BinaryReader& reader, int length,
                                             const engine::TextEncoding& encoding);
    // A signed 32-bit byte count, then that many bytes of text.
    static std::string ReadSizedString(engine::BinaryReader& reader, const engine::TextEncoding& encoding);

    template <class Reader>
    static engine::Vector2 ReadVector2(Reader& reader) {
        float f[2];
        reader.ReadSingles(f, 2);
        return {ModelSpace::Sanitize(f[0]), ModelSpace::Sanitize(f[1])};
    }
    template <class Reader>
    static engine::Vector4 ReadVector4(Reader& reader) {
        float f[4];
        reader.ReadSingles(f, 4);
        return {ModelSpace::Sanitize(f[0]), ModelSpace::Sanitize(f[1]), ModelSpace::Sanitize(f[2]),
                ModelSpace::Sanitize(f[3])};
    }
    // A position or direction: (-x, y, -z) times 0.08.
    template <class Reader>
    static engine::Vector3 ReadVector3(Reader& reader) {
        return ReadAmpVector3(reader, WorldSizeAmplifier);
    }
    template <class Reader>
    static engine::Vector3 ReadAmpVector3(Reader& reader, float amp) {
        float f[3];
        reader.ReadSingles(f, 3);
        return ModelSpace::Position(f[0], f[1], f[2], amp);
    }
    // A size: (x, y, z) times 0.08, signs kept.
    template <class Reader>
    static engine::Vector3 ReadRawCoordinateVector3(Reader& reader) {
        float f[3];
        reader.ReadSingles(f, 3);
        return ModelSpace::Size(f[0], f[1], f[2]);
    }
    // (-x, y, -z, w).
    template <class Reader>
    static engine::Quaternion ReadQuaternion(Reader& reader) {
        float f[4];
        reader.ReadSingles(f, 4);
        return ModelSpace::Rotation(f[0], f[1], f[2], f[3]);
    }
    // Radians to degrees with X and Z negated.
    template <class Reader>
    static engine::Vector3 ReadEulerDegrees(Reader& reader) {
        float f[3];
        reader.ReadSingles(f, 3);
        return ModelSpace::EulerDegrees(f[0], f[1], f[2]);
    }

    // Bone, texture, material, morph and rigid-body indices: size 1 signed, 2 unsigned, 4 signed.
    template <class Reader>
    static int ReadIndex(Reader& reader, int size) {
        switch (size) {
            case 1: return reader.ReadSByte();
            case 2: return reader.ReadUInt16();
            case 4: return reader.ReadInt32();
            default: InvalidIndexSize(size);
        }
    }
    // Vertex indices: size 1 and 2 unsigned, 4 signed.
    template <class Reader>
    static int ReadVertexIndex(Reader& reader, int size) {
        switch (size) {
            case 1: return reader.ReadByte();
            case 2: return reader.ReadUInt16();
            case 4: return reader.ReadInt32();
            default: InvalidIndexSize(size);
        }
    }
    // Throws MMDFileParseException "invalid index size: " + size.
    [[noreturn]] static void InvalidIndexSize(int size);

    // r, g, b and, when readA, a (else 1); NaN is kept.
    template <class Reader>
    static engine::Color ReadColor(Reader& reader, bool readA) {
        float r = reader.ReadSingle(), g = reader.ReadSingle(), b = reader.ReadSingle();
        float a = readA ? reader.ReadSingle() : 1.0f;
        return {r, g, b, a};
    }

    static bool Eof(const engine::BinaryReader& reader) { return reader.Position() == reader.Length(); }

    // Throws engine::EndOfStreamException unless count items of at least itemBytes each can
    // still follow, so that no array is sized beyond what the file can hold.
    static void CheckCount(const engine::BinaryReader& reader, std::int64_t count, std::uint64_t itemBytes);
};

}  // namespace Figura::Util

#pragma once
// Reading of the values that both model readers share, with the conversion into the engine's
// space. Every read advances the reader; a read past the end throws engine::EndOfStreamException.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/BinaryReader.h"
#include "engine/Color.h"
#include "engine/Quaternion.h"
#include "engine/TextEncoding.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "model/ModelSpace.h"

namespace Figura::Util {

class MMDReaderUtil {
public:
    static constexpr float WorldSizeAmplifier = ModelSpace::WorldSizeAmplifier;

    // length bytes decoded and cut before the first NUL; length < 0 throws MMDFileParseException.
    static std::string ReadStringFixedLength(engine::BinaryReader& reader, int length,
                                             const engine::TextEncoding& encoding);
    // A signed 32-bit byte count, then that many bytes of text.
    static std::string ReadSizedString(engine::BinaryReader& reader, const engine::TextEncoding& encoding);

    static engine::Vector2 ReadVector2(engine::BinaryReader& reader) {
        float f[2];
        reader.ReadSingles(f, 2);
        return {ModelSpace::Sanitize(f[0]), ModelSpace::Sanitize(f[1])};
    }
    static engine::Vector4 ReadVector4(engine::BinaryReader& reader) {
        float f[4];
        reader.ReadSingles(f, 4);
        return {ModelSpace::Sanitize(f[0]), ModelSpace::Sanitize(f[1]), ModelSpace::Sanitize(f[2]),
                ModelSpace::Sanitize(f[3])};
    }
    // A position or direction: (-x, y, -z) times 0.08.
    static engine::Vector3 ReadVector3(engine::BinaryReader& reader) {
        return ReadAmpVector3(reader, WorldSizeAmplifier);
    }
    static engine::Vector3 ReadAmpVector3(engine::BinaryReader& reader, float amp) {
        float f[3];
        reader.ReadSingles(f, 3);
        return ModelSpace::Position(f[0], f[1], f[2], amp);
    }
    // A size: (x, y, z) times 0.08, signs kept.
    static engine::Vector3 ReadRawCoordinateVector3(engine::BinaryReader& reader) {
        float f[3];
        reader.ReadSingles(f, 3);
        return ModelSpace::Size(f[0], f[1], f[2]);
    }
    // (-x, y, -z, w).
    static engine::Quaternion ReadQuaternion(engine::BinaryReader& reader) {
        float f[4];
        reader.ReadSingles(f, 4);
        return ModelSpace::Rotation(f[0], f[1], f[2], f[3]);
    }
    // Radians to degrees with X and Z negated.
    static engine::Vector3 ReadEulerDegrees(engine::BinaryReader& reader) {
        float f[3];
        reader.ReadSingles(f, 3);
        return ModelSpace::EulerDegrees(f[0], f[1], f[2]);
    }

    // Bone, texture, material, morph and rigid-body indices: size 1 signed, 2 unsigned, 4 signed.
    static int ReadIndex(engine::BinaryReader& reader, int size) {
        switch (size) {
            case 1: return reader.ReadSByte();
            case 2: return reader.ReadUInt16();
            case 4: return reader.ReadInt32();
            default: InvalidIndexSize(size);
        }
    }
    // Vertex indices: size 1 and 2 unsigned, 4 signed.
    static int ReadVertexIndex(engine::BinaryReader& reader, int size) {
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
    static engine::Color ReadColor(engine::BinaryReader& reader, bool readA) {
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

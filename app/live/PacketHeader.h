#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace Cantrel::Runtime::Data {

// How a packet's body is encoded (16 bits on the wire).
enum class ProtocolVersion : std::int16_t {
    UnCompressed = 0,
    HeartBeat = 1,
    Zlib = 2,
    Brotli = 3,
};

// Kind of packet (32 bits on the wire).
enum class Operation : std::int32_t {
    HeartBeat = 2,
    HeartBeatResponse = 3,
    ServerNotify = 5,
    Authority = 7,
    AuthorityResponse = 8,
};

// The 16-byte big-endian header in front of every packet of the live stream.
struct PacketHeader {
    static constexpr int KPacketHeaderLength = 16;

    std::int32_t PacketLength = 0;
    std::int16_t HeaderLength = 0;
    Data::ProtocolVersion ProtocolVersion = Data::ProtocolVersion::UnCompressed;
    Data::Operation Operation = Data::Operation::HeartBeat;
    std::int32_t SequenceId = 0;

    PacketHeader() = default;
    PacketHeader(std::int32_t packetLength, std::int16_t headerLength, Data::ProtocolVersion version,
                 Data::Operation operation, std::int32_t sequenceId)
        : PacketLength(packetLength), HeaderLength(headerLength), ProtocolVersion(version),
          Operation(operation), SequenceId(sequenceId) {}
    // Reads the first 16 bytes; fewer fail with std::invalid_argument.
    explicit PacketHeader(std::span<const std::uint8_t> bytes);

    std::int32_t BodyLength() const { return PacketLength - HeaderLength; }

    static std::array<std::uint8_t, KPacketHeaderLength> GetBytes(std::int32_t packetLength,
                                                                   std::int16_t headerLength,
                                                                   Data::ProtocolVersion protocolVersion,
                                                                   Data::Operation operation,
                                                                   std::int32_t sequenceId);
    explicit operator std::array<std::uint8_t, KPacketHeaderLength>() const {
        return GetBytes(PacketLength, HeaderLength, ProtocolVersion, Operation, SequenceId);
    }

    bool operator==(const PacketHeader&) const = default;
};

}  // namespace Cantrel::Runtime::Data

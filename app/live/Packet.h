#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "live/PacketHeader.h"

namespace Cantrel::Runtime::Data {

// One packet of the live stream: a header and a body (empty when there is none).
struct Packet {
    PacketHeader Header;
    std::vector<std::uint8_t> PacketBody;

    Packet() = default;
    // Reads one received frame. A frame shorter than its header, or whose lengths disagree with
    // the frame, fails with std::out_of_range; bytes after PacketLength are ignored.
    explicit Packet(std::span<const std::uint8_t> bytes);
    Packet(Data::Operation operation, std::span<const std::uint8_t> body);
    Packet(const PacketHeader& header, std::vector<std::uint8_t> body)
        : Header(header), PacketBody(std::move(body)) {}

    std::int32_t Length() const { return Header.PacketLength; }

    // The wire bytes; fills in Header.PacketLength first.
    std::vector<std::uint8_t> ToBytes();

    static Packet Authority(std::string_view token);
    static Packet HeartBeat(std::span<const std::uint8_t> msg = {});
    static Packet HeartBeat(std::string_view msg);

    // The heartbeat without body; its PacketLength is 0 until a copy of it is written.
    static const Packet s_NoBodyHeartBeatPacket;
};

}  // namespace Cantrel::Runtime::Data

#include "live/Packet.h"

#include <algorithm>
#include <stdexcept>

namespace Cantrel::Runtime::Data {

namespace {

std::uint32_t ReadU32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t ReadU16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }

void WriteU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}
void WriteU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}

std::span<const std::uint8_t> Utf8(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

PacketHeader::PacketHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < std::size_t(KPacketHeaderLength)) {
        throw std::invalid_argument("No Supported Protocol Header");
    }
    const std::uint8_t* p = bytes.data();
    PacketLength = std::int32_t(ReadU32(p));
    HeaderLength = std::int16_t(ReadU16(p + 4));
    ProtocolVersion = Data::ProtocolVersion(std::int16_t(ReadU16(p + 6)));
    Operation = Data::Operation(std::int32_t(ReadU32(p + 8)));
    SequenceId = std::int32_t(ReadU32(p + 12));
}

std::array<std::uint8_t, PacketHeader::KPacketHeaderLength> PacketHeader::GetBytes(
    std::int32_t packetLength, std::int16_t headerLength, Data::ProtocolVersion protocolVersion,
    Data::Operation operation, std::int32_t sequenceId) {
    std::array<std::uint8_t, KPacketHeaderLength> out{};
    WriteU32(out.data(), std::uint32_t(packetLength));
    WriteU16(out.data() + 4, std::uint16_t(headerLength));
    WriteU16(out.data() + 6, std::uint16_t(protocolVersion));
    WriteU32(out.data() + 8, std::uint32_t(operation));
    WriteU32(out.data() + 12, std::uint32_t(sequenceId));
    return out;
}

const Packet Packet::s_NoBodyHeartBeatPacket{
    PacketHeader(0, PacketHeader::KPacketHeaderLength, ProtocolVersion::HeartBeat, Operation::HeartBeat, 1), {}};

Packet::Packet(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < std::size_t(PacketHeader::KPacketHeaderLength)) {
        throw std::out_of_range("packet frame is shorter than its header");
    }
    Header = PacketHeader(bytes);
    const std::int64_t headerLength = Header.HeaderLength;
    const std::int64_t packetLength = Header.PacketLength;
    if (headerLength < 0 || std::size_t(headerLength) > bytes.size()) {
        throw std::out_of_range("packet header length does not fit the frame");
    }
    if (packetLength < headerLength) {
        throw std::out_of_range("packet length is smaller than its header length");
    }
    if (std::size_t(packetLength) > bytes.size()) {
        throw std::out_of_range("packet length exceeds the frame");
    }
    PacketBody.assign(bytes.begin() + headerLength, bytes.begin() + packetLength);
}

Packet::Packet(Data::Operation operation, std::span<const std::uint8_t> body)
    : Header(std::int32_t(PacketHeader::KPacketHeaderLength + body.size()), PacketHeader::KPacketHeaderLength,
             ProtocolVersion::UnCompressed, operation, 0),
      PacketBody(body.begin(), body.end()) {}

std::vector<std::uint8_t> Packet::ToBytes() {
    if (Header.HeaderLength < 0 || Header.HeaderLength > PacketHeader::KPacketHeaderLength) {
        throw std::out_of_range("packet header length must be between 0 and 16");
    }
    Header.PacketLength = std::int32_t(Header.HeaderLength + PacketBody.size());
    std::vector<std::uint8_t> out(std::size_t(Header.PacketLength));
    const auto header = static_cast<std::array<std::uint8_t, PacketHeader::KPacketHeaderLength>>(Header);
    std::copy_n(header.begin(), Header.HeaderLength, out.begin());
    std::copy(PacketBody.begin(), PacketBody.end(), out.begin() + Header.HeaderLength);
    return out;
}

Packet Packet::Authority(std::string_view token) {
    const auto body = Utf8(token);
    return Packet(PacketHeader(std::int32_t(PacketHeader::KPacketHeaderLength + body.size()),
                               PacketHeader::KPacketHeaderLength, ProtocolVersion::HeartBeat, Operation::Authority, 1),
                  {body.begin(), body.end()});
}

Packet Packet::HeartBeat(std::span<const std::uint8_t> msg) {
    if (msg.empty()) return s_NoBodyHeartBeatPacket;
    return Packet(PacketHeader(std::int32_t(PacketHeader::KPacketHeaderLength + msg.size()),
                               PacketHeader::KPacketHeaderLength, ProtocolVersion::HeartBeat, Operation::HeartBeat, 1),
                  {msg.begin(), msg.end()});
}

Packet Packet::HeartBeat(std::string_view msg) { return HeartBeat(Utf8(msg)); }

}  // namespace Cantrel::Runtime::Data

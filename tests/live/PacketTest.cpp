/*
 * Checks the binary packet format in both directions: packets built by the factories against exact
 * bytes, and hand-made frames read back by the Packet constructor. A frame is a 16-byte big-endian
 * header (packet length, header length, version, operation, sequence id) followed by the body.
 * Reading trusts neither length field until it fits the other and the bytes at hand.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "live/Packet.h"

using namespace Cantrel::Runtime::Data;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Writes the header values just as given, without comparing them to the size of rest, so tests can
// make frames whose lengths lie. The sequence id is fixed at 1.
Bytes Frame(std::int32_t packetLength, std::int16_t headerLength, std::int16_t version, std::int32_t operation,
            const Bytes& rest) {
    const auto h = PacketHeader::GetBytes(packetLength, headerLength, ProtocolVersion(version), Operation(operation), 1);
    Bytes out(h.begin(), h.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

}  // namespace

TEST(Packet, NoBodyHeartBeatIsTheSixteenKnownBytes) {
    const Bytes expected{0x00, 0x00, 0x00, 0x10, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01};
    // The shared packet keeps length 0 while the bytes say 16, so the length is worked out when
    // bytes are made. Working on a copy keeps that out of the constant.
    Packet copy = Packet::s_NoBodyHeartBeatPacket;
    EXPECT_EQ(copy.ToBytes(), expected);
    EXPECT_EQ(copy.Length(), 16);
    EXPECT_EQ(Packet::s_NoBodyHeartBeatPacket.Header.PacketLength, 0);  // the shared constant is untouched
    EXPECT_EQ(Packet::HeartBeat().ToBytes(), expected);
    EXPECT_EQ(Packet::HeartBeat(std::string_view{}).ToBytes(), expected);
}

TEST(Packet, AuthorityAndHeartBeatWithBody) {
    const std::string token = R"({"roomid":7,"key":"k=="})";
    Bytes bytes = Packet::Authority(token).ToBytes();
    ASSERT_EQ(bytes.size(), 16 + token.size());
    const Bytes header(bytes.begin(), bytes.begin() + 16);
    // The token has 24 bytes, so the length is 40 and fits in the last of the four length bytes.
    EXPECT_EQ(header, (Bytes{0x00, 0x00, 0x00, std::uint8_t(16 + token.size()), 0x00, 0x10, 0x00, 0x01, 0x00, 0x00,
                             0x00, 0x07, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.end()), token);

    // An empty token still makes an authentication packet.
    Bytes empty = Packet::Authority("").ToBytes();
    EXPECT_EQ(empty, (Bytes{0, 0, 0, 16, 0, 16, 0, 1, 0, 0, 0, 7, 0, 0, 0, 1}));

    const Bytes four{1, 2, 3, 4};
    Packet hb = Packet::HeartBeat(four);
    Bytes hbBytes = hb.ToBytes();
    EXPECT_EQ(hbBytes, (Bytes{0, 0, 0, 20, 0, 16, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 1, 2, 3, 4}));
    EXPECT_EQ(hb.Length(), 20);

    const Bytes ten(10, 0xAB);
    Packet plain(Operation::ServerNotify, ten);
    EXPECT_EQ(plain.Header.PacketLength, 26);
    EXPECT_EQ(plain.Header.HeaderLength, 16);
    EXPECT_EQ(plain.Header.ProtocolVersion, ProtocolVersion::UnCompressed);
    // A packet built directly has sequence id 0, while the heartbeat and authority packets above
    // carry 1.
    EXPECT_EQ(plain.Header.SequenceId, 0);
}

TEST(Packet, ReadsEveryServerOperationAndRoundTrips) {
    for (auto op : {Operation::HeartBeatResponse, Operation::ServerNotify, Operation::AuthorityResponse}) {
        // The zero byte and FF show that the body is kept as raw bytes and doesn't end at a zero.
        const Bytes body{'{', '}', 0x00, 0xFF};
        Packet read(Frame(20, 16, 0, std::int32_t(op), body));
        EXPECT_EQ(read.Header.Operation, op);
        EXPECT_EQ(read.Header.HeaderLength, 16);
        EXPECT_EQ(read.Header.BodyLength(), 4);
        EXPECT_EQ(read.PacketBody, body);
        EXPECT_EQ(read.ToBytes(), Frame(20, 16, 0, std::int32_t(op), body));
    }
    // A 16-byte frame with length 16 has an empty body; a version of FF FF reads as -1.
    Packet bare(Frame(16, 16, -1, 3, {}));
    EXPECT_TRUE(bare.PacketBody.empty());
    EXPECT_EQ(std::int16_t(bare.Header.ProtocolVersion), -1);
    // The body starts at the header length that was read, not at 16.
    Packet longHeader(Frame(22, 18, 0, 5, {0xEE, 0xEE, 'a', 'b', 'c', 'd'}));
    // 22 - 18 leaves four body bytes; the two EE bytes belong to the longer header and are
    // skipped.
    EXPECT_EQ(longHeader.PacketBody, (Bytes{'a', 'b', 'c', 'd'}));
}

TEST(Packet, TwoPacketsInOneFrameYieldOnlyTheFirst) {
    Bytes frame = Frame(18, 16, 0, 5, {'h', 'i'});
    const Bytes second = Frame(19, 16, 0, 5, {'b', 'y', 'e'});
    frame.insert(frame.end(), second.begin(), second.end());
    // The frame has 37 bytes, but the first header claims 18, so the body ends there and the other
    // 19 bytes are ignored.
    Packet read(frame);
    EXPECT_EQ(read.PacketBody, (Bytes{'h', 'i'}));
    EXPECT_EQ(read.Length(), 18);
}

TEST(Packet, RejectsFramesWhoseLengthsDisagree) {
    struct Case {
        const char* what;
        Bytes frame;
    };
    // The "length beyond" case claims 21 bytes where 16 + 4 = 20 are present; the others break one
    // bound each, including negative values that must not turn into huge sizes.
    const Case cases[] = {
        {"empty frame", {}},
        {"15 bytes", Bytes(15, 0)},
        {"length beyond the frame", Frame(21, 16, 0, 5, {1, 2, 3, 4})},
        {"length below the header length", Frame(15, 16, 0, 5, {})},
        {"header length beyond the frame", Frame(16, 40, 0, 5, {})},
        {"negative header length", Frame(16, -4, 0, 5, {})},
        {"negative packet length", Frame(-1, 16, 0, 5, {})},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(Packet{c.frame}, std::out_of_range) << c.what;
    }
    // The header alone reports too few bytes as invalid_argument, while Packet reports the same 15
    // bytes as out_of_range. Neither type catches the other, so callers must know which one they
    // use.
    try {
        PacketHeader header(Bytes(15, 0));
        FAIL() << "a 15-byte header was read";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "No Supported Protocol Header");
    }
}

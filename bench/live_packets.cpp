// Live-stream packets read and decoded per second: each frame is read as a packet and handed to
// the client, which parses the notice, decodes its record and raises the event. Reference, in
// the same run: parsing the same notice text with the JSON library alone (the floor of any
// decode). Each figure is the best of 15 runs over 20,000 frames. Goal: at least 1,000,000 short
// comment notices a second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "live/WebSocketLiveClient.h"

using namespace Cantrel::Runtime;
using Data::Operation;
using Data::Packet;
using Data::PacketHeader;
using Data::ProtocolVersion;

namespace {

constexpr int kFrames = 20000;
constexpr int kRepetitions = 15;

std::vector<std::uint8_t> Frame(ProtocolVersion version, Operation op, const std::string& body) {
    Packet p(PacketHeader(0, 16, version, op, 1), std::vector<std::uint8_t>(body.begin(), body.end()));
    return p.ToBytes();
}

// Best of the repetitions: on a shared machine the fastest run is the one least disturbed.
template <class F>
double BestSeconds(F&& body) {
    std::vector<double> samples;
    for (int rep = 0; rep < kRepetitions; ++rep) {
        const auto start = std::chrono::steady_clock::now();
        body();
        samples.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return *std::min_element(samples.begin(), samples.end());
}

void Print(const char* name, std::size_t bytes, double seconds, double referenceSeconds, const char* reference) {
    const double perSecond = kFrames / seconds;
    std::printf(
        "{\"bench\":\"live_packets\",\"case\":\"%s\",\"frame_bytes\":%zu,\"packets_per_second\":%.0f,"
        "\"ns_per_packet\":%.1f,\"goal_packets_per_second\":1000000,\"meets_goal\":%s,"
        "\"reference\":\"%s\",\"reference_ns_per_packet\":%.1f,\"ratio\":%.3f}\n",
        name, bytes, perSecond, seconds * 1e9 / kFrames, perSecond >= 1e6 ? "true" : "false", reference,
        referenceSeconds * 1e9 / kFrames, seconds / referenceSeconds);
}

}  // namespace

int main() {
    WebSocketLiveClient client(std::vector<std::string>{"ws://127.0.0.1:1/sub"}, "");
    std::size_t comments = 0, chars = 0;
    client.OnDanmaku.Add([&](const Dm& dm) {
        ++comments;
        chars += dm.msg.size();
    });
    long long popularity = 0;
    client.UpdatePopularity.Add([&](LiveClient*, int v) { popularity += v; });

    // A short comment notice as the platform sends it.
    const std::string comment =
        R"({"cmd":"LIVE_OPEN_PLATFORM_DM","data":{"room_id":21234567,"uid":3493118,"open_id":"a1b2c3",)"
        R"("uname":"观众甲","msg":"主播好！","msg_id":"d5e6f7","fans_medal_level":12,"fans_medal_name":"星光",)"
        R"("fans_medal_wearing_status":true,"guard_level":0,"timestamp":1767000000,"uface":"https://i0/face.jpg",)"
        R"("emoji_img_url":"","dm_type":0}})";
    std::vector<std::vector<std::uint8_t>> notices(kFrames, Frame(ProtocolVersion::UnCompressed, Operation::ServerNotify, comment));
    std::vector<std::vector<std::uint8_t>> beats(
        kFrames, Frame(ProtocolVersion::HeartBeat, Operation::HeartBeatResponse, std::string("\x00\x00\x04\xD2", 4)));

    const double decode = BestSeconds([&] {
        for (const auto& f : notices) client.ProcessPacket(f);
    });
    const double parseOnly = BestSeconds([&] {
        for (const auto& f : notices) {
            auto j = nlohmann::json::parse(f.begin() + 16, f.end());
            chars += j.size();
        }
    });
    const double beat = BestSeconds([&] {
        for (const auto& f : beats) client.ProcessPacket(f);
    });
    const double copy = BestSeconds([&] {
        for (const auto& f : beats) {
            std::vector<std::uint8_t> body(f.begin() + 16, f.end());
            chars += body[0];
        }
    });
    if (comments == 0 || popularity == 0 || chars == 0) return 1;

    Print("comment_notice", notices.front().size(), decode, parseOnly,
          "nlohmann::json::parse of the same notice body");
    Print("heartbeat_reply", beats.front().size(), beat, copy, "copying the same frame body into a vector");
    return 0;
}

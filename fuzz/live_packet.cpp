// Arbitrary bytes as one live-stream frame: the packet reader, and the client's processing of
// what it reads. A frame that reads must write back unchanged, and the notice reader must accept
// exactly the texts that nlohmann-json accepts.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "live/NoticeJson.h"
#include "live/WebSocketLiveClient.h"

using namespace Cantrel::Runtime;
using Data::Packet;

namespace {

WebSocketLiveClient& Client() {
    static WebSocketLiveClient* client = [] {
        engine::Debug::SetSink([](engine::LogType, const std::string&) {});
        auto* c = new WebSocketLiveClient(std::vector<std::string>{"ws://127.0.0.1:1/sub"}, "");
        c->OnDanmaku.Add([](const Dm&) {});
        c->OnGift.Add([](const SendGift&) {});
        c->OnGuardBuy.Add([](const Guard&) {});
        c->OnSuperChat.Add([](const SuperChat&) {});
        c->OnSuperChatDel.Add([](const SuperChatDel&) {});
        c->OnLike.Add([](const Like&) {});
        c->UpdatePopularity.Add([](LiveClient*, int) {});
        return c;
    }();
    return *client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> frame(data, size);
    try {
        Packet packet(frame);
        const std::int32_t length = packet.Length();
        if (packet.Header.HeaderLength == 16) {
            std::vector<std::uint8_t> bytes = packet.ToBytes();
            if (bytes.size() != std::size_t(length) || !std::equal(bytes.begin(), bytes.end(), data)) std::abort();
        }
    } catch (const std::out_of_range&) {
    } catch (const std::invalid_argument&) {
    }

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool ours = true;
    try {
        NoticeJson json(text);
    } catch (const std::invalid_argument&) {
        ours = false;
    }
    if (ours != nlohmann::json::accept(text)) std::abort();

    try {
        Client().ProcessPacket(frame);
    } catch (const std::exception&) {
        // Read and protocol errors go to the dispatcher, which logs them.
    }
    return 0;
}

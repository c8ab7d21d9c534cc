#include "live/LiveClient.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/Debug.h"

namespace Cantrel::Runtime {

using Data::Operation;
using Data::Packet;
using Data::ProtocolVersion;

// A periodic timer on a thread of its own: first tick at once, then one every period.
class HeartBeatTimer {
public:
    HeartBeatTimer(LiveClient* state, std::chrono::milliseconds period) : state_(state), period_(period) {
        thread_ = std::thread([this] { Run(); });
    }
    ~HeartBeatTimer() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void Run() {
        auto next = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex_);
        for (;;) {
            if (cv_.wait_until(lock, next, [this] { return stopped_; })) return;
            lock.unlock();
            if (state_) state_->SendAsync(Packet::s_NoBodyHeartBeatPacket);
            lock.lock();
            next += std::max(period_, std::chrono::milliseconds(1));
        }
    }

    LiveClient* state_;
    std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopped_ = false;
    std::thread thread_;
};

LiveClient::LiveClient() = default;

LiveClient::~LiveClient() { StopHeartBeat(); }

void LiveClient::StopHeartBeat() { m_Timer.reset(); }

void LiveClient::OnOpen() {
    SendAsync(Packet::Authority(token));
    StopHeartBeat();
    m_Timer = std::make_unique<HeartBeatTimer>(this, heartbeatPeriod);
}

void LiveClient::ProcessPacket(std::span<const std::uint8_t> bytes) { ProcessPacketAsync(Packet(bytes)); }

void LiveClient::ProcessPacketAsync(Packet packet) {
    const auto version = std::int16_t(packet.Header.ProtocolVersion);
    if (version == std::int16_t(ProtocolVersion::UnCompressed) || version == std::int16_t(ProtocolVersion::HeartBeat)) {
        switch (packet.Header.Operation) {
            case Operation::HeartBeatResponse: {
                auto& body = packet.PacketBody;
                if (body.size() < 4) throw std::out_of_range("heartbeat reply body is shorter than 4 bytes");
                std::reverse(body.begin(), body.end());
                const std::uint32_t value = std::uint32_t(body[0]) | (std::uint32_t(body[1]) << 8) |
                                            (std::uint32_t(body[2]) << 16) | (std::uint32_t(body[3]) << 24);
                UpdatePopularity.Invoke(this, int(std::int32_t(value)));
                break;
            }
            case Operation::ServerNotify:
                ProcessNoticeText(std::string_view(reinterpret_cast<const char*>(packet.PacketBody.data()),
                                                   packet.PacketBody.size()));
                break;
            case Operation::AuthorityResponse:
                Open.Invoke(this);
                break;
            default:
                break;
        }
        return;
    }
    if (version == std::int16_t(ProtocolVersion::Zlib) || version == std::int16_t(ProtocolVersion::Brotli)) return;
    throw NotSupportedException("Unsupported live protocol version.");
}

namespace {

template <class Record>
void Raise(const LiveEvent<const Record&>& event, const NoticeJson& json, std::uint32_t data) {
    if (event.empty()) return;
    Record record;
    Decode(json, data, record);
    event.Invoke(record);
}

}  // namespace

void LiveClient::ProcessNotice(const std::string& rawMessage) { ProcessNoticeText(rawMessage); }

void LiveClient::ProcessNoticeText(std::string_view rawMessage) {
    // One strict pass over the text; the full document is built only for raw-notice handlers.
    const NoticeJson json(rawMessage);
    if (json[0].type != NoticeJson::Type::Object) throw std::invalid_argument("live notice is not a JSON object");
    if (!ReceiveNotice.empty()) {
        const std::string raw(rawMessage);
        ReceiveNotice.Invoke(raw, nlohmann::json::parse(raw));
    }
    std::uint32_t data = 0, cmdToken = 0;
    json.ForEachMember(0, [&](std::string_view key, std::uint32_t value) {
        if (key == "data") data = value;
        if (key == "cmd") cmdToken = value;
    });
    if (data == 0) throw std::out_of_range("live notice has no data member");
    if (cmdToken == 0 || json[cmdToken].type == NoticeJson::Type::Null) return;
    try {
        const std::string cmd = json.String(cmdToken);  // a cmd of another type fails here
        if (cmd == "LIVE_OPEN_PLATFORM_DM") {
            Raise(OnDanmaku, json, data);
        } else if (cmd == "LIVE_OPEN_PLATFORM_SUPER_CHAT") {
            Raise(OnSuperChat, json, data);
        } else if (cmd == "LIVE_OPEN_PLATFORM_SUPER_CHAT_DEL") {
            Raise(OnSuperChatDel, json, data);
        } else if (cmd == "LIVE_OPEN_PLATFORM_SEND_GIFT") {
            Raise(OnGift, json, data);
        } else if (cmd == "LIVE_OPEN_PLATFORM_GUARD") {
            Raise(OnGuardBuy, json, data);
        } else if (cmd == "LIVE_OPEN_PLATFORM_LIKE") {
            Raise(OnLike, json, data);
        }
    } catch (const std::exception& e) {
        engine::Debug::LogError("json数据解析异常 rawMessage: " + std::string(rawMessage) + e.what());
    }
}

std::string LiveClient::CloseStatusName(std::uint16_t code) {
    switch (code) {
        case 1000: return "Normal";
        case 1001: return "Away";
        case 1002: return "ProtocolError";
        case 1003: return "UnsupportedData";
        case 1004: return "Undefined";
        case 1005: return "NoStatus";
        case 1006: return "Abnormal";
        case 1007: return "InvalidData";
        case 1008: return "PolicyViolation";
        case 1009: return "TooBig";
        case 1010: return "MandatoryExtension";
        case 1011: return "ServerError";
        case 1015: return "TlsHandshakeFailure";
        default: return "NotSet";
    }
}

}  // namespace Cantrel::Runtime

#pragma once
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "live/LiveEvent.h"
#include "live/LiveNotices.h"
#include "live/Packet.h"

namespace Cantrel::Runtime {

class NotSupportedException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HeartBeatTimer;

// The client of the live platform's message stream: authenticates when the stream opens, sends
// a heartbeat packet at once and then every heartbeatPeriod, and turns received packets into
// events. Packet processing and every event run on the thread that dispatches received frames
// (the main thread); the heartbeat timer ticks on a thread of its own.
class LiveClient {
public:
    using Bytes = std::vector<std::uint8_t>;

    LiveClient();
    virtual ~LiveClient();
    LiveClient(const LiveClient&) = delete;
    LiveClient& operator=(const LiveClient&) = delete;

    std::string token;  // the authentication text
    // Period of the socket heartbeat.
    std::chrono::milliseconds heartbeatPeriod{30000};

    LiveEvent<const Dm&> OnDanmaku;
    LiveEvent<const SendGift&> OnGift;
    LiveEvent<const Guard&> OnGuardBuy;
    LiveEvent<const SuperChat&> OnSuperChat;
    LiveEvent<const SuperChatDel&> OnSuperChatDel;
    LiveEvent<const Like&> OnLike;
    LiveEvent<const std::string&, const nlohmann::json&> ReceiveNotice;
    LiveEvent<LiveClient*, int> UpdatePopularity;
    LiveEvent<LiveClient*> Open;

    virtual void Connect() = 0;
    virtual void Connect(std::chrono::milliseconds timeSpan, int count) = 0;
    virtual void Disconnect() = 0;
    virtual void Dispose() = 0;
    virtual void Send(const Bytes& packet) = 0;
    virtual std::future<void> SendAsync(Bytes packet) = 0;
    virtual void Send(Data::Packet packet) = 0;
    virtual std::future<void> SendAsync(Data::Packet packet) = 0;
    // The stream opened: authenticate and (re)start the heartbeat timer.
    virtual void OnOpen();

    // Reads one frame as a packet and processes it; read errors go to the caller.
    void ProcessPacket(std::span<const std::uint8_t> bytes);
    void ProcessPacketAsync(Data::Packet packet);
    void ProcessNotice(const std::string& rawMessage);

    // Log name of a WebSocket close code ("Normal", "Abnormal"...; "NotSet" when unknown).
    static std::string CloseStatusName(std::uint16_t code);

protected:
    void ProcessNoticeText(std::string_view rawMessage);
    // Stops the heartbeat timer and waits for its thread.
    void StopHeartBeat();

private:
    std::unique_ptr<HeartBeatTimer> m_Timer;
};

}  // namespace Cantrel::Runtime

#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatSample.h"
#include "chat/StageServices.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/WebSocket.h"
#include "live/OperatorLinkSettings.h"

namespace Cantrel::Runtime {

// Commands of the operator's control tool, one JSON text message each: {"type": n, "data": "..."}.
enum class MessageType { Setting = 0, Dialogue = 1, Dance = 2, Speak = 3, Test = 99 };

struct OperatorMessage {
    int type = 0;
    std::string data;
};
JSON_RECORD(OperatorMessage, type, data)

// Carries out one command. `performDances` false only logs dance commands. Throws
// std::runtime_error for a text that is no command and for a test level that is no number.
void HandleOperatorCommand(const std::string& text, ChatSample* chatSample, BuiltInPerformer* npcDance,
                           bool performDances);

// The simple operator link: connects once when it starts and handles commands until the
// connection ends; no greeting, keep-alive or reconnection, and dances are only logged.
class ManualLive : public engine::MonoBehaviour {
public:
    std::string serverURL = OperatorLinkSettings::s_ServerUri;
    static constexpr int bufferSize = 1024;
    engine::Ref<ChatSample> chatSample;
    std::unique_ptr<engine::WebSocket> ws;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool ended_ = false;
};

// The operator link that keeps itself connected: greets the tool, pings it every minute and
// reconnects after 2, 4, ... 1024 s (ten attempts in a row at most). Waits run on the unscaled
// clock; commands, pings and reconnections all run on the main thread.
class ManualLiveEx : public engine::MonoBehaviour {
public:
    std::unique_ptr<engine::WebSocket> ws;
    std::string serverUri = OperatorLinkSettings::s_ServerUri;
    int pingInterval = 60000;  // ms
    std::string pingMessage = "ping";
    int receiveBufferSize = 1024;
    bool isConnected = false;
    int reconnectCount = 0;
    int maxReconnectCount = 10;
    engine::Ref<ChatSample> chatSample;
    engine::Ref<BuiltInPerformer> npcDance;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    void OnOpen();
    void OnClose();
    void OnError();
    void OnMessage(const std::string& text);
    void OnData(const std::vector<std::uint8_t>& bytes);
    void SendAsync(const std::string& text);
    void SendPing() { SendAsync(pingMessage); }
    // Starts a reconnection unless one is already under way.
    void ReconnectAsync();
    // Closes with 1000 "Bye" and waits for the close handshake.
    void CloseAsync();

    bool reconnecting() const { return reconnecting_; }

    struct Attempt;

private:
    void ConnectAsync();
    std::shared_ptr<Attempt> MakeSocket(bool byReconnect);
    void StartPing();
    engine::Routine PingLoop(int generation);
    engine::Routine Reconnect();

    std::shared_ptr<Attempt> attempt_;
    bool reconnecting_ = false;
    int pingGeneration_ = 0;
};

}  // namespace Cantrel::Runtime

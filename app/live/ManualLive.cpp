#include "live/ManualLive.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "live/LiveRoom.h"

using engine::Debug;

namespace Cantrel::Runtime {

namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// A decimal integer with optional surrounding blanks and sign; throws otherwise.
int ParseLevel(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t\r\n");
    std::size_t e = text.find_last_not_of(" \t\r\n");
    if (b == std::string::npos) throw std::runtime_error("Input string was not in a correct format.");
    std::string t = text.substr(b, e - b + 1);
    if (!t.empty() && t[0] == '+') t = t.substr(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) throw std::runtime_error("Input string was not in a correct format.");
    return value;
}

ChatSample* FindHub() {
    auto* agent = engine::GameObject::Find("ChatAgent");
    return agent ? agent->GetComponent<ChatSample>() : nullptr;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

}  // namespace

void HandleOperatorCommand(const std::string& text, ChatSample* chatSample, BuiltInPerformer* npcDance,
                           bool performDances) {
    const auto message = engine::json::Read<OperatorMessage>(text);
    if (!message) throw std::runtime_error("Not a command: " + text);
    const std::string& data = message->data;
    if (message->type == static_cast<int>(MessageType::Setting)) {
        Debug::Log("Setting: " + data);
        LiveRoomSetting::isManualLiveMode = data == "1";
        return;
    }
    if (!LiveRoomSetting::isManualLiveMode) return;
    switch (static_cast<MessageType>(message->type)) {
        case MessageType::Dialogue:
            if (chatSample) chatSample->chatNPCManual(data);
            Debug::Log("Dialogue: " + data);
            return;
        case MessageType::Dance:
            if (performDances && data.size() == 1 && data[0] >= '0' && data[0] <= '5' && npcDance)
                npcDance->dance(data[0] - '0');
            Debug::Log("Dance: " + data);
            return;
        case MessageType::Speak:
            Debug::Log("Speak: " + data);
            if (chatSample) chatSample->SpeakTextManual(data);
            return;
        case MessageType::Test: {
            Debug::Log("Test: " + data);
            if (data.empty() || data == "0" || data == "1") return;
            const auto parts = Split(data, '-');
            if (parts.size() != 3) return;
            const int level = ParseLevel(parts[2]);
            if (chatSample) chatSample->enqueueChatQueue(parts[0], parts[1], level);
            return;
        }
        default:
            Debug::Log("Unknown message type: " + std::to_string(message->type));
            return;
    }
}

// ---- ManualLive ----

void ManualLive::Start() {
    Debug::Log("手动直播监听启动");
    if (serverURL.empty()) return;
    ws = std::make_unique<engine::WebSocket>(serverURL);
    Debug::Log("手动直播监听启动111");
    engine::Ref<ManualLive> self(this);
    ws->OnOpen = [self] {
        if (self) Debug::Log("手动直播监听启动222");
    };
    ws->OnTextMessage = [self](const std::string& text) {
        if (!self || self->ended_) return;
        try {
            HandleOperatorCommand(text, self->chatSample.get(), nullptr, false);
        } catch (const std::exception& e) {
            // A frame that is no command ends the reading for good.
            Debug::LogError(e.what());
            self->ended_ = true;
            if (self->ws) self->ws->Close();
        }
    };
    ws->OnMessage = [](const std::vector<std::uint8_t>&) { Debug::Log("Not a text message."); };
    ws->OnError = [](const std::string& text) { Debug::LogError(text); };
    ws->OnClose = [self](std::uint16_t) {
        if (self) Debug::Log("手动直播监听启动成功");
    };
    ws->Connect();
}

void ManualLive::Update() {
    if (!chatSample) chatSample = FindHub();
    if (ws && ws->State() == engine::WebSocketState::Open) ws->DispatchMessageQueue();
}

void ManualLive::OnDestroy() { ws.reset(); }

// ---- ManualLiveEx ----

// One socket's story, as its posted events tell it on the main thread.
struct ManualLiveEx::Attempt {
    bool byReconnect = false;
    bool opened = false;
    bool failed = false;
    bool errored = false;
    std::string error;
};

void ManualLiveEx::Start() {
    Debug::Log("ManualLiveEx Start in");
    ConnectAsync();
    Debug::Log("ManualLiveEx Start out");
}

std::shared_ptr<ManualLiveEx::Attempt> ManualLiveEx::MakeSocket(bool byReconnect) {
    // The old socket is closed and let go before its successor exists.
    ws.reset();
    auto attempt = std::make_shared<Attempt>();
    attempt->byReconnect = byReconnect;
    attempt_ = attempt;
    ws = std::make_unique<engine::WebSocket>(serverUri);
    engine::Ref<ManualLiveEx> self(this);
    ws->OnOpen = [self, attempt] {
        attempt->opened = true;
        if (!self || attempt->byReconnect) return;
        Debug::Log("Connected " + self->serverUri);
        self->StartPing();
    };
    ws->OnTextMessage = [self](const std::string& text) {
        if (self) self->OnMessage(text);
    };
    ws->OnMessage = [self](const std::vector<std::uint8_t>& bytes) {
        if (self) self->OnData(bytes);
    };
    ws->OnError = [self, attempt](const std::string& text) {
        attempt->errored = true;
        if (!attempt->opened) {
            attempt->failed = true;
            attempt->error = text;
            // A reconnection reports its own failures.
            if (!self || attempt->byReconnect) return;
            Debug::Log("Connect error: " + text);
            self->OnError();
            return;
        }
        if (!self) return;
        Debug::Log("Receive error: " + text);
        self->OnError();
    };
    ws->OnClose = [self, attempt](std::uint16_t) {
        if (!attempt->opened) {
            attempt->failed = true;
            return;
        }
        if (self && !attempt->errored) self->OnClose();
    };
    return attempt;
}

void ManualLiveEx::ConnectAsync() {
    if (serverUri.empty()) return;  // the link is off
    MakeSocket(false);
    Debug::Log("try to Connect " + serverUri);
    ws->Connect();
}

void ManualLiveEx::Update() {
    if (!chatSample) chatSample = FindHub();
    if (!ws) return;
    if (ws->State() == engine::WebSocketState::Open) ws->DispatchMessageQueue();
    if (!ws) return;  // a command may have replaced the socket
    const bool open = ws->State() == engine::WebSocketState::Open;
    if (open == isConnected) return;
    isConnected = open;
    const engine::WebSocketClientState state = ws->ClientState();
    Debug::Log(std::string("Connection state: ") + engine::ToString(state));
    switch (state) {
        case engine::WebSocketClientState::Open: OnOpen(); break;
        case engine::WebSocketClientState::Closed: OnClose(); break;
        case engine::WebSocketClientState::Aborted: OnError(); break;
        default: break;
    }
}

void ManualLiveEx::OnOpen() {
    Debug::Log("Connection opened.");
    SendAsync("Hello, server!");
    reconnectCount = 0;
}

void ManualLiveEx::OnClose() {
    Debug::Log("Connection closed.");
    ReconnectAsync();
}

void ManualLiveEx::OnError() {
    Debug::Log("Connection error.");
    ReconnectAsync();
}

void ManualLiveEx::OnMessage(const std::string& text) {
    Debug::Log("Received message: " + text);
    try {
        HandleOperatorCommand(text, chatSample.get(), npcDance.get(), true);
    } catch (const std::exception& e) {
        Debug::Log(std::string("Receive error: ") + e.what());
        OnError();
    }
}

void ManualLiveEx::OnData(const std::vector<std::uint8_t>& bytes) { Debug::Log("Received data: " + Hex(bytes)); }

void ManualLiveEx::SendAsync(const std::string& text) {
    if (ws && ws->State() == engine::WebSocketState::Open) ws->SendText(text);
}

void ManualLiveEx::StartPing() {
    const int generation = ++pingGeneration_;
    StartCoroutine(PingLoop(generation));
}

engine::Routine ManualLiveEx::PingLoop(int generation) {
    for (;;) {
        co_await engine::WaitForSecondsRealtime(pingInterval / 1000.0f);
        if (generation != pingGeneration_) co_return;
        SendPing();
    }
}

void ManualLiveEx::ReconnectAsync() {
    if (reconnecting_) return;
    if (reconnectCount >= maxReconnectCount) {
        Debug::Log("Max reconnect count reached.");
        return;
    }
    reconnecting_ = true;
    StartCoroutine(Reconnect());
}

engine::Routine ManualLiveEx::Reconnect() {
    for (;;) {
        ++reconnectCount;
        Debug::Log("Reconnecting... Attempt " + std::to_string(reconnectCount));
        co_await engine::WaitForSecondsRealtime(static_cast<float>(std::ldexp(1.0, reconnectCount)));
        ++pingGeneration_;  // the old keep-alive stops
        const std::shared_ptr<Attempt> keep = MakeSocket(true);
        Attempt* attempt = keep.get();
        ws->Connect();
        engine::WaitUntil settled{[attempt] { return attempt->opened || attempt->failed; }};
        co_await settled;
        if (attempt->opened) {
            StartPing();
            reconnecting_ = false;  // the per-frame watch greets the tool
            co_return;
        }
        Debug::Log("Reconnect error: " + attempt->error);
        if (reconnectCount >= maxReconnectCount) {
            reconnecting_ = false;
            Debug::Log("Max reconnect count reached.");
            co_return;
        }
    }
}

void ManualLiveEx::CloseAsync() {
    if (ws && ws->State() == engine::WebSocketState::Open) {
        ws->Close(1000, "Bye").wait_for(std::chrono::seconds(2));
    }
    ++pingGeneration_;
    ws.reset();
    attempt_.reset();
}

void ManualLiveEx::OnApplicationQuit() { CloseAsync(); }

void ManualLiveEx::OnDestroy() { CloseAsync(); }

}  // namespace Cantrel::Runtime

#include "live/WebSocketLiveClient.h"

#include "engine/Debug.h"

namespace Cantrel::Runtime {

WebSocketLiveClient::WebSocketLiveClient(std::vector<std::string> wssLink, std::string authBody)
    : WssLink(std::move(wssLink)) {
    token = std::move(authBody);
}

WebSocketLiveClient::WebSocketLiveClient(const AppStartInfo& info)
    : WebSocketLiveClient(info.GetWssLink().value_or(std::vector<std::string>{}), info.GetAuthBody().value_or("")) {}

WebSocketLiveClient::~WebSocketLiveClient() { Dispose(); }

void WebSocketLiveClient::Connect() { ConnectWith(false, {}, 0); }

void WebSocketLiveClient::Connect(std::chrono::milliseconds timeSpan, int count) { ConnectWith(true, timeSpan, count); }

void WebSocketLiveClient::ConnectWith(bool retry, std::chrono::milliseconds timeSpan, int count) {
    try {
        if (WssLink.empty() || WssLink.front().empty()) throw std::invalid_argument("wsslink is invalid");
        const std::string link = WssLink.front();
        if (ws && ws->State() != engine::WebSocketState::Closed) {
            ws->Close().wait_for(socketOptions.closeTimeout + std::chrono::milliseconds(500));
        }
        auto socket = std::make_shared<engine::WebSocket>(link, socketOptions);
        socket->OnOpen = [this] { OnOpen(); };
        socket->OnMessage = [this](const std::vector<std::uint8_t>& bytes) { ProcessPacketAsync(Data::Packet(bytes)); };
        socket->OnError = [](const std::string& text) { engine::Debug::LogError("WebSocket Error Message: " + text); };
        socket->OnClose = [](std::uint16_t code) { engine::Debug::Log("WebSocket Close: " + CloseStatusName(code)); };
        {
            std::lock_guard lock(socketMutex_);
            sendSocket_ = socket;
        }
        ws = socket;  // the previous socket, if any, stops here
        if (retry) {
            socket->Connect(timeSpan, count);
        } else {
            socket->Connect();
        }
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    }
}

void WebSocketLiveClient::Disconnect() {
    StopHeartBeat();
    std::shared_ptr<engine::WebSocket> socket;
    {
        std::lock_guard lock(socketMutex_);
        sendSocket_.reset();
    }
    socket.swap(ws);
    if (socket) socket->Close();
    // Dropping the last reference waits (briefly) for the socket's thread to finish.
}

void WebSocketLiveClient::Dispose() { Disconnect(); }

std::shared_ptr<engine::WebSocket> WebSocketLiveClient::Socket() const {
    std::lock_guard lock(socketMutex_);
    return sendSocket_;
}

void WebSocketLiveClient::Send(const Bytes& packet) {
    auto socket = Socket();
    if (socket && socket->State() == engine::WebSocketState::Open) socket->Send(packet);
}

std::future<void> WebSocketLiveClient::SendAsync(Bytes packet) {
    auto socket = Socket();
    if (socket && socket->State() == engine::WebSocketState::Open) return socket->Send(std::move(packet));
    std::promise<void> dropped;
    dropped.set_value();
    return dropped.get_future();
}

void WebSocketLiveClient::Send(Data::Packet packet) { Send(packet.ToBytes()); }

std::future<void> WebSocketLiveClient::SendAsync(Data::Packet packet) { return SendAsync(packet.ToBytes()); }

}  // namespace Cantrel::Runtime

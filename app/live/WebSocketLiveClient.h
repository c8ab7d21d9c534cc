#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/WebSocket.h"
#include "live/AppStartInfo.h"
#include "live/LiveClient.h"

namespace Cantrel::Runtime {

// The live client over a WebSocket. Connect returns at once; the socket opens, receives and
// closes on its own thread. Opened and closed arrive on the main thread; received frames are
// processed when the owner calls ws->DispatchMessageQueue() on the main thread.
class WebSocketLiveClient : public LiveClient {
public:
    WebSocketLiveClient(std::vector<std::string> wssLink, std::string authBody);
    explicit WebSocketLiveClient(const AppStartInfo& info);
    ~WebSocketLiveClient() override;

    std::vector<std::string> WssLink;
    // Settings of the sockets this client creates (message size limit, event queue...).
    engine::WebSocket::Options socketOptions;
    // The current socket; empty before the first Connect and after Disconnect. Owner's thread only.
    std::shared_ptr<engine::WebSocket> ws;

    void Connect() override;
    void Connect(std::chrono::milliseconds timeSpan, int count) override;
    // Closes the socket, stops the heartbeat timer and the socket's thread, and forgets the socket.
    void Disconnect() override;
    void Dispose() override;
    void Send(const Bytes& packet) override;
    std::future<void> SendAsync(Bytes packet) override;
    void Send(Data::Packet packet) override;
    std::future<void> SendAsync(Data::Packet packet) override;

private:
    void ConnectWith(bool retry, std::chrono::milliseconds timeSpan, int count);
    std::shared_ptr<engine::WebSocket> Socket() const;

    mutable std::mutex socketMutex_;
    std::shared_ptr<engine::WebSocket> sendSocket_;  // the socket the heartbeat thread sends on
};

}  // namespace Cantrel::Runtime

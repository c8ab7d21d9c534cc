#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class WebSocketState { Connecting, Open, Closing, Closed };

// The finer state a runtime client socket reports: None before the first Connect, CloseSent
// once this side began the close handshake, CloseReceived once the peer's close frame arrived,
// Closed after a clean close and Aborted after a failed connect or a lost connection.
enum class WebSocketClientState { None, Connecting, Open, CloseSent, CloseReceived, Closed, Aborted };
// "None", "Connecting", "Open", "CloseSent", "CloseReceived", "Closed", "Aborted".
const char* ToString(WebSocketClientState state);

// A client WebSocket for one ws:// or wss:// address (wss checks the server's certificate and
// name against the system's trust store).
//
// Connecting, receiving and sending run on a thread of the socket's own. The opened, error and
// closed events are posted to the main thread (Player::Post); received frames wait in a queue
// until the owner calls DispatchMessageQueue on its own thread. Handlers are set and run on the
// owner's thread; destroying the socket stops its thread, and no handler runs after that.
class WebSocket {
public:
    using Poster = std::function<bool(std::function<void()>)>;

    struct Options {
        // A received message larger than this is read past and dropped with a warning; the
        // socket stays open.
        std::size_t maxMessageSize = 1 << 20;
        // Time for the TCP connect, the TLS handshake and the WebSocket handshake each.
        std::chrono::milliseconds handshakeTimeout{10000};
        // Time the close handshake may take before the connection is cut.
        std::chrono::milliseconds closeTimeout{1000};
        // Where events go; empty means the Player's main-thread queue.
        Poster post;
    };

    explicit WebSocket(std::string url);
    WebSocket(std::string url, Options options);
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    std::function<void()> OnOpen;
    std::function<void(const std::vector<std::uint8_t>&)> OnMessage;
    // Text messages, when set; otherwise they reach OnMessage as their UTF-8 bytes. A message
    // is whole however many frames it took.
    std::function<void(const std::string&)> OnTextMessage;
    std::function<void(const std::string&)> OnError;
    std::function<void(std::uint16_t)> OnClose;

    const std::string& url() const;
    WebSocketState State() const;
    WebSocketClientState ClientState() const;
    // The peer's close status and reason once the connection has ended (1005 and "" when the
    // peer sent none, 1006 after a lost connection; 0 while it lasts).
    std::uint16_t CloseStatus() const;
    std::string CloseStatusDescription() const;
    // Failed attempts so far of the retrying Connect.
    int RetryCount() const;

    // One attempt to open; on success the socket receives until it closes. A failure raises
    // OnError with its text and OnClose with 1006. Only the first Connect of a socket acts.
    void Connect();
    // Like Connect, but a failed attempt is retried after max(retryDelay, 500 ms) while fewer
    // than maxCount retries were made; each retry logs a warning. A connection that opened and
    // then ended is not retried.
    void Connect(std::chrono::milliseconds retryDelay, int maxCount);

    // Queues one binary frame; dropped unless the socket is open. The future is ready once the
    // frame was written or dropped.
    std::future<void> Send(std::vector<std::uint8_t> bytes);
    // The same for one text frame.
    std::future<void> SendText(std::string text);
    // Starts the close handshake (or stops a pending connect). The future is ready once the
    // socket's thread has finished.
    std::shared_future<void> Close();
    // The same with the close frame's status and reason (Close() sends 1000 and no reason).
    std::shared_future<void> Close(std::uint16_t status, std::string reason);

    // Hands the queued messages to OnMessage (or OnTextMessage), oldest first. When a handler throws, the error
    // goes to the caller and the frames behind it stay queued.
    void DispatchMessageQueue();
    std::size_t QueuedMessageCount() const;

    struct Core;

private:
    std::future<void> Queue(std::vector<std::uint8_t> bytes, bool text);

    std::shared_ptr<Core> core_;
};

}  // namespace engine

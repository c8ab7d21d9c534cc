/*
 * Keeps one WebSocket connection on a thread of its own and passes results back to the owner's
 * thread. Connect starts the thread; from then on the Core's steps run as io_context handlers, one
 * starting the next: resolve, connect, TLS if asked for, handshake, then a read loop and one write
 * at a time. Send and Close post work to that thread. Events travel back through Post, while
 * messages wait in frames until the owner calls DispatchMessageQueue. State that both threads
 * change is atomic or behind queueMutex, and Finish is the single end of a connection.
 */
#include "engine/WebSocket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "engine/Debug.h"
#include "engine/Player.h"

namespace engine {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using error_code = beast::error_code;

namespace {

struct ParsedUrl {
    bool secure = false;
    std::string host, port, target;
};

// Splits the address into the pieces the connecting steps need. "[h]:90" gives host "h" and port
// "90", and "h?a=1" after the scheme gives target "/?a=1". User information before '@' is dropped,
// and an empty host gives nullopt.
std::optional<ParsedUrl> ParseUrl(const std::string& url) {
    ParsedUrl out;
    std::string rest;
    if (url.rfind("ws://", 0) == 0) {
        rest = url.substr(5);
    } else if (url.rfind("wss://", 0) == 0) {
        out.secure = true;
        rest = url.substr(6);
    } else {
        return std::nullopt;
    }
    const auto slash = rest.find_first_of("/?");
    std::string authority = rest.substr(0, slash);
    out.target = slash == std::string::npos ? "/" : rest.substr(slash);
    if (!out.target.empty() && out.target[0] == '?') out.target = "/" + out.target;
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        out.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') out.port = authority.substr(close + 2);
    } else if (const auto colon = authority.rfind(':'); colon != std::string::npos) {
        out.host = authority.substr(0, colon);
        out.port = authority.substr(colon + 1);
    } else {
        out.host = authority;
    }
    if (out.port.empty()) out.port = out.secure ? "443" : "80";
    if (out.host.empty()) return std::nullopt;
    return out;
}

struct Received {
    std::vector<std::uint8_t> bytes;
    bool text = false;
};

struct Outgoing {
    std::vector<std::uint8_t> bytes;
    std::promise<void> written;
    bool text = false;
};

using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace

// Shared by the WebSocket, the thread and the pending handlers, which each hold a shared_ptr, so
// it stays alive until the last handler has run. The handlers need no lock among themselves, since
// a single thread runs the io_context.
struct WebSocket::Core : std::enable_shared_from_this<WebSocket::Core> {
    std::string url;
    Options options;

    // Owner-thread side: events read the owner's handlers until the owner is destroyed.
    WebSocket* owner = nullptr;
    std::atomic<bool> detached{false};

    // Shared state.
    std::atomic<WebSocketState> state{WebSocketState::Connecting};
    std::atomic<WebSocketClientState> clientState{WebSocketClientState::None};
    std::atomic<int> retryCount{0};
    std::atomic<std::uint16_t> closeStatus{0};
    mutable std::mutex queueMutex;
    std::deque<Received> frames;
    std::string closeDescription;  // guarded by queueMutex

    // Socket-thread side.
    net::io_context ioc;
    std::optional<net::ssl::context> ssl;
    tcp::resolver resolver{ioc};
    net::steady_timer retryTimer{ioc};
    net::steady_timer closeTimer{ioc};
    std::variant<std::monostate, std::unique_ptr<PlainStream>, std::unique_ptr<SecureStream>> stream;
    std::optional<ParsedUrl> parsed;
    bool retrying = false;
    int maxCount = 0;
    std::chrono::milliseconds retryDelay{0};
    bool stopRequested = false;
    bool opened = false;
    bool writing = false;
    bool closeStarted = false;
    bool finished = false;
    std::deque<Outgoing> writes;
    websocket::close_reason closeReason{websocket::close_code::normal};
    beast::flat_buffer buffer;
    std::size_t messageBytes = 0;  // of the message being read
    bool skipping = false;         // the message being read is over the limit: read past it
    std::promise<void> done;
    std::shared_future<void> doneFuture = done.get_future().share();
    std::thread thread;
    bool started = false;

    // The flag is tested where the event runs, not where it is posted, since the owner may go in
    // between. The socket must therefore be destroyed on the thread that runs these events. The
    // locked self also keeps alive the bare this that the inner functions capture.
    void Post(std::function<void()> fn) {
        // Weak, so that events still queued on the main thread keep nothing of the socket alive.
        std::weak_ptr<Core> weak = shared_from_this();
        auto wrapped = [weak, fn = std::move(fn)] {
            const auto self = weak.lock();
            if (self && !self->detached.load()) fn();
        };
        if (options.post) {
            options.post(std::move(wrapped));
        } else {
            Player::Post(std::move(wrapped));
        }
    }

    void PostError(const std::string& text) {
        Post([this, text] {
            // A copy, so that the owner may destroy the socket from its handler.
            if (auto handler = owner->OnError) handler(text);
        });
    }
    void PostClose(std::uint16_t code) {
        Post([this, code] {
            // A copy, so that the owner may destroy the socket from its handler.
            if (auto handler = owner->OnClose) handler(code);
        });
    }

    template <class F>
    void WithStream(F&& f) {
        // Does nothing while there is no stream. The branch is chosen at compile time, so f has to
        // compile for both stream types but not for the empty state.
        std::visit(
            [&](auto& s) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(s)>, std::monostate>) f(*s);
            },
            stream);
    }

    // Closes the TCP socket, if there is one; pending operations end with an error.
    void CloseSocket() {
        if (std::holds_alternative<std::monostate>(stream)) return;
        error_code ignored;
        Lowest().socket().close(ignored);
    }

    beast::tcp_stream& Lowest() {
        beast::tcp_stream* out = nullptr;
        WithStream([&](auto& s) { out = &beast::get_lowest_layer(s); });
        return *out;
    }

    // --- connecting ---

    void Attempt() {
        // Each connecting step looks at stopRequested first, because RequestClose can run between
        // two handlers, after one operation has succeeded and before the next begins. 1006 is the
        // WebSocket code for a connection that ended without a close handshake.
        if (stopRequested) return Finish(1006, std::nullopt);
        if (!parsed) return Failed("Invalid WebSocket address: " + url);
        if (parsed->secure) {
            if (!ssl) {
                ssl.emplace(net::ssl::context::tls_client);
                ssl->set_default_verify_paths();
                ssl->set_verify_mode(net::ssl::verify_peer);
            }
            stream = std::make_unique<SecureStream>(ioc, *ssl);
        } else {
            stream = std::make_unique<PlainStream>(ioc);
        }
        auto self = shared_from_this();
        resolver.async_resolve(parsed->host, parsed->port,
                               [self](error_code ec, tcp::resolver::results_type results) {
                                   if (ec) return self->Failed(ec.message());
                                   self->OnResolved(results);
                               });
    }

    void OnResolved(const tcp::resolver::results_type& results) {
        if (stopRequested) return Finish(1006, std::nullopt);
        auto self = shared_from_this();
        // Each stage gets the full handshakeTimeout: at 5 s, the TCP connection, TLS and the
        // WebSocket handshake may take 15 s together.
        Lowest().expires_after(options.handshakeTimeout);
        Lowest().async_connect(results, [self](error_code ec, const tcp::endpoint&) {
            if (ec) return self->Failed(ec.message());
            self->OnTcpConnected();
        });
    }

    void OnTcpConnected() {
        if (stopRequested) return Finish(1006, std::nullopt);
        auto self = shared_from_this();
        if (auto* secure = std::get_if<std::unique_ptr<SecureStream>>(&stream)) {
            auto& tls = (*secure)->next_layer();
            // The name has to be set before the handshake: it goes out in the first TLS message,
            // and servers with several names choose their certificate by it.
            if (!SSL_set_tlsext_host_name(tls.native_handle(), parsed->host.c_str())) {
                return Failed("TLS: cannot set the server name");
            }
            // verify_peer alone checks the certificate chain; this also requires the certificate
            // to be issued for this host.
            tls.set_verify_callback(net::ssl::host_name_verification(parsed->host));
            Lowest().expires_after(options.handshakeTimeout);
            tls.async_handshake(net::ssl::stream_base::client, [self](error_code ec) {
                if (ec) return self->Failed(ec.message());
                self->WebSocketHandshake();
            });
        } else {
            WebSocketHandshake();
        }
    }

    void WebSocketHandshake() {
        if (stopRequested) return Finish(1006, std::nullopt);
        auto self = shared_from_this();
        // The websocket stream has its own timers, and Beast wants the TCP stream's switched off
        // before they take over.
        Lowest().expires_never();
        WithStream([&](auto& ws) {
            websocket::stream_base::timeout timeout{};
            timeout.handshake_timeout = options.handshakeTimeout;
            timeout.idle_timeout = websocket::stream_base::none();
            timeout.keep_alive_pings = false;
            ws.set_option(timeout);
            ws.read_message_max(0);  // no limit in the stream: an oversized message is read past
            ws.binary(true);
            // The Host header names the port only when it is not the default: "h" for 443 with
            // TLS, "h:9000" for port 9000.
            const bool defaultPort = parsed->port == (parsed->secure ? "443" : "80");
            const std::string host = defaultPort ? parsed->host : parsed->host + ":" + parsed->port;
            ws.async_handshake(host, parsed->target, [self](error_code ec) {
                if (ec) return self->Failed(ec.message());
                self->OnOpened();
            });
        });
    }

    // Ends one connection attempt. With maxCount 3 there are up to 4 attempts, the first and three
    // retries, and only the error of the last one reaches OnError. Only connecting steps come
    // here, so a connection lost after opening is not retried.
    void Failed(const std::string& text) {
        if (stopRequested) return Finish(1006, std::nullopt);
        if (retrying && retryCount.load() < maxCount) {
            stream = std::monostate{};
            auto self = shared_from_this();
            // The delay is at least 500 ms: 100 becomes 500, 2000 stays.
            retryTimer.expires_after(std::max(retryDelay, std::chrono::milliseconds(500)));
            retryTimer.async_wait([self](error_code ec) {
                if (ec || self->stopRequested) return self->Finish(1006, std::nullopt);
                const int count = ++self->retryCount;
                Debug::LogWarning("尝试重连   最大次数:" + std::to_string(self->maxCount) +
                                  "，当前次数:" + std::to_string(count));
                self->Attempt();
            });
            return;
        }
        Finish(1006, text);
    }

    // --- open ---

    void OnOpened() {
        opened = true;
        // The handshake may have completed just before RequestClose ran, too late to be cut short;
        // such a connection goes through the close handshake.
        if (stopRequested) {
            state = WebSocketState::Closing;
            return StartClose();
        }
        // Set before the event is posted, so OnOpen finds an open socket and may send.
        state = WebSocketState::Open;
        clientState = WebSocketClientState::Open;
        Post([this] {
            if (auto handler = owner->OnOpen) handler();
        });
        Read();
        WriteNext();
    }

    // Messages are read piece by piece, so one over the limit is dropped without holding it.
    void Read() {
        auto self = shared_from_this();
        WithStream([&](auto& ws) {
            ws.async_read_some(buffer, kReadPiece, [self](error_code ec, std::size_t n) { self->OnRead(ec, n); });
        });
    }

    static constexpr std::size_t kReadPiece = 64 * 1024;

    // Adds one piece to the current message and reads on. With a limit of 100000 and a message of
    // 150000 bytes read in full pieces, the first 65536 are kept; at 131072 skipping is set and
    // the buffer emptied; at 150000 the message ends and is dropped with a warning. A message of
    // exactly the limit is kept.
    void OnRead(error_code ec, std::size_t n) {
        if (!ec) {
            bool messageDone = false;
            WithStream([&](auto& ws) { messageDone = ws.is_message_done(); });
            messageBytes += n;
            if (messageBytes > options.maxMessageSize) skipping = true;
            if (skipping) buffer.consume(buffer.size());
            if (messageDone) {
                if (skipping) {
                    Debug::LogWarning("WebSocket: dropped a message of " + std::to_string(messageBytes) +
                                      " bytes, over the limit of " + std::to_string(options.maxMessageSize));
                } else {
                    const auto data = buffer.cdata();
                    Received frame{{static_cast<const std::uint8_t*>(data.data()),
                                    static_cast<const std::uint8_t*>(data.data()) + data.size()},
                                   false};
                    // got_text tells about the message just read, so it must be asked before the
                    // next read.
                    WithStream([&](auto& ws) { frame.text = ws.got_text(); });
                    std::lock_guard lock(queueMutex);
                    frames.push_back(std::move(frame));
                }
                buffer.consume(buffer.size());
                messageBytes = 0;
                skipping = false;
            }
            return Read();
        }
        if (ec == websocket::error::closed) {
            std::uint16_t code = 1005;
            std::string reason;
            WithStream([&](auto& ws) {
                code = ws.reason().code;
                reason.assign(ws.reason().reason.data(), ws.reason().reason.size());
            });
            if (!closeStarted) clientState = WebSocketClientState::CloseReceived;
            {
                std::lock_guard lock(queueMutex);
                closeDescription = reason;
            }
            // Code 0 means a close frame without a status, which the WebSocket standard reports as
            // 1005.
            return Finish(code == 0 ? 1005 : code, std::nullopt);
        }
        // Our close handshake is under way: its completion ends the connection.
        if (closeStarted) return;
        Finish(1006, ec.message());
    }

    // Beast allows one write at a time. The front entry stays in the queue until its handler runs,
    // since the write points at its bytes; adding to the end of a deque does not move it.
    void WriteNext() {
        if (writing || writes.empty() || state != WebSocketState::Open) return;
        writing = true;
        auto self = shared_from_this();
        WithStream([&](auto& ws) {
            ws.text(writes.front().text);
            ws.async_write(net::buffer(writes.front().bytes), [self](error_code, std::size_t) {
                self->writing = false;
                if (!self->writes.empty()) {
                    // The future becomes ready on failure too; a broken connection is reported
                    // through the read side.
                    self->writes.front().written.set_value();
                    self->writes.pop_front();
                }
                if (self->state == WebSocketState::Closing) return self->StartClose();
                self->WriteNext();
            });
        });
    }

    // --- closing ---

    void RequestClose() {
        stopRequested = true;
        if (finished) return;
        if (state == WebSocketState::Open) {
            state = WebSocketState::Closing;
            clientState = WebSocketClientState::CloseSent;
            StartClose();
            return;
        }
        if (!opened) {
            // Still connecting: cut the attempt short.
            resolver.cancel();
            retryTimer.cancel();
            CloseSocket();
        }
    }

    void StartClose() {
        // While a write is running this turns back, and the write's handler calls it again once
        // the message is out.
        if (closeStarted || writing || finished) return;
        closeStarted = true;
        // Messages still queued are given up, not sent, and their futures become ready.
        DropWrites();
        auto self = shared_from_this();
        closeTimer.expires_after(options.closeTimeout);
        closeTimer.async_wait([self](error_code ec) {
            if (ec || self->finished) return;
            // Closing the socket makes async_close fail, and its handler then finishes with 1006.
            self->CloseSocket();
        });
        WithStream([&](auto& ws) {
            ws.async_close(closeReason, [self](error_code ec) {
                if (self->finished) return;
                if (ec) {
                    self->CloseSocket();
                    return self->Finish(1006, std::nullopt);
                }
                std::uint16_t code = 1005;
                self->WithStream([&](auto& s) { code = s.reason().code; });
                self->Finish(code == 0 ? 1005 : code, std::nullopt);
            });
        });
    }

    void DropWrites() {
        for (auto& w : writes) w.written.set_value();
        writes.clear();
    }

    // The first call wins; handlers that end later because of CloseSocket find finished set and
    // change nothing. With the timers cancelled and the socket closed, run() returns once those
    // handlers are through.
    void Finish(std::uint16_t code, std::optional<std::string> error) {
        if (finished) return;
        finished = true;
        state = WebSocketState::Closed;
        closeStatus = code;
        const bool clean = !error && code != 1006 && opened;
        clientState = clean ? WebSocketClientState::Closed : WebSocketClientState::Aborted;
        closeTimer.cancel();
        retryTimer.cancel();
        CloseSocket();
        // A write in progress still uses the front entry; its handler answers that one and Run the
        // rest.
        if (!writing) DropWrites();
        if (error) PostError(*error);
        PostClose(code);
    }

    void Run() {
        ioc.run();
        // Stopped early (the owner gave up waiting): cut the connection and let what was
        // pending end, so that nothing is left holding this core.
        CloseSocket();
        retryTimer.cancel();
        closeTimer.cancel();
        resolver.cancel();
        // run() leaves the context stopped, and without the restart poll() would return at once.
        // The poll runs the handlers of what was cancelled just above.
        ioc.restart();
        ioc.poll();
        stream = std::monostate{};
        // Answers what is left, since a promise destroyed without a value makes its future throw.
        DropWrites();
        // Comes last, because ~WebSocket and callers of Close take this as the end of the thread's
        // work.
        done.set_value();
    }
};

WebSocket::WebSocket(std::string url) : WebSocket(std::move(url), Options{}) {}

WebSocket::WebSocket(std::string url, Options options) : core_(std::make_shared<Core>()) {
    core_->owner = this;
    core_->url = std::move(url);
    core_->options = std::move(options);
    core_->parsed = ParseUrl(core_->url);
}

// Waits for the close handshake and joins the thread, so it must not run on the socket thread.
// With a closeTimeout of 2 s it waits at most 2.5 s before it stops the context.
WebSocket::~WebSocket() {
    core_->detached = true;
    if (core_->started) {
        Close();
        if (core_->doneFuture.wait_for(core_->options.closeTimeout + std::chrono::milliseconds(500)) !=
            std::future_status::ready) {
            core_->ioc.stop();
        }
        if (core_->thread.joinable()) core_->thread.join();
        // Handlers posted after the thread ended (they hold the core) run here and let go.
        core_->ioc.restart();
        core_->ioc.poll();
    }
}

const std::string& WebSocket::url() const { return core_->url; }
WebSocketState WebSocket::State() const { return core_->state.load(); }
int WebSocket::RetryCount() const { return core_->retryCount.load(); }
WebSocketClientState WebSocket::ClientState() const { return core_->clientState.load(); }
std::uint16_t WebSocket::CloseStatus() const { return core_->closeStatus.load(); }
std::string WebSocket::CloseStatusDescription() const {
    std::lock_guard lock(core_->queueMutex);
    return core_->closeDescription;
}

const char* ToString(WebSocketClientState state) {
    switch (state) {
        case WebSocketClientState::None: return "None";
        case WebSocketClientState::Connecting: return "Connecting";
        case WebSocketClientState::Open: return "Open";
        case WebSocketClientState::CloseSent: return "CloseSent";
        case WebSocketClientState::CloseReceived: return "CloseReceived";
        case WebSocketClientState::Closed: return "Closed";
        case WebSocketClientState::Aborted: return "Aborted";
    }
    return "None";
}

void WebSocket::Connect() { Connect(std::chrono::milliseconds(0), 0); }

// Works once; later calls return at once. A maxCount of 0 means no retries.
void WebSocket::Connect(std::chrono::milliseconds retryDelay, int maxCount) {
    auto& c = *core_;
    if (c.started) return;
    c.started = true;
    c.clientState = WebSocketClientState::Connecting;
    c.retrying = maxCount > 0;
    c.maxCount = maxCount;
    c.retryDelay = retryDelay;
    auto self = core_;
    // Posted before the thread starts, because run() returns at once when there is no work.
    net::post(c.ioc, [self] { self->Attempt(); });
    c.thread = std::thread([self] { self->Run(); });
}

std::future<void> WebSocket::Send(std::vector<std::uint8_t> bytes) { return Queue(std::move(bytes), false); }

std::future<void> WebSocket::SendText(std::string text) {
    return Queue(std::vector<std::uint8_t>(text.begin(), text.end()), true);
}

// The future tells that the message is done with, not that it arrived: it also becomes ready when
// the socket is not open, when the write fails or when closing drops the message.
std::future<void> WebSocket::Queue(std::vector<std::uint8_t> bytes, bool text) {
    std::promise<void> promise;
    auto future = promise.get_future();
    if (!core_->started || core_->state.load() != WebSocketState::Open) {
        promise.set_value();
        return future;
    }
    auto self = core_;
    net::post(core_->ioc, [self, bytes = std::move(bytes), promise = std::move(promise), text]() mutable {
        // The state may have changed since the test above, which ran on the caller's thread.
        if (self->state != WebSocketState::Open) return promise.set_value();
        self->writes.push_back(Outgoing{std::move(bytes), std::move(promise), text});
        self->WriteNext();
    });
    return future;
}

std::shared_future<void> WebSocket::Close() { return Close(1000, ""); }

// Before Connect there is no thread, so only the state changes and no OnClose follows. Otherwise
// the shared future becomes ready when the socket thread is done, and repeated calls return the
// same one.
std::shared_future<void> WebSocket::Close(std::uint16_t status, std::string reason) {
    if (!core_->started) {
        core_->state = WebSocketState::Closed;
        std::promise<void> ready;
        ready.set_value();
        return ready.get_future().share();
    }
    auto self = core_;
    net::post(core_->ioc, [self, status, reason = std::move(reason)] {
        // The reason travels in the close frame, which holds at most 123 bytes of it.
        if (!self->closeStarted) self->closeReason = websocket::close_reason(static_cast<websocket::close_code>(status), reason.substr(0, 123));
        self->RequestClose();
    });
    return core_->doneFuture;
}

void WebSocket::DispatchMessageQueue() {
    // The handler may destroy this socket; `core` outlives it and tells.
    const auto core = core_;
    // The count is taken once, so messages that arrive meanwhile wait for the next call and a fast
    // sender cannot hold the caller up.
    for (std::size_t n = QueuedMessageCount(); n > 0 && !core->detached.load(); --n) {
        Received frame;
        {
            std::lock_guard lock(core->queueMutex);
            if (core->frames.empty()) return;
            frame = std::move(core->frames.front());
            core->frames.pop_front();
        }
        // Without OnTextMessage, text goes to OnMessage as bytes; with neither handler set, the
        // message is dropped.
        if (frame.text && core->owner->OnTextMessage) {
            auto handler = core->owner->OnTextMessage;
            handler(std::string(frame.bytes.begin(), frame.bytes.end()));
        } else if (auto handler = core->owner->OnMessage) {
            handler(frame.bytes);
        }
    }
}

std::size_t WebSocket::QueuedMessageCount() const {
    std::lock_guard lock(core_->queueMutex);
    return core_->frames.size();
}

}  // namespace engine

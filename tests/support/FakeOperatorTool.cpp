/*
 * Runs a Boost.Beast WebSocket server on one background io thread and gives a test's own thread a
 * blocking interface to it. Accepting, reading and writing happen on the io thread: the accept
 * loop and each connection's read loop re-arm themselves there, and the sending calls hop over
 * through OnIo. Messages, close frames and the handshake count are stored under a mutex, and the
 * getters hand out copies. The io thread must still be running when Stop is called, which fixes
 * the order of the teardown. RefusingPort is separate and merely holds a bound socket.
 */
#include "FakeOperatorTool.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

struct FakeOperatorTool::Impl : std::enable_shared_from_this<FakeOperatorTool::Impl> {
    struct Connection : std::enable_shared_from_this<Connection> {
        // Weak because the server owns its connections through shared pointers; a strong pointer
        // back would keep both alive for good.
        std::weak_ptr<Impl> server;
        int id = 0;
        websocket::stream<beast::tcp_stream> ws;
        beast::flat_buffer buffer;
        bool open = false;
        // Together with `open` this tells three states apart: handshaking, open, and ended or
        // failed (both false). Settle waits on this flag, while Latest asks for `open`.
        bool handshaking = true;

        explicit Connection(tcp::socket socket) : ws(std::move(socket)) {}

        void Start() {
            auto self = shared_from_this();
            // Each handler holds `self`, so the connection outlives whatever operation is pending
            // on it.
            ws.async_accept([self](beast::error_code ec) {
                self->handshaking = false;
                if (ec) return self->Cut();
                self->open = true;
                if (auto s = self->server.lock()) s->Accepted();
                self->Read();
            });
        }

        void Read() {
            auto self = shared_from_this();
            ws.async_read(buffer, [self](beast::error_code ec, std::size_t) {
                auto s = self->server.lock();
                if (ec) {
                    // Only a close frame from the client is logged. A connection that is cut ends
                    // the read with another error and leaves no entry in Closes().
                    if (ec == websocket::error::closed && s) {
                        const auto& r = self->ws.reason();
                        s->Closed({r.code, std::string(r.reason.data(), r.reason.size())});
                    }
                    return self->Cut();
                }
                const auto data = self->buffer.cdata();
                std::string bytes(static_cast<const char*>(data.data()), data.size());
                // async_read appends to the buffer, so without this the next message would start
                // with the bytes of this one.
                self->buffer.consume(self->buffer.size());
                if (s) s->Got({self->ws.got_text(), std::move(bytes), self->id});
                self->Read();
            });
        }

        // Closing the socket makes a pending read fail, and its handler calls Cut again; the
        // second call changes nothing.
        void Cut() {
            open = false;
            beast::error_code ignored;
            beast::get_lowest_layer(ws).socket().close(ignored);
        }
    };

    // Declared before the work guard, acceptor and connections, so it is destroyed after them;
    // they all refer to it.
    net::io_context ioc;
    // Keeps the io thread running after Stop, until the tool goes.
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work{ioc.get_executor()};
    tcp::acceptor acceptor{ioc};
    std::thread thread;
    int port = 0;
    int nextId = 0;
    std::vector<std::shared_ptr<Connection>> connections;  // io thread only

    mutable std::mutex mutex;
    std::vector<Message> messages;
    std::vector<CloseFrame> closes;
    int accepted = 0;

    void Listen(int wanted) {
        tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), std::uint16_t(wanted));
        acceptor.open(endpoint.protocol());
        acceptor.set_option(net::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
        // With `wanted` 0 the system picks the port, so the real number is read back. It is set
        // before the thread starts and not changed later, which lets Url and Port read it without
        // a lock.
        port = acceptor.local_endpoint().port();
        Accept();
        thread = std::thread([this] { ioc.run(); });
    }

    void Accept() {
        auto self = shared_from_this();
        acceptor.async_accept([self](beast::error_code ec, tcp::socket socket) {
            // Closing the acceptor in Stop leads here: the loop is not re-armed and the handler
            // drops its hold on the server.
            if (ec) return;
            auto c = std::make_shared<Connection>(std::move(socket));
            c->server = self;
            // Numbered at the TCP accept, before the handshake. If the first client fails its
            // handshake, the second has id 2 while Connections() says 1.
            c->id = ++self->nextId;
            self->connections.push_back(c);
            c->Start();
            self->Accept();
        });
    }

    void Accepted() {
        std::lock_guard lock(mutex);
        ++accepted;
    }
    void Got(Message m) {
        std::lock_guard lock(mutex);
        messages.push_back(std::move(m));
    }
    void Closed(CloseFrame f) {
        std::lock_guard lock(mutex);
        closes.push_back(std::move(f));
    }

    // Runs `fn` on the io thread (synchronous socket calls are fine there) and waits for it.
    template <class F>
    void OnIo(F fn) {
        // Capturing locals by reference is fine because the caller blocks until `fn` has run.
        // Never call this on the io thread: it would wait for itself.
        std::promise<void> finished;
        auto future = finished.get_future();
        net::post(ioc, [&] {
            fn();
            finished.set_value();
        });
        future.wait();
    }

    // Call on the io thread only. Null makes the senders return without sending anything.
    Connection* Latest() {
        return connections.empty() || !connections.back()->open ? nullptr : connections.back().get();
    }

    // The client can see the handshake end before this side has handled its end: a send right
    // after the client opened waits for the newest connection's handshake (up to 5 s).
    void Settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            bool pending = false;
            OnIo([&] { pending = !connections.empty() && connections.back()->handshaking; });
            if (!pending || std::chrono::steady_clock::now() > end) return;
            // The sleep is on the caller's thread, leaving the io thread free to finish the
            // handshake.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

FakeOperatorTool::FakeOperatorTool(int port) : impl_(std::make_shared<Impl>()) { impl_->Listen(port); }

FakeOperatorTool::~FakeOperatorTool() {
    Stop();
    impl_->work.reset();
    impl_->ioc.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    // What is still pending ends with an error now that every socket is closed, and lets go.
    impl_->ioc.restart();
    // A pending accept handler holds the Impl, which owns the io_context storing that handler.
    // Running the handlers breaks this circle; restart() is needed first, as poll() does nothing
    // on a stopped context.
    impl_->ioc.poll();
    impl_->connections.clear();
    impl_->ioc.poll();
}

std::string FakeOperatorTool::Url() const { return "ws://127.0.0.1:" + std::to_string(impl_->port) + "/"; }
int FakeOperatorTool::Port() const { return impl_->port; }

int FakeOperatorTool::Connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted;
}

int FakeOperatorTool::OpenConnections() const {
    int open = 0;
    impl_->OnIo([&] {
        for (auto& c : impl_->connections) open += c->open ? 1 : 0;
    });
    return open;
}

std::vector<FakeOperatorTool::Message> FakeOperatorTool::Received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->messages;
}

std::vector<std::string> FakeOperatorTool::Texts() const {
    std::vector<std::string> out;
    for (auto& m : Received())
        if (m.text) out.push_back(m.data);
    return out;
}

std::vector<FakeOperatorTool::CloseFrame> FakeOperatorTool::Closes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->closes;
}

bool FakeOperatorTool::WaitFor(const std::function<bool()>& pred, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The predicate is tried before the clock, so it runs at least once even with `seconds` 0. It
    // runs on the caller's thread and may therefore call OpenConnections.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A piece size above the text's length makes the first piece the final one.
void FakeOperatorTool::SendText(const std::string& text) { SendFragmented(text, text.size() + 1); }

void FakeOperatorTool::SendFragmented(const std::string& text, std::size_t pieceSize) {
    impl_->Settle();
    impl_->OnIo([&] {
        auto* c = impl_->Latest();
        if (!c) return;
        c->ws.text(true);
        beast::error_code ec;
        std::size_t at = 0;
        // Ten bytes with pieceSize 4 go out as 4, 4 and 2, and only the last is marked final. The
        // test at the end lets an empty text still send one empty final piece.
        do {
            const std::size_t n = std::min(pieceSize, text.size() - at);
            c->ws.write_some(at + n == text.size(), net::buffer(text.data() + at, n), ec);
            at += n;
        } while (!ec && at < text.size());
    });
}

void FakeOperatorTool::SendBinary(const std::vector<std::uint8_t>& bytes) {
    impl_->Settle();
    impl_->OnIo([&] {
        auto* c = impl_->Latest();
        if (!c) return;
        // The text or binary mode stays set on the stream, so each sender sets its own.
        c->ws.binary(true);
        beast::error_code ec;
        c->ws.write(net::buffer(bytes), ec);
    });
}

void FakeOperatorTool::Close(std::uint16_t code, const std::string& reason) {
    impl_->Settle();
    impl_->OnIo([&] {
        auto* c = impl_->Latest();
        if (!c) return;
        // Only the close frame: the pending read sees the client's answer and ends the connection.
        auto self = c->shared_from_this();
        c->ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason), [self](beast::error_code) {});
    });
}

void FakeOperatorTool::Drop() {
    impl_->Settle();
    impl_->OnIo([&] {
        if (auto* c = impl_->Latest()) c->Cut();
    });
}

// Can run twice, by the test and again from the destructor, since closing errors are ignored.
// Connections stay in the list, merely marked as not open.
void FakeOperatorTool::Stop() {
    impl_->OnIo([&] {
        beast::error_code ignored;
        impl_->acceptor.close(ignored);
        for (auto& c : impl_->connections) c->Cut();
    });
}

RefusingPort::RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname below then fills in the chosen port.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("cannot reserve a port");
    }
    port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
}

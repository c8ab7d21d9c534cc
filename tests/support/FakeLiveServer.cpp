#include "FakeLiveServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "live/Packet.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Cantrel::Runtime::Data::Operation;
using Cantrel::Runtime::Data::Packet;
using Cantrel::Runtime::Data::PacketHeader;
using Cantrel::Runtime::Data::ProtocolVersion;

namespace {

std::vector<std::uint8_t> Build(ProtocolVersion version, Operation op, const std::vector<std::uint8_t>& body) {
    Packet p(PacketHeader(0, 16, version, op, 1), body);
    return p.ToBytes();
}

}  // namespace

struct FakeLiveServer::Impl : std::enable_shared_from_this<FakeLiveServer::Impl> {
    struct Connection : std::enable_shared_from_this<Connection> {
        std::weak_ptr<Impl> server;
        int id = 0;
        websocket::stream<beast::tcp_stream> ws;
        beast::flat_buffer buffer;
        std::deque<std::pair<std::vector<std::uint8_t>, bool>> writes;  // bytes, text
        std::deque<std::function<void()>> afterWrites;
        bool writing = false;
        bool open = false;
        bool handshaking = true;
        bool reading = true;

        explicit Connection(tcp::socket socket) : ws(std::move(socket)) {}

        void Start() {
            auto self = shared_from_this();
            ws.binary(true);
            ws.async_accept([self](beast::error_code ec) {
                self->handshaking = false;
                if (ec) {  // not a WebSocket handshake: hang up
                    beast::error_code ignored;
                    beast::get_lowest_layer(self->ws).socket().close(ignored);
                    return;
                }
                self->open = true;
                if (auto s = self->server.lock()) s->OnAccepted(self);
                self->Read();
            });
        }

        void Read() {
            auto self = shared_from_this();
            ws.async_read(buffer, [self](beast::error_code ec, std::size_t) {
                if (ec) return self->Ended();
                const auto data = self->buffer.cdata();
                std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(data.data()),
                                                static_cast<const std::uint8_t*>(data.data()) + data.size());
                self->buffer.consume(self->buffer.size());
                if (auto s = self->server.lock()) s->OnFrame(self, std::move(bytes));
                if (self->reading) self->Read();
            });
        }

        void Write(std::vector<std::uint8_t> bytes, bool text, std::function<void()> then) {
            writes.emplace_back(std::move(bytes), text);
            afterWrites.push_back(std::move(then));
            WriteNext();
        }

        void WriteNext() {
            if (writing || writes.empty()) return;
            if (!open) {
                while (!afterWrites.empty()) {
                    if (afterWrites.front()) afterWrites.front()();
                    afterWrites.pop_front();
                }
                writes.clear();
                return;
            }
            writing = true;
            ws.text(writes.front().second);
            auto self = shared_from_this();
            ws.async_write(net::buffer(writes.front().first), [self](beast::error_code, std::size_t) {
                self->writing = false;
                self->writes.pop_front();
                auto then = std::move(self->afterWrites.front());
                self->afterWrites.pop_front();
                if (then) then();
                self->WriteNext();
            });
        }

        void Ended() {
            if (!open) return;
            open = false;
            beast::error_code ignored;
            beast::get_lowest_layer(ws).socket().close(ignored);
            WriteNext();  // releases pending waits
        }
    };

    Options options;
    net::io_context ioc;
    tcp::acceptor acceptor{ioc};
    std::thread thread;
    std::promise<void> done;
    std::shared_future<void> finished = done.get_future().share();
    int port = 0;
    int nextId = 0;

    mutable std::mutex mutex;
    std::vector<Frame> frames;
    std::vector<std::shared_ptr<Connection>> connections;  // io thread only
    int accepted = 0;

    void Listen() {
        tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), std::uint16_t(options.port));
        acceptor.open(endpoint.protocol());
        acceptor.set_option(net::socket_base::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
        port = acceptor.local_endpoint().port();
        Accept();
        thread = std::thread([this] {
            ioc.run();
            done.set_value();
        });
    }

    void Accept() {
        auto self = shared_from_this();
        acceptor.async_accept([self](beast::error_code ec, tcp::socket socket) {
            if (ec) return;
            auto c = std::make_shared<Connection>(std::move(socket));
            c->server = self;
            c->id = ++self->nextId;
            self->connections.push_back(c);
            c->Start();
            self->Accept();
        });
    }

    void OnAccepted(const std::shared_ptr<Connection>&) {
        std::lock_guard lock(mutex);
        ++accepted;
    }

    void OnFrame(const std::shared_ptr<Connection>& c, std::vector<std::uint8_t> bytes) {
        std::int32_t op = -1;
        if (bytes.size() >= 16) op = std::int32_t(PacketHeader(bytes).Operation);
        std::int32_t pop = 0;
        {
            std::lock_guard lock(mutex);
            frames.push_back({bytes, std::chrono::steady_clock::now(), c->id});
            pop = options.popularity;
        }
        if (op == std::int32_t(Operation::Authority) && options.answerAuthority) {
            const std::string body = R"({"code":0})";
            c->Write(Build(ProtocolVersion::HeartBeat, Operation::AuthorityResponse, {body.begin(), body.end()}), false,
                     {});
        } else if (op == std::int32_t(Operation::HeartBeat) && options.answerHeartBeat) {
            const std::vector<std::uint8_t> body{std::uint8_t(pop >> 24), std::uint8_t(pop >> 16),
                                                 std::uint8_t(pop >> 8), std::uint8_t(pop)};
            c->Write(Build(ProtocolVersion::HeartBeat, Operation::HeartBeatResponse, body), false, {});
        }
    }

    // Runs `fn` on the io thread with the latest connection and waits until it calls done. The
    // client can see the handshake end before this side has handled its end, so a handshake still
    // in progress is waited for first (up to 5 s).
    void OnLatest(std::function<void(Connection&, std::function<void()> done)> fn) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            auto pending = std::make_shared<std::promise<bool>>();
            auto answer = pending->get_future();
            net::post(ioc, [this, pending] { pending->set_value(!connections.empty() && connections.back()->handshaking); });
            if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready || !answer.get() ||
                std::chrono::steady_clock::now() > end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        auto finished = std::make_shared<std::promise<void>>();
        auto future = finished->get_future();
        net::post(ioc, [this, fn = std::move(fn), finished] {
            auto done = [finished] { finished->set_value(); };
            if (connections.empty() || !connections.back()->open) return done();
            fn(*connections.back(), done);
        });
        future.wait_for(std::chrono::seconds(10));
    }
};

FakeLiveServer::FakeLiveServer() : FakeLiveServer(Options{}) {}

FakeLiveServer::FakeLiveServer(Options options) : impl_(std::make_shared<Impl>()) {
    impl_->options = options;
    impl_->Listen();
}

FakeLiveServer::~FakeLiveServer() {
    Stop();
    // With the acceptor and every connection closed the io thread runs out of work and ends;
    // a connection still busy after a while is cut off.
    if (impl_->finished.wait_for(std::chrono::seconds(2)) != std::future_status::ready) impl_->ioc.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->ioc.restart();
    impl_->ioc.poll();
    impl_->connections.clear();
}

std::string FakeLiveServer::Url() const { return "ws://127.0.0.1:" + std::to_string(impl_->port) + "/sub"; }
int FakeLiveServer::Port() const { return impl_->port; }

int FakeLiveServer::Connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted;
}

int FakeLiveServer::OpenConnections() const {
    auto finished = std::make_shared<std::promise<int>>();
    auto future = finished->get_future();
    auto impl = impl_;
    net::post(impl->ioc, [impl, finished] {
        int open = 0;
        for (auto& c : impl->connections) open += c->open ? 1 : 0;
        finished->set_value(open);
    });
    return future.wait_for(std::chrono::seconds(5)) == std::future_status::ready ? future.get() : -1;
}

std::vector<FakeLiveServer::Frame> FakeLiveServer::Received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->frames;
}

std::vector<FakeLiveServer::Frame> FakeLiveServer::Received(std::int32_t operation) const {
    std::vector<Frame> out;
    for (auto& f : Received()) {
        if (f.bytes.size() >= 16 && std::int32_t(PacketHeader(f.bytes).Operation) == operation) out.push_back(f);
    }
    return out;
}

bool FakeLiveServer::WaitFor(const std::function<bool()>& pred, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void FakeLiveServer::SetPopularity(std::int32_t popularity) {
    std::lock_guard lock(impl_->mutex);
    impl_->options.popularity = popularity;
}

void FakeLiveServer::Send(std::vector<std::uint8_t> frame) {
    impl_->OnLatest([frame = std::move(frame)](Impl::Connection& c, std::function<void()> done) mutable {
        c.Write(std::move(frame), false, std::move(done));
    });
}

void FakeLiveServer::SendText(std::string text) {
    impl_->OnLatest([text = std::move(text)](Impl::Connection& c, std::function<void()> done) {
        c.Write({text.begin(), text.end()}, true, std::move(done));
    });
}

void FakeLiveServer::SendNotice(const std::string& json) {
    Send(Build(ProtocolVersion::UnCompressed, Operation::ServerNotify, {json.begin(), json.end()}));
}

void FakeLiveServer::Close(std::uint16_t code) {
    impl_->OnLatest([code](Impl::Connection& c, std::function<void()> done) {
        auto self = c.shared_from_this();
        c.ws.async_close(websocket::close_reason(code), [self, done](beast::error_code) { done(); });
    });
}

void FakeLiveServer::Drop() {
    impl_->OnLatest([](Impl::Connection& c, std::function<void()> done) {
        c.Ended();
        done();
    });
}

void FakeLiveServer::SendRaw(const std::string& bytes) {
    impl_->OnLatest([bytes](Impl::Connection& c, std::function<void()> done) {
        beast::error_code ignored;
        net::write(beast::get_lowest_layer(c.ws).socket(), net::buffer(bytes), ignored);
        done();
    });
}

std::size_t FakeLiveServer::StopReading() {
    auto received = std::make_shared<std::size_t>(0);
    auto impl = impl_;
    impl_->OnLatest([received, impl](Impl::Connection& c, std::function<void()> done) {
        c.reading = false;
        {
            std::lock_guard lock(impl->mutex);
            *received = impl->frames.size();
        }
        done();
    });
    return *received;
}

void FakeLiveServer::Stop() {
    auto finished = std::make_shared<std::promise<void>>();
    auto future = finished->get_future();
    auto impl = impl_;
    net::post(impl->ioc, [impl, finished] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        for (auto& c : impl->connections) c->Ended();
        finished->set_value();
    });
    future.wait_for(std::chrono::seconds(5));
}

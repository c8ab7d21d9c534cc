/*
 * Runs WebSocketLiveClient against a local server through connecting, heartbeats, closing, bad
 * input and failed connects. The client's events arrive only while its message queue is
 * dispatched, so tests wait for them with Pump, and use FakeLiveServer::WaitFor for what can be
 * seen without dispatching. Thread counts taken before a session and after it show whether the
 * client's threads have ended. The captured log is shared within a test and is cleared where a
 * later step counts lines again.
 */
#include <gtest/gtest.h>

#include "FakeLiveServer.h"
#include "LiveTestSupport.h"
#include "engine/Debug.h"
#include "live/WebSocketLiveClient.h"

using namespace Cantrel::Runtime;
using Cantrel::Runtime::Data::Operation;
using Cantrel::Runtime::Data::Packet;
using Cantrel::Runtime::Data::PacketHeader;
using Cantrel::Runtime::Data::ProtocolVersion;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

namespace {

class LiveClientLifecycle : public ::testing::Test {
protected:
    engine::Player player;
    engine::LogCapture log;

    bool Pump(WebSocketLiveClient& client, const std::function<bool()>& pred, double seconds = 5.0) {
        return PumpUntil(player, &client, pred, seconds);
    }

    // Connects, waits for the authentication reply, and counts notices and typed comments.
    struct Session {
        // The handlers added below capture `this`, so a Session has to stay where it was built and
        // must not be copied or moved.
        WebSocketLiveClient client;
        int opened = 0, notices = 0, comments = 0;
        explicit Session(const std::string& url) : client(std::vector<std::string>{url}, "auth") {
            // Short enough for a test to see several heartbeats within a fraction of a second.
            client.heartbeatPeriod = 50ms;
            client.Open.Add([this](LiveClient*) { ++opened; });
            // Counts each notice, while OnDanmaku counts only those read as a typed comment.
            client.ReceiveNotice.Add([this](const std::string&, const nlohmann::json&) { ++notices; });
            client.OnDanmaku.Add([this](const Dm&) { ++comments; });
        }
    };

    // Lets a server take a port and closes it again, which gives an address where nobody listens.
    // The retry test later starts a server on the same port.
    static int FreePort() {
        FakeLiveServer probe;
        return probe.Port();  // closed again when probe goes
    }
};

// The body of a notice that the client turns into one OnDanmaku event.
const char* kComment = R"({"cmd":"LIVE_OPEN_PLATFORM_DM","data":{"uname":"a","msg":"hi"}})";

}  // namespace

TEST_F(LiveClientLifecycle, DisconnectStopsTheSocketTheTimerAndEveryThread) {
    FakeLiveServer server;
    // Taken after the server has started, so that the server's own threads are part of the
    // baseline.
    const int baseline = ThreadCount();
    {
        Session s(server.Url());
        s.client.Connect();
        // Three heartbeats show that the timer repeats and did not just fire once.
        ASSERT_TRUE(Pump(s.client, [&] { return s.opened == 1 && server.Received(2).size() >= 3; }));
        // Proves that the client does add threads; otherwise the return to the baseline below
        // would say nothing.
        EXPECT_GT(ThreadCount(), baseline);

        s.client.Disconnect();
        EXPECT_EQ(s.client.ws, nullptr);
        EXPECT_TRUE(ThreadsBackTo(baseline)) << ThreadCount() << " threads, " << baseline << " before";
        EXPECT_TRUE(FakeLiveServer::WaitFor([&] { return server.OpenConnections() == 0; }));
        const std::size_t received = server.Received().size();
        server.SendNotice(kComment);  // nobody is listening any more
        // 0.3 s is six heartbeat periods, so a timer still running would show in the server's
        // count.
        PumpFor(player, &s.client, 0.3);
        EXPECT_EQ(server.Received().size(), received) << "nothing is sent after Disconnect";
        EXPECT_EQ(s.notices, 0);

        // Sends without a socket do nothing; Dispose after Disconnect and twice does nothing.
        s.client.Send(Packet::HeartBeat());
        // The returned future must become ready although no socket takes the packet, or this wait
        // would never end.
        s.client.SendAsync(Packet::HeartBeat()).wait();
        s.client.Dispose();
        s.client.Dispose();
        EXPECT_TRUE(ThreadsBackTo(baseline)) << ThreadCount() << " threads, " << baseline << " before";
    }
    // An ordinary disconnect, and the calls made after it, must not be logged as errors.
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST_F(LiveClientLifecycle, DisconnectFromAPeerThatNeverAnswersTheCloseIsBounded) {
    FakeLiveServer server;
    const int baseline = ThreadCount();
    Session s(server.Url());
    // Set before Connect, so that the socket is opened with the short timeout.
    s.client.socketOptions.closeTimeout = 200ms;
    s.client.Connect();
    ASSERT_TRUE(Pump(s.client, [&] { return s.opened == 1; }));
    const std::size_t seen = server.StopReading();
    // The server's current read still takes one more frame, which the next heartbeat supplies.
    // Waiting for it ensures that the close frame sent below is left unread.
    ASSERT_TRUE(FakeLiveServer::WaitFor([&] { return server.Received().size() > seen; }));  // the read ends
    const auto start = std::chrono::steady_clock::now();
    s.client.Disconnect();
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound sits a little under the 200 ms timeout to allow for timer slack. It shows
    // that the client waited for an answer; the upper bound shows that it then gave up.
    EXPECT_GE(took, 150ms) << "the close handshake was given its time";
    EXPECT_LT(took, 2s);
    EXPECT_TRUE(ThreadsBackTo(baseline)) << ThreadCount() << " threads, " << baseline << " before";
}

TEST_F(LiveClientLifecycle, SecondConnectClosesTheFirstSocket) {
    FakeLiveServer server;
    Session s(server.Url());
    s.client.Connect();
    ASSERT_TRUE(Pump(s.client, [&] { return s.opened == 1; }));
    s.client.Connect();
    ASSERT_TRUE(Pump(s.client, [&] { return s.opened == 2; }));
    EXPECT_EQ(server.Connections(), 2);
    // The client holds one socket at a time: connecting again has to close the old one, or two
    // would stay open here.
    EXPECT_TRUE(FakeLiveServer::WaitFor([&] { return server.OpenConnections() == 1; }));
    // The new connection authenticated and heartbeats on its own.
    ASSERT_TRUE(FakeLiveServer::WaitFor([&] {
        // Frames carry the number of the connection they came on, so heartbeats from the first
        // socket are not counted for the second.
        int second = 0;
        for (auto& f : server.Received(2)) second += f.connection == 2 ? 1 : 0;
        return second >= 2;
    }));
    bool authOnSecond = false;
    for (auto& f : server.Received(7)) authOnSecond |= f.connection == 2;
    EXPECT_TRUE(authOnSecond);
}

TEST_F(LiveClientLifecycle, ServerCloseDropAndGarbageEndTheStreamCleanly) {
    struct Case {
        const char* what;
        std::function<void(FakeLiveServer&)> act;
        std::string closeLine;
        bool error;
    };
    // A close frame ends the stream without an error line: 1000 is logged as Normal and 1001 as
    // Away. A connection lost without one is Abnormal and does log an error. For bytes that are no
    // frame only the start of the line is checked, so the reason given is left open.
    const Case cases[] = {
        {"close frame", [](FakeLiveServer& s) { s.Close(1000); }, "WebSocket Close: Normal", false},
        {"going away", [](FakeLiveServer& s) { s.Close(1001); }, "WebSocket Close: Away", false},
        {"dropped connection", [](FakeLiveServer& s) { s.Drop(); }, "WebSocket Close: Abnormal", true},
        {"bytes outside framing", [](FakeLiveServer& s) { s.SendRaw(std::string("\xFF\xFE garbage", 10)); },
         "WebSocket Close: ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture serves all cases, and the wait below expects exactly one close line, so
        // lines of the previous case have to go.
        log.Clear();
        FakeLiveServer server;
        const int baseline = ThreadCount();
        Session s(server.Url());
        s.client.socketOptions.maxMessageSize = 1024;
        s.client.Connect();
        ASSERT_TRUE(Pump(s.client, [&] { return s.opened == 1; }));
        c.act(server);
        ASSERT_TRUE(Pump(s.client, [&] { return log.CountContaining("WebSocket Close: ") == 1; }));
        EXPECT_TRUE(log.Contains(c.closeLine));
        EXPECT_EQ(log.CountContaining("WebSocket Error Message: ") > 0, c.error);
        // After a close from the server's side the socket object stays and reports Closed, unlike
        // after Disconnect, which leaves `ws` null.
        EXPECT_EQ(s.client.ws->State(), engine::WebSocketState::Closed);
        // The heartbeat timer finds no open socket and sends nothing; nothing reopens the stream.
        const std::size_t received = server.Received().size();
        // Four heartbeat periods, enough for a wrongly sent heartbeat or a reconnect to show.
        PumpFor(player, &s.client, 0.2);
        EXPECT_EQ(server.Received().size(), received);
        EXPECT_EQ(server.Connections(), 1);
        s.client.Dispose();
        EXPECT_TRUE(ThreadsBackTo(baseline)) << ThreadCount() << " threads, " << baseline << " before";
    }
}

// A message over the size limit costs that message only: it is read past and logged, and the
// next notice arrives on the same connection.
TEST_F(LiveClientLifecycle, AnOversizedMessageIsDroppedAndTheSessionGoesOn) {
    FakeLiveServer::Options quiet;
    // Without heartbeat answers, only the messages sent below arrive once the session is open.
    quiet.answerHeartBeat = false;
    FakeLiveServer server(quiet);
    Session s(server.Url());
    s.client.socketOptions.maxMessageSize = 1024;
    s.client.Connect();
    ASSERT_TRUE(Pump(s.client, [&] { return s.opened == 1; }));
    std::string atLimit = kComment;
    // The padding is spaces, which JSON allows after the value, so the longer body still reads as
    // the same comment.
    atLimit.resize(1024 - 16, ' ');      // a 16-byte header and this body: exactly the limit, kept
    server.SendNotice(atLimit);
    server.Send(Bytes(200000, 'y'));    // over it
    server.SendNotice(kComment);
    // Two comments mean that the message at the limit and the one behind the oversized message
    // both came through.
    ASSERT_TRUE(Pump(s.client, [&] { return s.comments == 2; }));
    EXPECT_EQ(log.CountContaining("over the limit of 1024"), 1);
    EXPECT_EQ(log.CountContaining("WebSocket Close: "), 0);
    EXPECT_EQ(s.client.ws->State(), engine::WebSocketState::Open);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(server.OpenConnections(), 1);

    // The default limit is 1 MiB.
    EXPECT_EQ(engine::WebSocket::Options{}.maxMessageSize, std::size_t(1) << 20);
}

TEST_F(LiveClientLifecycle, BadFramesFailTheDispatchAndTheStreamGoesOn) {
    FakeLiveServer::Options quiet;
    quiet.answerHeartBeat = false;  // only the frames below reach the queue
    FakeLiveServer server(quiet);
    Session s(server.Url());
    s.client.Connect();
    ASSERT_TRUE(Pump(s.client, [&] { return s.opened == 1; }));

    // Builds the bytes of a notice, with the given version. A `length` of 0 or more overwrites one
    // byte of the length field, and -1 leaves the true value. The real frame has 16 + 63 = 79
    // bytes, so a claimed 200 reaches past its end.
    auto notice = [](std::int16_t version, std::int32_t length) {
        const std::string body = kComment;
        Packet p(PacketHeader(0, 16, ProtocolVersion(version), Operation::ServerNotify, 1), Bytes(body.begin(), body.end()));
        Bytes bytes = p.ToBytes();
        if (length >= 0) bytes[3] = std::uint8_t(length);
        return bytes;
    };
    server.Send(Bytes{1, 2, 3});            // shorter than a header
    server.Send(notice(0, 200));            // length beyond the frame
    server.Send(notice(5, -1));             // unknown version
    server.Send(notice(0, -1));             // a good one behind them
    // All four must be queued before the first dispatch, so this waits on the server's helper:
    // Pump would dispatch them and run into the exceptions itself.
    ASSERT_TRUE(FakeLiveServer::WaitFor([&] { return s.client.ws->QueuedMessageCount() == 4; }));

    std::vector<std::string> errors;
    // A bad frame makes the dispatch throw, but it is used up and those behind it stay queued, so
    // the next call goes on from there. Three calls throw and the fourth delivers the comment; the
    // bound of 4 stops the loop if it never comes.
    for (int i = 0; i < 4 && s.comments == 0; ++i) {
        try {
            s.client.ws->DispatchMessageQueue();
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        }
    }
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[2], "Unsupported live protocol version.");
    EXPECT_EQ(s.comments, 1);
    EXPECT_EQ(s.client.ws->State(), engine::WebSocketState::Open);
}

TEST_F(LiveClientLifecycle, ConnectFailuresAreLoggedAndRetriedAsAsked) {
    const int port = FreePort();
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/sub";
    // No server runs yet, so this baseline holds no server threads.
    const int baseline = ThreadCount();

    {  // One attempt.
        Session s(url);
        s.client.Connect();
        ASSERT_TRUE(Pump(s.client, [&] { return log.Contains("WebSocket Close: Abnormal"); }));
        EXPECT_TRUE(log.Contains("WebSocket Error Message: "));
        // Without arguments Connect tries once and does not retry.
        EXPECT_EQ(s.client.ws->RetryCount(), 0);
    }
    log.Clear();
    {  // Two retries at least 500 ms apart, then the failure.
        Session s(url);
        // The arguments are the wait between tries and the most retries. The 10 ms asked for is
        // raised to the minimum, so two retries take about a second, well within Pump's 5.
        s.client.Connect(10ms, 2);
        ASSERT_TRUE(Pump(s.client, [&] { return log.Contains("WebSocket Close: Abnormal"); }));
        EXPECT_EQ(log.Count("尝试重连   最大次数:2，当前次数:1"), 1);
        EXPECT_EQ(log.Count("尝试重连   最大次数:2，当前次数:2"), 1);
        // Each retry logs a warning with its number, and the error line comes only once, after the
        // last try has failed.
        EXPECT_EQ(log.Count(engine::LogType::Warning), 2);
        EXPECT_EQ(log.CountContaining("WebSocket Error Message: "), 1);
        EXPECT_EQ(s.client.ws->RetryCount(), 2);
    }
    log.Clear();
    {  // A retrying connect that never succeeds stops at Disconnect, threads and all.
        Session s(url);
        // A million retries would outlast the test, so only Disconnect can end this one. It must
        // return in less than the 1 s between tries, which means it cannot sit that wait out.
        s.client.Connect(1s, 1000000);
        PumpFor(player, &s.client, 0.1);
        const auto start = std::chrono::steady_clock::now();
        s.client.Disconnect();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
        EXPECT_TRUE(ThreadsBackTo(baseline)) << ThreadCount() << " threads, " << baseline << " before";
    }
    {  // A server that comes up while retrying is reached.
        Session s(url);
        s.client.Connect(10ms, 100);
        PumpFor(player, &s.client, 0.1);
        FakeLiveServer::Options options;
        // The server takes the port that has refused the client so far, so the same url starts to
        // work.
        options.port = port;
        FakeLiveServer late(options);
        ASSERT_TRUE(Pump(s.client, [&] { return s.opened == 1; }));
        // At least one retry proves that the first try failed and that the connection came from
        // trying again.
        EXPECT_GE(s.client.ws->RetryCount(), 1);
    }
    log.Clear();
    {  // A secure address whose server speaks no TLS fails the handshake cleanly.
        FakeLiveServer plain;
        Session s("wss://127.0.0.1:" + std::to_string(plain.Port()) + "/sub");
        s.client.Connect();
        ASSERT_TRUE(Pump(s.client, [&] { return log.Contains("WebSocket Close: Abnormal"); }));
        // The failed handshake is reported once, and `opened` stays 0 because the client never got
        // as far as authenticating.
        EXPECT_EQ(log.CountContaining("WebSocket Error Message: "), 1);
        EXPECT_EQ(s.opened, 0);
    }
    log.Clear();
    {  // No address at all.
        WebSocketLiveClient none(std::vector<std::string>{}, "auth");
        none.Connect();
        WebSocketLiveClient empty(std::vector<std::string>{""}, "auth");
        // Retries were asked for, but without a usable address there is nothing to try: no socket
        // is made and the error is logged once for each client.
        empty.Connect(1s, 3);
        EXPECT_EQ(none.ws, nullptr);
        EXPECT_EQ(empty.ws, nullptr);
        EXPECT_EQ(log.Count("wsslink is invalid"), 2);
        EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    }
}

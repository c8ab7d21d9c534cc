/*
 * Runs a WebSocket client against a local server, the FakeOperatorTool, and checks messages,
 * closes and broken connections. Open connects a fresh socket whose handlers append to the
 * fixture's lists, and Pump advances the player and dispatches queued events until a condition
 * holds. What the client sends is checked on the tool's side with WaitFor. A test must pump before
 * it looks at the lists, since the handlers do not run by themselves.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeOperatorTool.h"
#include "engine/Player.h"
#include "engine/WebSocket.h"

using engine::WebSocket;
using engine::WebSocketClientState;

namespace {

// A socket to the tool with every event recorded, driven by a Player on the main thread.
class TextSocket : public ::testing::Test {
protected:
    engine::Player player;
    FakeOperatorTool tool;
    std::unique_ptr<WebSocket> ws;
    std::vector<std::string> texts;
    std::vector<std::vector<std::uint8_t>> binaries;
    std::vector<std::string> errors;
    std::vector<std::uint16_t> closes;
    int opened = 0;

    // The old socket goes first, so its handlers cannot add to the lists once they are cleared; a
    // second Open in one test therefore counts from zero. Handlers are set before Connect so that
    // no early event is missed.
    void Open(const std::string& url) {
        ws.reset();
        opened = 0;
        texts.clear();
        binaries.clear();
        errors.clear();
        closes.clear();
        ws = std::make_unique<WebSocket>(url);
        ws->OnOpen = [this] { ++opened; };
        ws->OnTextMessage = [this](const std::string& t) { texts.push_back(t); };
        ws->OnMessage = [this](const std::vector<std::uint8_t>& b) { binaries.push_back(b); };
        ws->OnError = [this](const std::string& e) { errors.push_back(e); };
        ws->OnClose = [this](std::uint16_t code) { closes.push_back(code); };
        EXPECT_EQ(ws->ClientState(), WebSocketClientState::None);
        ws->Connect();
    }

    // The deadline is in real time because the other end is a real connection, while each round
    // moves the player by 1/60 second. The condition is tested before the deadline, so it gets at
    // least one chance. Returns false on running out of time.
    bool Pump(const std::function<bool()>& pred, double seconds = 5.0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            player.Step(1.0 / 60.0);
            if (ws) ws->DispatchMessageQueue();
            if (pred()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

}  // namespace

TEST_F(TextSocket, TextAndBinaryMessagesTravelWholeBothWays) {
    Open(tool.Url());
    ASSERT_TRUE(Pump([&] { return opened == 1; }));
    EXPECT_EQ(ws->ClientState(), WebSocketClientState::Open);

    const std::string big(3000, 'x');
    tool.SendText("你好");
    // 3000 bytes in pieces of 700 make four full frames and one of 200.
    tool.SendFragmented(big, 700);  // five frames, one message
    tool.SendBinary({0x01, 0xAB});
    ASSERT_TRUE(Pump([&] { return texts.size() == 2 && binaries.size() == 1; }));
    EXPECT_EQ(texts[0], "你好");
    EXPECT_EQ(texts[1], big);
    EXPECT_EQ(binaries[0], (std::vector<std::uint8_t>{0x01, 0xAB}));

    // Waiting for the first send before starting the second fixes the order in which the tool
    // receives them.
    ws->SendText("Hello, server!").wait();
    ws->Send({0x02}).wait();
    ASSERT_TRUE(FakeOperatorTool::WaitFor([&] { return tool.Received().size() == 2; }));
    EXPECT_TRUE(tool.Received()[0].text);
    EXPECT_EQ(tool.Received()[0].data, "Hello, server!");
    EXPECT_FALSE(tool.Received()[1].text);

    // Without a text handler a text message reaches OnMessage as its bytes.
    ws->OnTextMessage = nullptr;
    tool.SendText("ab");
    ASSERT_TRUE(Pump([&] { return binaries.size() == 2; }));
    EXPECT_EQ(binaries[1], (std::vector<std::uint8_t>{'a', 'b'}));
}

TEST_F(TextSocket, ClosesCarryTheirStatusAndReasonEachWay) {
    Open(tool.Url());
    ASSERT_TRUE(Pump([&] { return opened == 1; }));
    ws->Close(1000, "Bye").wait();
    ASSERT_TRUE(FakeOperatorTool::WaitFor([&] { return tool.Closes().size() == 1; }));
    EXPECT_EQ(tool.Closes()[0].code, 1000);
    EXPECT_EQ(tool.Closes()[0].reason, "Bye");
    // Reached without pumping: waiting on Close is enough for the state to change.
    EXPECT_EQ(ws->ClientState(), WebSocketClientState::Closed);

    Open(tool.Url());
    ASSERT_TRUE(Pump([&] { return opened == 1; }));
    // Codes from 4000 to 4999 are left to applications by the protocol, so this one must reach the
    // client unchanged.
    tool.Close(4001, "tool quits");
    ASSERT_TRUE(Pump([&] { return closes.size() == 1; }));
    EXPECT_EQ(closes.back(), 4001);
    EXPECT_EQ(ws->CloseStatus(), 4001);
    EXPECT_EQ(ws->CloseStatusDescription(), "tool quits");
    EXPECT_EQ(ws->ClientState(), WebSocketClientState::Closed);
    // A close with a status is not an error. The list covers the second connection only, as Open
    // emptied it.
    EXPECT_TRUE(errors.empty());
}

TEST_F(TextSocket, ALostConnectionOrAFailedConnectIsAborted) {
    Open(tool.Url());
    ASSERT_TRUE(Pump([&] { return opened == 1; }));
    tool.Drop();
    ASSERT_TRUE(Pump([&] { return closes.size() == 1; }));
    // 1006 is never sent over the wire; it stands for a connection that ended without a close
    // frame.
    EXPECT_EQ(closes[0], 1006);
    EXPECT_EQ(ws->ClientState(), WebSocketClientState::Aborted);

    EXPECT_EQ(errors.size(), 1u);  // the drop's read error
    RefusingPort absent;
    Open(absent.Url());
    // A connect that fails also ends in a close event, even though the socket was never open. The
    // error count below starts afresh because Open cleared the drop's error.
    ASSERT_TRUE(Pump([&] { return closes.size() == 1; }));
    EXPECT_EQ(ws->ClientState(), WebSocketClientState::Aborted);
    EXPECT_EQ(errors.size(), 1u);  // the refused connect

    EXPECT_STREQ(engine::ToString(WebSocketClientState::CloseReceived), "CloseReceived");
    EXPECT_STREQ(engine::ToString(WebSocketClientState::None), "None");
}

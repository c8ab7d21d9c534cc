/*
 * Runs the operator link next to the chat hub and checks which commands act, when pings go out and
 * how a lost connection is taken up again. Each test starts a fake tool or a refusing port, calls
 * Build with its address and then pumps frames until an effect shows in the log, at the tool or at
 * the HTTP backend. Time passes on two clocks: the player's clock moves by a fixed frame time per
 * step, while sockets need real time. Larger frame times therefore let minutes of waiting pass in
 * seconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AudioWriter.h"
#include "FakeBackend.h"
#include "FakeOperatorTool.h"
#include "TestApp.h"
#include "chat/ChatPanelScipt.h"
#include "chat/KivoLLM.h"
#include "chat/KivoTTS.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "live/LiveRoom.h"
#include "live/ManualLive.h"
#include "shell/GlobalConstants.h"

using namespace Cantrel::Runtime;
using engine::GameObject;

namespace {

const char* kText = "/api/front/ai/chat/text";
const char* kTts = "/api/front/ai/chat/tts";

std::string Command(int type, const std::string& data) {
    return engine::json::Dump(engine::json::Value{{"type", type}, {"data", data}});
}

std::string AsString(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The message field holds a JSON document that was itself dumped to a string, so a reader has to
// parse twice to reach the answer.
std::string LlmReply(const std::string& answer) {
    engine::json::Value doc = {{"answer", answer}, {"emo", 0}, {"mode", 0}, {"isGroup", 0}};
    return engine::json::Dump(engine::json::Value{{"code", 200}, {"message", engine::json::Dump(doc)}, {"data", ""}});
}

// The operator link beside the chat hub, against a fake operator tool.
class OperatorLink : public ::testing::Test {
protected:
    // Declared before the app and so destroyed after it: the backend is still there while the app
    // shuts down.
    FakeBackend server;
    // Kept as a member because Pump steps by the same frame time that Build gave to the app.
    engine::PlayerOptions options;
    std::unique_ptr<TestApp> app;
    engine::LogCapture log;
    ChatSample* hub = nullptr;
    BuiltInPerformer* performer = nullptr;
    ManualLiveEx* link = nullptr;

    void SetUp() override {
        LiveRoomSetting::isManualLiveMode = false;
        ChatPanelScipt::isChatVoiceEnable = true;
        server.On("POST", kText, Reply::Json(LlmReply("好的")));
        server.On("POST", kTts, Reply::Bytes(AsString(EncodeToneMp3(0.3, 440.0)), "audio/mpeg"));
    }
    // The mode is static, so a test that ends in manual mode must not hand it to the next one.
    void TearDown() override { LiveRoomSetting::isManualLiveMode = false; }

    // Called by each test rather than by SetUp, since address and frame time differ. Hub and link
    // share one performer, so danceRequests records what either of them asks for.
    void Build(const std::string& url, double frameTime = 1.0 / 60.0) {
        options.frameTime = frameTime;
        app = std::make_unique<TestApp>(server.BaseUrl(), options);
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "token-1");
        engine::BuildScope scope;
        auto* agent = GameObject::Create("ChatAgent");
        hub = agent->AddComponent<ChatSample>();
        hub->m_ChatSettings.m_ChatModel = agent->AddComponent<KivoLLM>();
        hub->m_ChatSettings.m_TextToSpeech = agent->AddComponent<KivoTTS>();
        performer = GameObject::Create("NPCDance")->AddComponent<BuiltInPerformer>();
        hub->npcDance = performer;
        link = GameObject::Create("ManualLive")->AddComponent<ManualLiveEx>();
        link->serverUri = url;
        link->npcDance = performer;
    }

    // Frames of the app's frame time, with real time for the sockets, until pred holds.
    bool Pump(const std::function<bool()>& pred, double seconds = 5.0) {
        // The limit is in real seconds, not player time. At least one frame runs, even if pred
        // holds already. With a frame time of 0.1, a minute of player time is 600 steps.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            app->Step(options.frameTime);
            if (pred()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int Count(const std::vector<std::string>& texts, const std::string& t) {
        return static_cast<int>(std::count(texts.begin(), texts.end(), t));
    }
};

}  // namespace

TEST_F(OperatorLink, CommandsAndTheManualModeRules) {
    FakeOperatorTool tool;
    Build(tool.Url());
    ASSERT_TRUE(Pump([&] { return Count(tool.Texts(), "Hello, server!") == 1; }));
    EXPECT_TRUE(log.Contains("Connected " + tool.Url()));
    EXPECT_EQ(log.Count("Connection state: Open"), 1);

    // Outside the manual mode only Setting acts, silently for the rest.
    tool.SendText(Command(3, "不该说"));
    // A well-formed test item that would be queued in manual mode, so the empty queue below shows
    // that the mode held it back.
    tool.SendText(Command(99, "a-b-2"));
    // Sent last as a marker: once the mode flips, the two commands before it have been handled,
    // and the checks for their absence mean something.
    tool.SendText(Command(0, "1"));
    ASSERT_TRUE(Pump([&] { return LiveRoomSetting::isManualLiveMode; }));
    EXPECT_FALSE(log.Contains("Speak: "));
    EXPECT_FALSE(log.Contains("Test: "));
    EXPECT_TRUE(hub->queue.empty());
    EXPECT_EQ(log.Count("Setting: 1"), 1);

    tool.SendText(Command(2, "3"));
    // Dance 9 is logged like 3 but doesn't reach the performer.
    tool.SendText(Command(2, "9"));
    tool.SendText(Command(7, "x"));
    // Again a marker after the other commands; binary data is only logged, as hex bytes joined by
    // dashes.
    tool.SendBinary({0x01, 0xAB, 0x00});
    ASSERT_TRUE(Pump([&] { return log.Contains("Received data: 01-AB-00"); }));
    EXPECT_EQ(performer->danceRequests, (std::vector<int>{3}));
    EXPECT_EQ(log.Count("Dance: 3"), 1);
    EXPECT_EQ(log.Count("Dance: 9"), 1);
    EXPECT_EQ(log.Count("Unknown message type: 7"), 1);

    // A 3 KB line in several frames is spoken whole.
    std::string line;
    while (line.size() < 3000) line += "今天天气真好。";
    // The sentence has 21 bytes, so the line stops at 143 copies, or 3003 bytes. Its characters
    // take three bytes each and a cut at 1000 can fall inside one, so the text can be read only
    // once the pieces are joined.
    tool.SendFragmented(Command(3, line), 1000);
    ASSERT_TRUE(Pump([&] { return server.Count(kTts) == 1; }));
    EXPECT_EQ((*server.Last(kTts).Json())["text"], line);
    EXPECT_EQ(log.Count("Speak: " + line), 1);

    // Test items go to the queue only with exactly three parts.
    tool.SendText(Command(99, "a-b"));
    tool.SendText(Command(99, "a-b-c-d"));
    tool.SendText(Command(99, "1"));
    tool.SendText(Command(99, "谢谢-测试提示-2"));
    // Of the four items only the last has three parts, so a single request goes out, and its query
    // is the middle part.
    ASSERT_TRUE(Pump([&] { return server.Count(kText) == 1; }));
    EXPECT_EQ((*server.Last(kText).Json())["query"], "测试提示");
    EXPECT_TRUE(hub->isExecuting);

    tool.SendText(Command(1, "讲个笑话"));
    ASSERT_TRUE(Pump([&] { return server.Count(kText) == 2; }));
    EXPECT_EQ((*server.Last(kText).Json())["query"], "讲个笑话");
    EXPECT_EQ(log.Count("Dialogue: 讲个笑话"), 1);

    // A Setting without data counts as empty and turns the mode off. Count matches whole log
    // entries, so the earlier "Setting: 1" isn't included.
    tool.SendText(R"({"type":0})");
    ASSERT_TRUE(Pump([&] { return !LiveRoomSetting::isManualLiveMode; }));
    EXPECT_EQ(log.Count("Setting: "), 1);

    // At the program's end the link says goodbye.
    link->OnApplicationQuit();
    ASSERT_TRUE(FakeOperatorTool::WaitFor([&] { return tool.Closes().size() == 1; }));
    EXPECT_EQ(tool.Closes()[0].code, 1000);
    EXPECT_EQ(tool.Closes()[0].reason, "Bye");
}

TEST_F(OperatorLink, TheFirstPingGoesOutAMinuteAfterTheConnectionOpened) {
    FakeOperatorTool tool;
    Build(tool.Url(), 0.1);
    ASSERT_TRUE(Pump([&] { return tool.Texts().size() == 1; }));
    // Taken when the greeting has arrived, slightly after the opening itself; the tolerance of 0.5
    // s covers this and the 0.1 s frames.
    const float opened = engine::Time::realtimeSinceStartup();
    ASSERT_TRUE(Pump([&] { return Count(tool.Texts(), "ping") == 1; }, 10.0));
    EXPECT_NEAR(engine::Time::realtimeSinceStartup() - opened, 60.0f, 0.5f);
    ASSERT_TRUE(Pump([&] { return Count(tool.Texts(), "ping") == 2; }, 10.0));
    EXPECT_NEAR(engine::Time::realtimeSinceStartup() - opened, 120.0f, 0.5f);
}

TEST_F(OperatorLink, ALostToolIsReconnectedOnceAndGreetedAgain) {
    FakeOperatorTool tool;
    Build(tool.Url(), 0.05);
    ASSERT_TRUE(Pump([&] { return tool.Texts().size() == 1; }));
    tool.Drop();
    ASSERT_TRUE(Pump([&] { return Count(tool.Texts(), "Hello, server!") == 2; }, 10.0));
    EXPECT_EQ(tool.Received().back().connection, 2);
    EXPECT_EQ(log.Count("Reconnecting... Attempt 1"), 1);  // the watch and the error start one
    EXPECT_EQ(log.Count("Reconnecting... Attempt 2"), 0);
    // A successful reconnect sets the count back to 0, which is why the next loss logs "Attempt 1"
    // again instead of "Attempt 2".
    EXPECT_EQ(link->reconnectCount, 0);
    EXPECT_TRUE(FakeOperatorTool::WaitFor([&] { return tool.OpenConnections() == 1; }));

    // A clean close by the tool reconnects too.
    tool.Close(1000, "restart");
    ASSERT_TRUE(Pump([&] { return Count(tool.Texts(), "Hello, server!") == 3; }, 10.0));
    // Two places report the one close, yet only one reconnect may follow, as the next check shows.
    EXPECT_EQ(log.Count("Connection closed."), 2);  // its close and the state watch
    EXPECT_EQ(log.Count("Reconnecting... Attempt 1"), 2);
}

TEST_F(OperatorLink, WithTheToolAbsentAttemptsBackOffFromTwoTo1024SecondsThenStop) {
    RefusingPort absent;
    Build(absent.Url(), 0.5);
    ASSERT_TRUE(Pump([&] { return log.Contains("Connect error: "); }));
    const float start = engine::Time::realtimeSinceStartup();
    ASSERT_TRUE(Pump([&] { return log.Count("Max reconnect count reached.") == 1; }, 60.0));
    const float waited = engine::Time::realtimeSinceStartup() - start;
    // 2 + 4 + ... + 1024 s of waits, plus the frames each refused connect takes to come back.
    EXPECT_GE(waited, 2046.0f);
    // Allows up to 6 s of player time for each of the ten refused connects, which is 12 frames of
    // 0.5 s.
    EXPECT_LE(waited, 2046.0f + 10 * 6.0f);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(log.Count("Reconnecting... Attempt " + std::to_string(i)), 1) << i;
    EXPECT_EQ(log.CountContaining("Reconnect error: "), 10);
    // The next doubled wait would be 2048 s, so 3000 s more would bring out an eleventh attempt if
    // one were still pending.
    app->RunFor(3000.0);
    EXPECT_EQ(log.Count("Max reconnect count reached."), 1);
    EXPECT_EQ(log.Count("Reconnecting... Attempt 11"), 0);
}

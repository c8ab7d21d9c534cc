/*
 * Drives the live-room helpers through their public calls and checks what they store, log, send
 * and return. The dialog test builds several dialogs in turn under one app, so what one leaves in
 * PlayerPrefs is what the next starts from. The converter and command-line tests are plain input
 * and output checks. The session test joins two fakes: an HTTP backend answers start and end, and
 * its start reply carries the address of the socket server the driver then connects to. Several
 * settings used here are static and shared by the whole process, so the tests that change them put
 * them back at the end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeBackend.h"
#include "FakeLiveServer.h"
#include "TestApp.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "live/LiveApi.h"
#include "live/LiveLoginManager.h"
#include "live/LiveUtilities.h"
#include "live/SignUtility.h"

using namespace Cantrel::Runtime;
using namespace Cantrel::Runtime::Utilities;
using engine::GameObject;

namespace {

// The dialog with its widgets, as a scene links them.
struct Dialog {
    LiveLoginManager* manager = nullptr;
    engine::Toggle* toggle = nullptr;
    engine::InputField* field = nullptr;
    engine::Button* start = nullptr;
    engine::Button* close = nullptr;
    engine::Text* link = nullptr;
    engine::Animator* animator = nullptr;
    int shows = 0, hides = 0, starts = 0, successes = 0, failures = 0;

    // Each listener adds to a counter of this very object through the captured this, so a Dialog
    // is used where it was built; the counters of a copy would not move.
    Dialog() {
        engine::BuildScope scope;
        auto* go = GameObject::Create("LiveLoginDialog");
        manager = go->AddComponent<LiveLoginManager>();
        // The chained assignment links the widget to the manager and keeps a typed pointer for the
        // test, so both act on the same component.
        manager->SaveIdCodeToggle = toggle = GameObject::Create("Toggle")->AddComponent<engine::Toggle>();
        manager->IdCodeInputField = field = GameObject::Create("Input")->AddComponent<engine::InputField>();
        manager->StartToPlayButton = start = GameObject::Create("Start")->AddComponent<engine::Button>();
        manager->CloseButton = close = GameObject::Create("Close")->AddComponent<engine::Button>();
        manager->HyperLinkText = link = GameObject::Create("Link")->AddComponent<engine::Text>();
        manager->AnimationController = animator = go->AddComponent<engine::Animator>();
        manager->HyperLinkUrl = "https://example.invalid/code";
        // Two different values, so that playedStates tells a show (11) from a hide (22).
        manager->showHash = 11;
        manager->hideHash = 22;
        manager->ShowEvent.AddListener([this] { ++shows; });
        manager->HideEvent.AddListener([this] { ++hides; });
        manager->StartToPlayEvent.AddListener([this] { ++starts; });
        manager->LinkSuccessEvent.AddListener([this] { ++successes; });
        manager->LinkFailedEvent.AddListener([this] { ++failures; });
    }
};

}  // namespace

// The app outlives all three dialogs, so only PlayerPrefs carries state from one to the next: the
// first stores switch and code, the second restores and then forgets them, the third starts blank.
TEST(LiveLoginDialog, CleansTheCodeRemembersItOnlyWhenAskedAndRestoresItsSwitchAndCode) {
    TestApp app;
    engine::LogCapture log;
    {
        Dialog d;
        app.Step(0.02);
        EXPECT_EQ(d.link->text, "<a href=https://example.invalid/code>去获取</a>");
        EXPECT_FALSE(d.toggle->isOn());

        // Whitespace goes from the middle as well as from the ends, and the cleaned text is
        // written back to the field, so what the user sees equals IdCode.
        d.field->Type(" AB 12\r\n\f");
        EXPECT_EQ(d.manager->IdCode, "AB12");
        EXPECT_EQ(d.field->text(), "AB12");

        // The click alone stores the switch. It comes before LinkSuccess because a code is kept
        // only while the switch is on.
        d.toggle->Click();  // remember
        EXPECT_EQ(engine::PlayerPrefs::GetInt("IsSaveIdCode"), 1);
        d.manager->LinkSuccess();
        EXPECT_EQ(engine::PlayerPrefs::GetString("IdCode"), "AB12");
        // A successful link closes the dialog by itself, which gives the first hide and the first
        // 22.
        EXPECT_EQ(d.hides, 1);
        EXPECT_EQ(d.successes, 1);
        EXPECT_EQ(d.animator->playedStates(), (std::vector<int>{22}));
        EXPECT_EQ(log.Count("连接成功"), 1);

        d.manager->Show();
        d.start->Click();
        d.close->Click();
        EXPECT_EQ(d.shows, 1);
        EXPECT_EQ(d.starts, 1);
        EXPECT_EQ(d.hides, 2);
        // The first 22 is from LinkSuccess, 11 from Show and the last 22 from the close button.
        // The start button raises its event but plays no state and hides nothing.
        EXPECT_EQ(d.animator->playedStates(), (std::vector<int>{22, 11, 22}));
        EXPECT_EQ(log.Count("开始直播"), 1);
        EXPECT_EQ(log.Count("显示身份码弹框"), 1);
        d.manager->LinkFailed();
        EXPECT_EQ(d.failures, 1);
        EXPECT_EQ(log.Count("连接失败"), 1);
    }
    {
        // A new dialog brings the switch and the code back.
        Dialog d;
        app.Step(0.02);
        EXPECT_TRUE(d.toggle->isOn());
        EXPECT_EQ(d.field->text(), "AB12");
        EXPECT_EQ(d.manager->IdCode, "AB12");

        d.toggle->Click();  // forget: the stored code goes at once, and stays gone
        // With "x" as the default, an empty result means that the key is still there and holds an
        // empty string; a missing key would give "x".
        EXPECT_EQ(engine::PlayerPrefs::GetString("IdCode", "x"), "");
        // A success with the switch off must not write the code back, although IdCode was restored
        // when this dialog started.
        d.manager->LinkSuccess();
        EXPECT_EQ(engine::PlayerPrefs::GetString("IdCode", "x"), "");
    }
    Dialog d;
    app.Step(0.02);
    EXPECT_FALSE(d.toggle->isOn());
    EXPECT_EQ(d.field->text(), "");
}

// No test line asks for a save, so the values read after Close and Open show that the LivePrefs
// setters save by themselves.
TEST(LivePrefs, WritesAreSavedAndBoolsReadAnyNonZeroAsTrue) {
    TestApp app;
    LivePrefs::SetInt("n", 5);
    LivePrefs::SetFloat("f", 0.5f);
    LivePrefs::SetString("s", "文");
    LivePrefs::SetBool("b", false);
    engine::PlayerPrefs::Close();  // only what was saved survives
    engine::PlayerPrefs::Open(app.dataPath());
    EXPECT_EQ(LivePrefs::GetInt("n", 0), 5);
    EXPECT_FLOAT_EQ(LivePrefs::GetFloat("f", 0), 0.5f);
    EXPECT_EQ(LivePrefs::GetString("s", ""), "文");
    // The default is the opposite of the stored value, so a lost key could not pass for a stored
    // false.
    EXPECT_FALSE(LivePrefs::GetBool("b", true));
    // Bools and ints share their storage: the 5 written by SetInt reads as true.
    EXPECT_TRUE(LivePrefs::GetBool("n", false));        // 5
    EXPECT_TRUE(LivePrefs::GetBool("missing", true));
    EXPECT_FALSE(LivePrefs::GetBool("missing", false));
}

// With "code=1" and "code=2" the later argument wins and gives "2". In "code=a=b" only the first
// "code=" is cut off, so "a=b" keeps its equals sign. The marker may stand inside an argument, as
// in "--code=X9", and no marker gives an empty code.
TEST(CommandLineTools, TheCodeIsWhatFollowsTheFirstCodeEqualsOfTheLastArgumentHoldingOne) {
    struct Case {
        std::vector<std::string> args;
        std::string code;
    };
    const std::vector<Case> cases = {
        {{"parlora", "code=1", "code=2"}, "2"},
        {{"parlora", "code=ABC", "--other=1"}, "ABC"},
        {{"parlora", "--code=X9"}, "X9"},
        {{"parlora", "code=a=b"}, "a=b"},
        {{"parlora", "code="}, ""},
        {{"parlora", "--data-dir", "x"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLineTools::GetCodeViaCmdLineArgs(c.args), c.code) << c.args.back();

    // The overload without arguments reads the application's own command line, which is emptied
    // again so that later tests don't find this code.
    engine::Application::SetCommandLineArgs({"parlora", "code=FROMARGS"});
    EXPECT_EQ(CommandLineTools::GetCodeViaCmdLineArgs(), "FROMARGS");
    engine::Application::SetCommandLineArgs({});
}

TEST(EndianBitConverter, BothByteOrdersAndTheirArgumentChecks) {
    const auto& big = EndianBitConverter::BigEndian();
    const auto& little = EndianBitConverter::LittleEndian();
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_FALSE(big.IsLittleEndian());
    EXPECT_TRUE(little.IsLittleEndian());
    EXPECT_EQ(big.GetBytes(std::int32_t(1)), (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(little.GetBytes(std::int32_t(1)), (Bytes{1, 0, 0, 0}));
    // In 16 bits -2 is 0xFFFE, so the high byte FF comes first here.
    EXPECT_EQ(big.GetBytes(std::int16_t(-2)), (Bytes{0xFF, 0xFE}));
    EXPECT_EQ(little.GetBytes(std::int64_t(0x0102030405060708)), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(big.GetBytes(true), (Bytes{1}));
    EXPECT_EQ(big.GetBytes(1.0f), (Bytes{0x3F, 0x80, 0, 0}));

    // One buffer serves several reads: offset 0 gives 0x000004D2 = 1234, offset 3 gives 0xD2FF,
    // which is 54015 unsigned and -11521 signed, and offset 4 gives FF, which is true because it
    // isn't zero.
    const Bytes data{0x00, 0x00, 0x04, 0xD2, 0xFF};
    EXPECT_EQ(big.ToInt32(data, 0), 1234);
    EXPECT_EQ(little.ToInt32(Bytes{0xD2, 0x04, 0, 0}, 0), 1234);
    EXPECT_EQ(big.ToInt16(data, 3), std::int16_t(0xD2FF));
    EXPECT_EQ(big.ToUInt16(data, 3), 0xD2FF);
    EXPECT_TRUE(big.ToBoolean(data, 4));
    EXPECT_FLOAT_EQ(big.ToSingle(big.GetBytes(2.5f), 0), 2.5f);
    EXPECT_DOUBLE_EQ(little.ToDouble(little.GetBytes(-0.125), 0), -0.125);
    EXPECT_EQ(little.ToUInt64(little.GetBytes(std::uint64_t(~0ull)), 0), ~0ull);

    EXPECT_THROW(big.ToInt32(data, 2), std::out_of_range);  // 3 bytes left
    EXPECT_THROW(big.ToInt32(data, -1), std::out_of_range);
    // Empty input is told apart from a bad offset: it throws invalid_argument even at offset 0.
    EXPECT_THROW(big.ToInt32(std::span<const std::uint8_t>(), 0), std::invalid_argument);

    // The bits are reinterpreted, not the value converted: 1.0f has the pattern 0x3F800000, and
    // 0x40200000 reads back as 2.5.
    EXPECT_EQ(SingleConverter(1.0f).GetIntValue(), 0x3F800000);
    EXPECT_FLOAT_EQ(SingleConverter(std::int32_t(0x40200000)).GetFloatValue(), 2.5f);
}

TEST(ConnectViaCodeDriver, RunsASessionOnTheOpenInterfaceAndRefusesRepliesWithoutOne) {
    FakeBackend server;
    FakeLiveServer stream;
    TestApp app(server.BaseUrl());
    engine::LogCapture log;
    // In the test environment requests go to s_TestDomain, which is pointed at the fake backend;
    // the old domain is kept for the end of the test.
    LiveApi::isTestEnv = true;
    const std::string oldDomain = LiveApi::s_TestDomain;
    LiveApi::s_TestDomain = server.BaseUrl();

    ConnectViaCode* driver = nullptr;
    {
        engine::BuildScope scope;
        driver = GameObject::Create("Driver")->AddComponent<ConnectViaCode>();
        driver->appId = "1001";
        driver->accessKeyId = "key-id";
        driver->accessKeySecret = "key-secret";
    }
    int successes = 0, failures = 0;
    driver->ConnectSuccess = [&] { ++successes; };
    driver->ConnectFailure = [&] { ++failures; };
    app.Step(0.02);
    EXPECT_EQ(ConnectViaCode::Instance(), driver);

    // Each turn runs a frame and sleeps a real millisecond, because the sockets need real time.
    // The condition is asked once more at the end, so one that came true in the last frame still
    // counts.
    auto pump = [&](const std::function<bool()>& pred) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pred() && std::chrono::steady_clock::now() < until) {
            app.Step(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    };

    // A reply that isn't JSON, one that reports success but has no data, and one with an error
    // code must each raise the failure callback and leave no socket client behind.
    const std::vector<std::string> bad = {"not json", R"({"code":0})", R"({"code":7,"message":"denied"})"};
    for (const auto& reply : bad) {
        server.On("POST", "/v2/app/start", Reply::Text(reply));
        const int before = failures;
        driver->LinkStart("CODE");
        ASSERT_TRUE(pump([&] { return failures == before + 1; })) << reply;
        EXPECT_EQ(driver->m_WebSocketLiveClient, nullptr) << reply;
    }
    EXPECT_TRUE(log.Contains("denied"));

    engine::json::Value ok = {{"code", 0},
                              {"data",
                               {{"game_info", {{"game_id", "game-7"}}},
                                {"websocket_info", {{"auth_body", "auth"}, {"wss_link", {stream.Url()}}}}}}};
    server.On("POST", "/v2/app/start", Reply::Json(engine::json::Dump(ok)));
    server.On("POST", "/v2/app/end", Reply::Json(R"({"code":0})"));
    driver->LinkStart("CODE");
    // Success alone isn't enough: the stream must also have received one entry for 7, the
    // operation number that Packet::Authority writes.
    ASSERT_TRUE(pump([&] { return successes == 1 && stream.Received(7).size() == 1; }));
    // Compared as text, so key order counts, and app_id must go out as a number although the
    // driver holds it as a string.
    EXPECT_EQ(server.Last("/v2/app/start").body, R"({"code":"CODE","app_id":1001})");
    EXPECT_EQ(server.Last("/v2/app/start").Header("x-bili-accesskeyid"), "key-id");
    EXPECT_EQ(driver->gameId, "game-7");
    stream.SendNotice(R"({"cmd":"LIVE_OPEN_PLATFORM_DM","data":{"uname":"小明","msg":"你好"}})");
    ASSERT_TRUE(pump([&] { return log.Contains("弹幕内容：你好"); }));

    // The end request has to name the game from the start reply, so it depends on gameId still
    // being held here.
    driver->LinkEnd();
    ASSERT_TRUE(pump([&] { return log.Count("游戏关闭") == 1; }));
    EXPECT_EQ(server.Last("/v2/app/end").body, R"({"app_id":1001,"game_id":"game-7"})");
    // The code typed by the user must not show up in the log at any point of the session.
    EXPECT_FALSE(log.Contains("CODE"));

    // Domain, environment flag and signing key are static, so they would otherwise reach the tests
    // that run after this one.
    LiveApi::s_TestDomain = oldDomain;
    LiveApi::isTestEnv = false;
    SignUtility::accessKeyId.clear();
    SignUtility::accessKeySecret.clear();
}

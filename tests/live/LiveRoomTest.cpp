/*
 * Runs the live room as a whole: login panel, LiveRoom, chat hub and performer form a small scene
 * between a fake back-end and a fake stream. A code typed into the panel makes the room fetch a
 * start reply, whose link and auth body open the stream. Notices from the stream become queue
 * items in the hub and points in the room, and leaving sends an end request with the game id. Game
 * time moves by stepping the app while requests and sockets need real time, so the tests wait in
 * Pump for whatever crosses the network.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeBackend.h"
#include "FakeLiveServer.h"
#include "FakeOperatorTool.h"
#include "TestApp.h"
#include "chat/ChatPanelScipt.h"
#include "chat/KivoLLM.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "live/LiveRoom.h"
#include "shell/GlobalConstants.h"

using namespace Cantrel::Runtime;
using engine::GameObject;

namespace {

const char* kStart = "/api/front/user/live/bili/start";
const char* kEnd = "/api/front/user/live/bili/end";
const char* kHeartBeat = "/api/front/user/live/bili/heartbeat";

// Builds the reply to a start request. The game id goes into both game_id and auth_body, so g-1
// gives auth-g-1, and a test can tell from either the stream or the end request which session it
// sees.
std::string StartReply(const std::string& link, const std::string& gameId = "g-1") {
    engine::json::Value doc = {
        {"code", 0},
        {"message", "0"},
        {"data",
         {{"game_info", {{"game_id", gameId}}},
          {"websocket_info", {{"auth_body", "auth-" + gameId}, {"wss_link", {link}}}},
          {"anchor_info", {{"room_id", 1}, {"uname", "主播"}}}}}};
    return engine::json::Dump(doc);
}

std::string Notice(const std::string& cmd, const engine::json::Value& data) {
    return engine::json::Dump(engine::json::Value{{"cmd", cmd}, {"data", data}});
}

// The live room, its panel and the chat hub as the main scene holds them, a back-end and the
// platform's stream.
class LiveRoomFeature : public ::testing::Test {
protected:
    // The back-end stands before app because app takes its address when constructed. Members are
    // destroyed in reverse, so the app is gone before the two servers it talks to.
    FakeBackend server;
    FakeLiveServer stream;
    TestApp app{server.BaseUrl()};
    engine::LogCapture log;
    LiveRoom* room = nullptr;
    LivePanelScript* panel = nullptr;
    GameObject* loginPanel = nullptr;
    engine::InputField* codeInput = nullptr;
    engine::Button* loginButton = nullptr;
    engine::Button* exitButton = nullptr;
    ChatSample* hub = nullptr;
    BuiltInPerformer* performer = nullptr;
    engine::Slider* slider = nullptr;
    engine::Text* pointText = nullptr;
    engine::Text* caption = nullptr;
    int successes = 0, failures = 0;

    void SetUp() override {
        // These two flags are static and outlive a test, so each test sets them back before it
        // builds the scene.
        LiveRoomSetting::isManualLiveMode = false;
        ChatPanelScipt::isChatVoiceEnable = false;
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "token-9");
        server.On("GET", kStart, Reply::Json(StartReply(stream.Url())));
        server.On("GET", kEnd, Reply::Json(R"({"code":0})"));
        server.On("GET", kHeartBeat, Reply::Json(R"({"code":0})"));
        server.On("POST", kHeartBeat, Reply::Json(R"({"code":0})"));
        {
            // The scene is wired inside this scope, which closes before the first Step, so no
            // frame runs on a half-connected room or panel.
            engine::BuildScope scope;
            auto* agent = GameObject::Create("ChatAgent");
            hub = agent->AddComponent<ChatSample>();
            hub->m_ChatSettings.m_ChatModel = agent->AddComponent<KivoLLM>();
            performer = GameObject::Create("NPCDance")->AddComponent<BuiltInPerformer>();
            hub->npcDance = performer;

            auto* roomObject = GameObject::Create("LiveRoom");
            room = roomObject->AddComponent<LiveRoom>();
            room->npcDance = performer;
            slider = GameObject::Create("PointSlider")->AddComponent<engine::Slider>();
            pointText = GameObject::Create("PointText")->AddComponent<engine::Text>();
            caption = GameObject::Create("VodMsg")->AddComponent<engine::Text>();
            caption->text = "欢迎来到直播间";
            room->pointSlider = slider;
            room->pointText = pointText;
            room->vodMsg = caption;
            room->ConnectSuccess = [this] { ++successes; };
            room->ConnectFailure = [this] { ++failures; };
            room->socketHeartbeatPeriod = std::chrono::milliseconds(60000);

            auto* panelObject = GameObject::Create("LivePanel");
            panel = panelObject->AddComponent<LivePanelScript>();
            // The panel is given only the room. The controls created below are not assigned to it,
            // so their names and parents are what tie them to the panel; renaming or moving one
            // can break the login.
            panel->liveRoom = room;
            auto* gui = GameObject::Create("SettingGUI", panelObject->transform());
            loginPanel = GameObject::Create("LiveLoginPanel", gui->transform());
            loginButton = GameObject::Create("LoginButton", loginPanel->transform())->AddComponent<engine::Button>();
            auto* codeRow = GameObject::Create("RoomCodeInput", loginPanel->transform());
            codeInput = GameObject::Create("InputField", codeRow->transform())->AddComponent<engine::InputField>();
            exitButton = GameObject::Create("ExitButton", gui->transform())->AddComponent<engine::Button>();
        }
        app.Step(0.02);
    }

    // Frames on the virtual clock with real time for the sockets, until pred holds.
    bool Pump(const std::function<bool()>& pred, double seconds = 5.0) {
        // The limit is real time, while each pass moves the game by 1/60 second. A pass sleeps at
        // least 1 ms, so five real seconds hold at most 5000 passes, or about 83 game seconds.
        // Timers in the game can therefore run far ahead of the wall clock while a test waits
        // here.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            app.Step(1.0 / 60.0);
            // Looked at after the step and before the limit, so at least one frame runs and a
            // condition met in the last pass still counts.
            if (pred()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void Login(const std::string& code) {
        codeInput->Type(code);
        loginButton->Click();
    }

    // Logs in and waits for the stream's authentication reply.
    void StartSession(const std::string& code = "CODE42") {
        // Counting from the present value lets a test start several sessions in a row. The ASSERT
        // ends only this helper, so a test that needs the session checks its state afterwards.
        const int before = successes;
        Login(code);
        ASSERT_TRUE(Pump([&] { return successes == before + 1; }));
    }

    void SendNotices(const std::vector<std::string>& notices) {
        for (auto& n : notices) stream.SendNotice(n);
    }
};

}  // namespace

TEST_F(LiveRoomFeature, ACodeStartsASessionWhoseNoticesBecomeRankedQueueItemsAndLeavingEndsItOnce) {
    // The space and the plus sign both need escaping in a query: a bare plus could be read back as
    // a space. The raw string is compared as well as the decoded value.
    StartSession("AB C+1");
    auto start = server.Last(kStart);
    EXPECT_EQ(start.Query("code"), "AB C+1");
    EXPECT_EQ(start.queryString, "code=AB%20C%2B1");
    EXPECT_EQ(start.Header("Authori-zation"), "token-9");
    EXPECT_FALSE(loginPanel->activeSelf());
    EXPECT_TRUE(room->isLiving);
    EXPECT_EQ(log.Count("直播间连接成功"), 1);
    auto auth = stream.Received(7);
    ASSERT_EQ(auth.size(), 1u);
    // The first 16 bytes are the frame's header; what follows must be the auth_body of the start
    // reply.
    EXPECT_EQ(std::string(auth[0].bytes.begin() + 16, auth[0].bytes.end()), "auth-g-1");
    EXPECT_EQ(LiveRoom::GetLiveLoginInfo()->roomCode, "AB C+1");

    // A song holds the queue, so every item waits in it.
    performer->isSinging = true;
    // Sent from lowest to highest rank, so the order expected below can only come from sorting.
    SendNotices({Notice("LIVE_OPEN_PLATFORM_DM", {{"uname", "小明"}, {"msg", "五个字的话"}}),
                 Notice("LIVE_OPEN_PLATFORM_DM", {{"uname", "小红"}, {"msg", "整整六个字啊"}}),
                 Notice("LIVE_OPEN_PLATFORM_SEND_GIFT",
                        {{"uname", "阿花"}, {"gift_name", "花"}, {"gift_num", 2}, {"price", 1000}}),
                 Notice("LIVE_OPEN_PLATFORM_SEND_GIFT", {{"uname", "阿草"}, {"gift_name", "草"}, {"price", 99}}),
                 Notice("LIVE_OPEN_PLATFORM_GUARD", {{"user_info", {{"uname", "舰长"}}}, {"guard_unit", "月"}}),
                 Notice("LIVE_OPEN_PLATFORM_SUPER_CHAT", {{"uname", "老板"}, {"message", "加油"}, {"rmb", 30}})});
    ASSERT_TRUE(Pump([&] { return hub->queue.size() == 6; }));
    struct Expected {
        std::string speak, chat;
        int level;
    };
    // Higher levels come first and equal levels keep their arrival order, as with the two gifts
    // and the two messages. A message of five characters is spoken with the sender's name in
    // front, one of six without it; the chat text names the sender in both cases. The gift's price
    // does not change its level.
    const std::vector<Expected> expected = {
        {"感谢老板送的钱钱，他说加油", "名叫老板的观众给你送了30元钱并对你说加油", 3},
        {"感谢舰长送的月", "名叫舰长的观众给你送了月", 2},
        {"感谢阿花送的花", "名叫阿花的观众给你送了花", 1},
        {"感谢阿草送的草", "名叫阿草的观众给你送了草", 1},
        {"小明说五个字的话", "名叫小明的观众对你说 五个字的话", 0},
        {"整整六个字啊", "名叫小红的观众对你说 整整六个字啊", 0},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(hub->queue[i].speaktext, expected[i].speak) << i;
        EXPECT_EQ(hub->queue[i].chattext, expected[i].chat) << i;
        EXPECT_EQ(hub->queue[i].level, expected[i].level) << i;
    }
    // 10 points for the gift of 1000, none for 99, 300 for the paid message: past 100, so 0.
    EXPECT_EQ(room->point, 0);
    EXPECT_TRUE(log.Contains("赠送了2个花价值1000"));
    EXPECT_TRUE(log.Contains("金额：30元"));

    exitButton->Click();
    // The room stops living at the click itself, before the back-end has answered the end request.
    EXPECT_FALSE(room->isLiving);
    EXPECT_TRUE(loginPanel->activeSelf());
    ASSERT_TRUE(Pump([&] { return log.Count("游戏关闭") == 1; }));
    EXPECT_EQ(server.Count(kEnd), 1);
    EXPECT_EQ(server.Last(kEnd).Query("gameId"), "g-1");
    EXPECT_EQ(server.Last(kEnd).Header("Authori-zation"), "token-9");
    exitButton->Click();  // nothing runs any more
    app.RunFor(1.0);
    EXPECT_EQ(server.Count(kEnd), 1);
    // Polls the stream server without stepping the app, so the socket must close with no further
    // frame.
    EXPECT_TRUE(FakeLiveServer::WaitFor([&] { return stream.OpenConnections() == 0; }));

    // The identity code is stored, never logged.
    EXPECT_FALSE(log.Contains("AB C+1"));
    EXPECT_TRUE(log.Contains("json="));
}

TEST_F(LiveRoomFeature, PointsGrowWithTimeExceptWhileDancingOrInManualMode) {
    StartSession();
    // Points come one for every two seconds. From 99 with a fresh timer, 2.02 seconds give 100,
    // the extra 0.02 covering the frame boundary, and the next point passes the limit and sets the
    // count to 0.
    room->point = 99;
    room->pointTimer = 0.0f;
    app.RunFor(2.02);
    EXPECT_EQ(pointText->text, "(100/100)");
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    app.RunFor(2.0);
    EXPECT_EQ(pointText->text, "(0/100)");

    // Dancing: no timed points and the caption is left alone until the dance ends.
    performer->isDancing = true;
    caption->text = "跳舞中";
    // 4.1 seconds would bring two points if the timer were not held.
    app.RunFor(4.1);
    EXPECT_EQ(room->point, 0);
    EXPECT_EQ(caption->text, "跳舞中");
    performer->isDancing = false;
    app.Step(0.02);
    EXPECT_EQ(caption->text, "欢迎来到直播间");

    // Manual mode: no timed points, gifts still count, nothing is queued.
    LiveRoomSetting::isManualLiveMode = true;
    room->point = 0;
    app.RunFor(4.1);
    EXPECT_EQ(room->point, 0);
    stream.SendNotice(Notice("LIVE_OPEN_PLATFORM_SEND_GIFT", {{"uname", "阿花"}, {"gift_name", "花"}, {"price", 500}}));
    // With timed points off, 5 can only come from the gift: 500 / 100.
    ASSERT_TRUE(Pump([&] { return room->point == 5; }));
    EXPECT_TRUE(hub->queue.empty());
    // An empty queue could also mean the item was already taken out, so the hub must not be
    // executing one either.
    EXPECT_FALSE(hub->isExecuting);
    LiveRoomSetting::isManualLiveMode = false;
}

TEST_F(LiveRoomFeature, TheBackEndHeartbeatEveryTwentySecondsStopsAloneAtItsFirstFailure) {
    StartSession();
    // Half a second short of the period, so a heartbeat sent at the start or too early would
    // already be counted.
    app.RunFor(19.5);
    EXPECT_EQ(server.Count(kHeartBeat), 0);
    ASSERT_TRUE(Pump([&] { return log.Count("心跳成功") == 1; }));
    EXPECT_EQ(server.Last(kHeartBeat).Json().value()["game_id"], "g-1");
    // Only the POST reply is replaced. The heartbeat that picks it up fails, and the log line must
    // carry the reply's text.
    server.On("POST", kHeartBeat, Reply::Json(R"({"code":5})"));
    app.RunFor(20.5);
    ASSERT_TRUE(Pump([&] { return log.Count(std::string("心跳失败") + R"({"code":5})") == 1; }));
    // 45 seconds would hold two more heartbeats, so a count that stays at 2 shows that the timer
    // has stopped.
    app.RunFor(45.0);
    EXPECT_EQ(server.Count(kHeartBeat), 2);
    EXPECT_TRUE(room->isLiving);  // the session goes on without it
    EXPECT_EQ(stream.OpenConnections(), 1);
}

TEST_F(LiveRoomFeature, AFailedStartSaysSoShowsTheLoginAgainAndTheNextStartWorks) {
    struct Case {
        const char* what;
        Reply reply;
        double wait;
    };
    // A reply with code 0 and a game id but no websocket_info still counts as a failed start.
    engine::json::Value noSocket = {{"code", 0}, {"data", {{"game_info", {{"game_id", "g"}}}}}};
    const std::vector<Case> cases = {
        {"server down", Reply::Drop(), 1.0},
        {"status 500", Reply::Status(500, "oops"), 1.0},
        {"time-out", Reply::NeverAnswer(), 16.0},
        {"broken JSON", Reply::Json("{not json"), 1.0},
        {"code not 0", Reply::Json(R"({"code":4001,"message":"bad code"})"), 1.0},
        {"no websocket_info", Reply::Json(engine::json::Dump(noSocket)), 1.0},
    };
    int expectedFailures = 0;
    // The cases share one room, so each also shows that the failure before it left the room able
    // to try again. The wait is game time: the request that is never answered gets 16 seconds, the
    // others 1.
    for (const auto& c : cases) {
        server.On("GET", kStart, c.reply);
        Login("CODE");
        // The login hides at the click, before any reply, and comes back only with the failure.
        EXPECT_FALSE(loginPanel->activeSelf()) << c.what;
        app.RunFor(c.wait);
        ASSERT_TRUE(Pump([&] { return failures == expectedFailures + 1; })) << c.what;
        ++expectedFailures;
        EXPECT_FALSE(room->isLiving) << c.what;
        EXPECT_TRUE(loginPanel->activeSelf()) << c.what;
        // The log is not cleared between cases, so the total must grow by exactly one each time.
        EXPECT_EQ(log.Count("直播间连接失败"), expectedFailures) << c.what;
    }
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(server.Count(kEnd), 0);  // no session was started
    EXPECT_TRUE(log.Contains("Error: 500"));
    EXPECT_TRUE(log.Contains("bad code"));

    server.On("GET", kStart, Reply::Json(StartReply(stream.Url())));
    StartSession();
    EXPECT_TRUE(room->isLiving);
}

TEST_F(LiveRoomFeature, AStreamThatNeverOpensOrDropsEndsTheSessionAndTheNextStartWorks) {
    RefusingPort dead;
    server.On("GET", kStart, Reply::Json(StartReply(dead.Url("ws", "/sub"), "g-dead")));
    Login("CODE");
    // The room is living as soon as the start reply is accepted, before the stream opens. Hence
    // the failure has to come from the open time-out and must clear the flag again.
    ASSERT_TRUE(Pump([&] { return room->isLiving; }));
    app.RunFor(room->streamOpenTimeout + 0.5);
    ASSERT_TRUE(Pump([&] { return failures == 1; }));
    EXPECT_FALSE(room->isLiving);
    EXPECT_TRUE(loginPanel->activeSelf());
    EXPECT_EQ(log.Count("直播间连接成功"), 0);
    // Unlike a failed start, the back-end has a session here although the stream never opened, so
    // it must be told to end g-dead.
    ASSERT_TRUE(Pump([&] { return server.Count(kEnd) == 1; }));
    EXPECT_EQ(server.Last(kEnd).Query("gameId"), "g-dead");

    server.On("GET", kStart, Reply::Json(StartReply(stream.Url(), "g-2")));
    StartSession();
    // The connection is cut from the server's side after a successful start. It must count as one
    // failure and end g-2 without anyone leaving by the button.
    stream.Drop();
    ASSERT_TRUE(Pump([&] { return failures == 2; }));
    EXPECT_FALSE(room->isLiving);
    EXPECT_TRUE(loginPanel->activeSelf());
    EXPECT_EQ(log.Count("直播间连接失败"), 2);
    ASSERT_TRUE(Pump([&] { return server.Count(kEnd) == 2; }));

    server.On("GET", kStart, Reply::Json(StartReply(stream.Url(), "g-3")));
    StartSession();
    EXPECT_TRUE(room->isLiving);
}

TEST_F(LiveRoomFeature, OneSessionAtATimeAndDestroyingTheRoomEndsItOnce) {
    StartSession();
    // The reply is changed before the second start, so the end requests can be told apart by game
    // id. StartLive is called directly because the login panel is hidden during a session.
    server.On("GET", kStart, Reply::Json(StartReply(stream.Url(), "g-2")));
    room->StartLive("CODE2");  // ends the first before the second starts
    ASSERT_TRUE(Pump([&] { return successes == 2; }));
    ASSERT_TRUE(Pump([&] { return server.Count(kEnd) == 1; }));
    EXPECT_EQ(server.Last(kEnd).Query("gameId"), "g-1");
    // Ending g-1 must not clear the state of g-2: the room stays living and one stream connection
    // remains.
    EXPECT_TRUE(room->isLiving);
    EXPECT_TRUE(FakeLiveServer::WaitFor([&] { return stream.OpenConnections() == 1; }));
    EXPECT_EQ(log.Count("心跳成功"), 0);
    ASSERT_EQ(engine::GameObject::Find("InteractivePlayHeartBeat") != nullptr, true);

    // Destroying the room must end the running session like leaving does. The extra second
    // afterwards gives a second end request time to show up.
    engine::Object::Destroy(room->gameObject());
    ASSERT_TRUE(Pump([&] { return server.Count(kEnd) == 2; }));
    EXPECT_EQ(server.Last(kEnd).Query("gameId"), "g-2");
    app.RunFor(1.0);
    EXPECT_EQ(server.Count(kEnd), 2);
    EXPECT_TRUE(FakeLiveServer::WaitFor([&] { return stream.OpenConnections() == 0; }));
}

// The live room as the main scene holds it, against the fake back-end and the platform's stream.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeBackend.h"
#include "FakeLiveServer.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "chat/ChatPanelScipt.h"
#include "chat/ChatSample.h"
#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/PlayerPrefs.h"
#include "live/LiveRoom.h"
#include "live/ManualLive.h"
#include "scenes/Scenes.h"
#include "shell/GlobalConstants.h"

using namespace Cantrel::Runtime;

// Takes one live session from login to exit in the main scene. The fake back-end answers the start
// call with the address of the fake stream server, the room connects there, and comments sent on
// that stream reach the chat hub, which posts them as chat text. A performer marked as singing
// holds back the next comment until its song ends. Leaving the room sends the session's game id
// back to the back-end and shows the login panel again.
TEST(LiveRoomScene, ACodeAndALoginClickStartASessionWhoseCommentsReachTheHubAndLeavingEndsIt) {
    FakeBackend server;
    FakeLiveServer stream;
    TestApp app(server.BaseUrl());
    GlobalNPCScript::ResetStatics();
    // Both switches are static and could keep a value from an earlier test, so they are set before
    // the scene loads.
    ChatPanelScipt::isChatVoiceEnable = false;
    LiveRoomSetting::isManualLiveMode = false;
    Scenes::RegisterScenes();
    engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "token-5");
    // game_id comes back in the end call at the bottom of the test, and wss_link sends the room to
    // the fake stream instead of the platform.
    engine::json::Value start = {{"code", 0},
                                 {"data",
                                  {{"game_info", {{"game_id", "g-9"}}},
                                   {"websocket_info", {{"auth_body", "a"}, {"wss_link", {stream.Url()}}}}}}};
    server.On("GET", "/api/front/user/live/bili/start", Reply::Json(engine::json::Dump(start)));
    server.On("GET", "/api/front/user/live/bili/end", Reply::Json(R"({"code":0})"));
    // The answer is JSON inside a string: message holds a whole document of its own, which is why
    // its quotes are escaped.
    server.On("POST", "/api/front/ai/chat/text", Reply::Json(R"({"code":200,"message":"{\"answer\":\"谢谢\"}","data":""})"));
    app.LoadScene(Scenes::kSampleScene);

    auto* room = app.Find<LiveRoom>("LiveRoom");
    ASSERT_NE(room, nullptr);
    ASSERT_NE(app.Find<ManualLiveEx>("ManualLive"), nullptr);
    auto* performer = app.Find<BuiltInPerformer>("NPCDance");
    ASSERT_NE(performer, nullptr);
    ASSERT_NE(performer->chatSample, nullptr);
    app.Find("Canvas/LivePanel")->SetActive(true);
    app.Step(0.02);
    const std::string login = "Canvas/LivePanel/SettingGUI/LiveLoginPanel";
    app.Find<engine::InputField>(login + "/RoomCodeInput/InputField")->Type("ROOM1");
    app.Find<engine::Button>(login + "/LoginButton")->Click();

    // Steps the scene until the condition holds or five seconds of real time pass. The limit uses
    // the steady clock because stream data arrives in real time, whatever the scene clock says;
    // the 1 ms sleep leaves the other side time to work.
    auto pump = [&](const std::function<bool()>& pred) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pred() && std::chrono::steady_clock::now() < until) {
            app.Step(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so a condition met by the very last step still counts.
        return pred();
    };
    ASSERT_TRUE(pump([&] { return room->streamOpened(); }));
    EXPECT_EQ(server.Last("/api/front/user/live/bili/start").Query("code"), "ROOM1");
    EXPECT_EQ(server.Last("/api/front/user/live/bili/start").Header("Authori-zation"), "token-5");
    EXPECT_FALSE(app.Find(login)->activeSelf());

    stream.SendNotice(R"({"cmd":"LIVE_OPEN_PLATFORM_DM","data":{"uname":"小明","msg":"主播好呀"}})");
    ASSERT_TRUE(pump([&] { return server.Count("/api/front/ai/chat/text") == 1; }));
    // The hub gets a sentence and not the bare comment: uname 小明 and msg 主播好呀 are joined into one
    // line that names the viewer.
    EXPECT_EQ((*server.Last("/api/front/ai/chat/text").Json())["query"], "名叫小明的观众对你说 主播好呀");

    // A song holds the next comment; the end of the song lets it go.
    ASSERT_TRUE(pump([&] { return !app.Find<ChatSample>("ChatAgent")->isExecuting; }));
    // Set only after the hub has finished the first comment; otherwise the second could be waiting
    // for that turn and not for the song.
    performer->isSinging = true;
    stream.SendNotice(R"({"cmd":"LIVE_OPEN_PLATFORM_DM","data":{"uname":"小红","msg":"唱得好"}})");
    // Proves that the comment has arrived and is queued. Without this, the unchanged request count
    // below could just mean it was still on its way.
    ASSERT_TRUE(pump([&] { return app.Find<ChatSample>("ChatAgent")->queue.size() == 1; }));
    app.RunFor(1.0);
    EXPECT_EQ(server.Count("/api/front/ai/chat/text"), 1);
    // Called by hand in place of a real song reaching its end; the held comment must then go out
    // as the second request.
    performer->AudioPlayFinished();
    ASSERT_TRUE(pump([&] { return server.Count("/api/front/ai/chat/text") == 2; }));

    app.Find<engine::Button>("Canvas/LivePanel/SettingGUI/ExitButton")->Click();
    ASSERT_TRUE(pump([&] { return server.Count("/api/front/user/live/bili/end") == 1; }));
    EXPECT_EQ(server.Last("/api/front/user/live/bili/end").Query("gameId"), "g-9");
    EXPECT_TRUE(app.Find(login)->activeSelf());
}

/*
 * Runs the live-session requests, the reading of their replies and the heartbeat loop against a
 * local fake backend. A test sets the server's reply for a path, makes the call, and then inspects
 * the request the server received. The calls are coroutine tasks that advance with the app's
 * frames, so RunCall or the app's run helpers must drive them. ExpectSigned works the signature
 * out again from the received headers and body.
 */
#include <gtest/gtest.h>

#include <regex>

#include "FakeBackend.h"
#include "TestApp.h"
#include "engine/Digest.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "live/AppStartInfo.h"
#include "live/InteractivePlayHeartBeat.h"
#include "live/LiveApi.h"
#include "live/SignUtility.h"
#include "live/WebSocketLiveClient.h"

using namespace Cantrel::Runtime;
using Cantrel::Runtime::Utilities::SignUtility;

namespace {

// Single and batch heartbeats share this path; the body tells them apart by `game_id` or
// `game_ids`.
const std::string kHeartBeatPath = "/api/front/user/live/bili/heartbeat";

// Has no behaviour of its own; it is there because a coroutine needs an owner to run on.
class Runner : public engine::MonoBehaviour {};

// `out` is written only once the task has ended, so it must outlive the routine. Until then it is
// empty, which is what RunCall waits on.
engine::Routine AwaitReply(engine::Task<std::string> task, std::optional<std::string>* out) {
    *out = co_await std::move(task);
}

// Runs one call to its end on the frame loop.
std::optional<std::string> RunCall(TestApp& app, engine::Task<std::string> task) {
    // Stays nullopt if no reply comes within 30 seconds, which callers can tell from a reply whose
    // text is empty.
    std::optional<std::string> reply;
    auto* runner = engine::GameObject::Create("Runner")->AddComponent<Runner>();
    runner->StartCoroutine(AwaitReply(std::move(task), &reply));
    app.RunUntil([&] { return reply.has_value(); }, 30.0);
    // The runner goes with the call, as its routine holds a pointer to the local `reply`.
    engine::Object::Destroy(runner->gameObject());
    return reply;
}

// The request is signed over its own body with the (empty) key, in the platform's scheme.
void ExpectSigned(const ReceivedRequest& r) {
    SignUtility::Headers lines;
    for (const char* name : {"x-bili-accesskeyid", "x-bili-content-md5", "x-bili-signature-method",
                             "x-bili-signature-nonce", "x-bili-signature-version", "x-bili-timestamp"}) {
        // A missing header still adds its line, as the name and a colon, because the signature
        // covers the full set of names.
        lines[name] = r.Header(name).value_or("");  // the test server drops empty headers
    }
    // The digest is taken over the body as received, which ties the signature to the exact bytes
    // sent.
    EXPECT_EQ(lines["x-bili-content-md5"], engine::Digest::Md5Hex(r.body));
    EXPECT_EQ(lines["x-bili-signature-method"], "HMAC-SHA256");
    EXPECT_EQ(lines["x-bili-signature-version"], "1.0");
    EXPECT_TRUE(std::regex_match(lines["x-bili-signature-nonce"], std::regex("[0-9a-f-]{36}")));
    // Ten digits mean whole seconds; a time in milliseconds would have thirteen.
    EXPECT_TRUE(std::regex_match(lines["x-bili-timestamp"], std::regex("[0-9]{10}")));
    std::string text;
    // Lines are joined as name:value in the order of the container, with a line break between them
    // and none at the end. One extra break would change the signature.
    for (const auto& [name, value] : lines) text += (text.empty() ? "" : "\n") + name + ":" + value;
    EXPECT_EQ(r.Header("Authorization"), engine::Digest::HmacSha256Hex(text, ""));
    EXPECT_EQ(r.Header("Accept"), "application/json");
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.Header("Cookie"), std::nullopt);
}

// The order of the members matters: the app takes the server's address, so the server is built
// first and destroyed last. The production domain is static and shared with other tests, so its
// value is saved here and put back in TearDown.
class LiveApiTest : public ::testing::Test {
protected:
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    std::string savedDomain = LiveApi::s_ProductionDomain;

    void SetUp() override { engine::PlayerPrefs::SetString("key_user_token", "tok-123"); }
    void TearDown() override { LiveApi::s_ProductionDomain = savedDomain; }
};

}  // namespace

TEST_F(LiveApiTest, HeartBeatRequestsCarryTokenSignatureAndExactBody) {
    server.On("POST", kHeartBeatPath, Reply::Json(R"({"code":0,"message":"ok"})"));
    struct Case {
        std::function<engine::Task<std::string>()> call;
        std::string body;
    };
    // Each case pairs a call with the exact body it must send. The batch case includes a quote
    // inside an id, which has to arrive escaped.
    const Case cases[] = {
        {[] { return LiveApi::HeartBeatInteractivePlay("g-1"); }, R"({"game_id":"g-1"})"},
        {[] { return LiveApi::HeartBeatInteractivePlay(""); }, ""},
        {[] { return LiveApi::BatchHeartBeatInteractivePlay({"a", "b\"c"}); }, R"({"game_ids":["a","b\"c"]})"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(RunCall(app, c.call()), R"({"code":0,"message":"ok"})");
        // The count grows by exactly one per call, so a call that sent its request twice would
        // fail here.
        ASSERT_EQ(server.Count(kHeartBeatPath), ++n);
        const auto r = server.Last(kHeartBeatPath);
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, c.body);
        // This header, spelled with a hyphen, carries the user's token, while `Authorization`
        // carries the signature.
        EXPECT_EQ(r.Header("Authori-zation"), "tok-123");
        ExpectSigned(r);
    }
    // The token is read at each call.
    engine::PlayerPrefs::SetString("key_user_token", "tok-456");
    RunCall(app, LiveApi::HeartBeatInteractivePlay("g-1"));
    EXPECT_EQ(server.Last(kHeartBeatPath).Header("Authori-zation"), "tok-456");
}

TEST_F(LiveApiTest, StartAndEndGoSignedToTheOpenInterfaceAndReturnAnyReply) {
    // Starting and ending a session use this domain and not the address the app was given, so it
    // is pointed at the fake server too.
    LiveApi::s_ProductionDomain = server.BaseUrl();
    EXPECT_EQ(LiveApi::OpenLiveDomain(), server.BaseUrl());
    server.On("POST", "/v2/app/start", Reply::Json(R"({"code":0,"data":{}})"));
    server.On("POST", "/v2/app/end", Reply::Json(R"({"code":7003,"message":"no such game"})", 500));

    EXPECT_EQ(RunCall(app, LiveApi::StartInteractivePlay("ID\"7", "1650000000")), R"({"code":0,"data":{}})");
    const auto start = server.Last("/v2/app/start");
    // The app id is passed as text but goes out as a JSON number, and the quote in the code is
    // escaped.
    EXPECT_EQ(start.body, R"({"code":"ID\"7","app_id":1650000000})");
    // The stored user token must not go to the open interface, though the preferences hold one.
    EXPECT_EQ(start.Header("Authori-zation"), std::nullopt);
    ExpectSigned(start);

    // The reply has HTTP status 500, yet its body comes back unchanged; the caller has to look at
    // `code` to learn of the failure.
    EXPECT_EQ(RunCall(app, LiveApi::EndInteractivePlay("1650000000", "game-9")),
              R"({"code":7003,"message":"no such game"})");
    const auto end = server.Last("/v2/app/end");
    EXPECT_EQ(end.body, R"({"app_id":1650000000,"game_id":"game-9"})");
    ExpectSigned(end);

    server.Stop();
    // The task must still end when nobody answers: nullopt here would mean that RunCall ran out of
    // time.
    EXPECT_EQ(RunCall(app, LiveApi::StartInteractivePlay("x", "1")), "") << "no reply is an empty text";
}

TEST_F(LiveApiTest, SessionStartReplyGivesTheClientItsLinksAndAuthentication) {
    const auto info = engine::json::Read<AppStartInfo>(
        R"({"code":0,"message":"0","data":{"game_info":{"game_id":"g-77"},)"
        R"("websocket_info":{"auth_body":"{\"roomid\":5}","wss_link":["ws://127.0.0.1:9/sub","ws://b"]},)"
        R"("anchor_info":{"room_id":5,"uname":"host","uface":"u","uid":"9","open_id":"o"}}})");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetGameId(), "g-77");
    // `auth_body` is JSON kept inside a JSON string. Reading removes one level of escaping and
    // leaves the inner text unparsed, to be handed on as the client's token.
    EXPECT_EQ(info->GetAuthBody(), R"({"roomid":5})");
    EXPECT_EQ(info->Data->AnchorInfo->RoomId, 5);
    WebSocketLiveClient client(*info);
    EXPECT_EQ(client.WssLink, (std::vector<std::string>{"ws://127.0.0.1:9/sub", "ws://b"}));
    EXPECT_EQ(client.token, R"({"roomid":5})");

    // A refused start carries no `data`. Reading it still succeeds, and the getters give nullopt,
    // whereas going through `Data` directly relies on it being there.
    const auto failed = engine::json::Read<AppStartInfo>(R"({"code":7002,"message":"bad code"})");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->Code, 7002);
    EXPECT_EQ(failed->GetGameId(), std::nullopt);
    EXPECT_EQ(failed->GetWssLink(), std::nullopt);
    EXPECT_EQ(failed->GetAuthBody(), std::nullopt);
}

TEST_F(LiveApiTest, HeartBeatLoopRunsEveryPeriodUntilTheFirstFailure) {
    int replies = 0;
    server.On("POST", kHeartBeatPath, [&](const ReceivedRequest&) {
        // The first three replies succeed and the fourth carries code 5, so with a period of 20 s
        // the loop should fail at about 80 s.
        return ++replies < 4 ? Reply::Json(R"({"code":0})") : Reply::Json(R"({"code":5,"message":"ended"})");
    });
    InteractivePlayHeartBeat beat("g-1", 20000);
    int succeeded = 0;
    std::vector<std::string> errors;
    beat.HeartBeatSucceed.Add([&] { ++succeeded; });
    beat.HeartBeatError.Add([&](const std::string& e) { errors.push_back(e); });

    // Times are taken from the engine's clock, the one the loop's waits are measured against.
    const double t0 = engine::Time::realtimeSinceStartupAsDouble();
    beat.Start();
    app.RunFor(19.9);
    EXPECT_EQ(server.Count(kHeartBeatPath), 0) << "the first heartbeat waits one period";
    ASSERT_TRUE(app.RunUntil([&] { return succeeded == 1; }, 5.0));
    EXPECT_GE(engine::Time::realtimeSinceStartupAsDouble() - t0, 20.0);
    ASSERT_TRUE(app.RunUntil([&] { return !errors.empty(); }, 70.0));
    EXPECT_GE(engine::Time::realtimeSinceStartupAsDouble() - t0, 80.0);
    EXPECT_EQ(succeeded, 3);
    // The listener gets the whole reply text, not just its message.
    EXPECT_EQ(errors, (std::vector<std::string>{R"({"code":5,"message":"ended"})"}));
    EXPECT_EQ(server.Last(kHeartBeatPath).body, R"({"game_id":"g-1"})");
    // Three more periods pass, time enough for a loop that had not ended to send again.
    app.RunFor(60.0);
    EXPECT_EQ(server.Count(kHeartBeatPath), 4) << "a failed heartbeat is not repeated";
}

TEST_F(LiveApiTest, HeartBeatFailuresAreReportedOnce) {
    struct Case {
        const char* what;
        Reply reply;
        std::string errorPart;
    };
    // A dropped connection is reported as a parse error, just like unreadable text, so this part
    // of the message does not tell the two apart.
    const Case cases[] = {
        {"empty reply", Reply::Text(""), "parse error"},
        {"not JSON", Reply::Text("<html>"), "parse error"},
        {"no code", Reply::Json(R"({"message":"x"})"), "key 'code' not found"},
        {"dropped connection", Reply::Drop(), "parse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.On("POST", kHeartBeatPath, c.reply);
        // The server lives through all cases and keeps counting, so each case compares with the
        // count at its start.
        const int before = server.Count(kHeartBeatPath);
        InteractivePlayHeartBeat beat(std::vector<std::string>{"a", "b"}, 1000);
        std::vector<std::string> errors;
        beat.HeartBeatError.Add([&](const std::string& e) { errors.push_back(e); });
        beat.Start();
        ASSERT_TRUE(app.RunUntil([&] { return !errors.empty(); }, 10.0));
        // Five periods of 1 s, in which neither a second error nor a second request may appear.
        app.RunFor(5.0);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.errorPart), std::string::npos) << errors[0];
        EXPECT_EQ(server.Count(kHeartBeatPath), before + 1);
        EXPECT_EQ(server.Last(kHeartBeatPath).body, R"({"game_ids":["a","b"]})");
    }
}

TEST_F(LiveApiTest, StopAndDisposeEndTheLoop) {
    // The delay of 0.3 s leaves a gap between the arrival of a request and its reply, in which
    // Dispose can be called.
    server.On("POST", kHeartBeatPath, Reply::Json(R"({"code":0})").Delay(0.3));
    int events = 0;
    {  // Stop is seen after the current wait: no request goes out.
        auto cancel = std::make_shared<CancellationTokenSource>();
        InteractivePlayHeartBeat beat("g", 1000, cancel);
        beat.HeartBeatSucceed.Add([&] { ++events; });
        beat.Start();
        // Half of the 1 s period, so Stop falls into the first wait.
        app.RunFor(0.5);
        beat.Stop();
        // Stop cancels the very source that was passed in, so others holding it see the
        // cancellation too.
        EXPECT_TRUE(cancel->IsCancellationRequested());
        app.RunFor(3.0);
        EXPECT_EQ(server.Count(kHeartBeatPath), 0);
    }
    {  // Dispose while a request is under way: no event follows; twice does nothing.
        InteractivePlayHeartBeat beat("g", 1000);
        beat.HeartBeatSucceed.Add([&] { ++events; });
        beat.Start();
        // The server has counted the request but its reply is still held back, so Dispose meets a
        // call under way.
        ASSERT_TRUE(app.RunUntil([&] { return server.Count(kHeartBeatPath) == 1; }, 5.0));
        beat.Dispose();
        beat.Dispose();
        app.RunFor(3.0);
        EXPECT_EQ(server.Count(kHeartBeatPath), 1);
    }
    EXPECT_EQ(events, 0);
    // Neither way of ending may leave an object of this name in the scene.
    EXPECT_EQ(TestApp::FindObject("InteractivePlayHeartBeat"), nullptr);
}

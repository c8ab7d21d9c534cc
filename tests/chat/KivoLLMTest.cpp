/*
 * Tests the chat client by itself: what it sends for text and vision turns, what it keeps in its
 * short memory, and how a turn ends. A fake backend supplies the replies, and recording doubles
 * stand in for the character manager, the favour display and the drama panel. A test sets the
 * route and the memory, posts a message with a callback from Calls, then lets Finish run the clock
 * and demand exactly one callback. Since Finish counts everything collected, Calls has to be
 * cleared between turns in the same test.
 */
#include <engine/Debug.h>
#include <engine/GameObject.h>
#include <engine/Player.h>
#include <engine/PlayerPrefs.h>
#include <engine/Services.h>
#include <engine/WebRequest.h>

#include <gtest/gtest.h>

#include <map>

#include "FakeBackend.h"
#include "TestApp.h"
#include "chat/ChatNpcServices.h"
#include "chat/KivoLLM.h"
#include "shell/GlobalConstants.h"

using engine::json::Value;

namespace {

const std::string kText = "/api/front/ai/chat/text";
const std::string kVision = "/api/front/ai/chat/vision";

// The character manager as the client sees it: which object is current, the extra characters,
// and the expressions set.
struct RecordingNpcs : ChatNpcServices {
    engine::GameObject* current = nullptr;
    std::map<engine::GameObject*, int> ids;
    std::vector<engine::GameObject*> extras;
    std::vector<int> emotions;

    engine::GameObject* chattingNPC() override { return current; }
    std::optional<NpcInfo> GetNpcProperty(engine::GameObject* npc) override {
        // An object missing from ids has no record and yields nullopt, which lets a test include a
        // character that the client must skip.
        auto it = ids.find(npc);
        if (it == ids.end()) return std::nullopt;
        return NpcInfo{it->second, "npc", "", 0};
    }
    std::vector<engine::GameObject*> exChatingNpcs() override { return extras; }
    void setChattingNPCEmo(int emo) override { emotions.push_back(emo); }
};

// The message is itself a string, usually a dumped JSON document, so a reply is parsed in two
// stages and either one can fail. The failure cases use this to break them separately.
std::string Envelope(int code, const std::string& message) {
    return Value{{"code", code}, {"message", message}, {"data", nullptr}}.dump();
}

// The inner document of a non-drama reply. The favour values are constant, so tests can compare
// the displayed change with 2 and 55 without passing them in.
std::string Ordinary(const std::string& answer, int emo = 0, int isGroup = 0, int mode = 0) {
    return Value{{"answer", answer},  {"emo", emo},           {"mode", mode}, {"favorChangeReason", "夸奖"},
                 {"favorChange", 2}, {"favorPercent", 55}, {"isGroup", isGroup}}
        .dump();
}

// Collects text and vision callbacks in one list so that Finish can count both alike. A vision
// callback has no group flag and is stored with -1, a value that the text replies here do not use.
// The lambdas hold this object's address, so it has to outlive any turn still running.
struct Calls {
    std::vector<std::pair<std::string, int>> got;
    bool onMainThread = true;
    LLM::TextCallback Text() {
        return [this](const std::string& answer, int isGroup) {
            got.emplace_back(answer, isGroup);
            // Once a callback arrives off the main thread the flag stays false, whatever the later
            // ones do.
            onMainThread = onMainThread && engine::Player::IsMainThread();
        };
    }
    LLM::VisionCallback Vision() {
        return [this](const std::string& answer) { got.emplace_back(answer, -1); };
    }
};

class KivoLLMTest : public ::testing::Test {
protected:
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    std::shared_ptr<RecordingNpcs> npcs = std::make_shared<RecordingNpcs>();
    KivoLLM* llm = nullptr;
    Calls calls;

    void SetUp() override {
        // Registered before the client is created, so the service is in place whenever the client
        // looks it up.
        engine::Services::Set<ChatNpcServices>(npcs);
        llm = engine::GameObject::Create("ChatAgent")->AddComponent<KivoLLM>();
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok-1");
    }

    void Remember(int count) {
        // Even numbers are user lines and odd ones assistant lines: m0 is user, m1 assistant. The
        // list is filled directly, without the trimming that a turn performs, so a test can start
        // above the limit.
        for (int i = 0; i < count; ++i) llm->m_DataList.emplace_back(i % 2 ? "assistant" : "user", "m" + std::to_string(i));
    }

    // Runs until the first callback, then a while longer so that a second one would show.
    void Finish() {
        // 70 seconds is longer than the longest request time-out of 60, so a turn that ends by
        // time-out is still caught.
        ASSERT_TRUE(app.RunUntil([&] { return !calls.got.empty(); }, 70.0));
        app.RunFor(1.0);
        ASSERT_EQ(calls.got.size(), 1u) << "exactly one callback";
    }

    // Flattens each message to "role:content", so that one comparison covers order, roles and
    // texts.
    std::vector<std::string> History(const Value& body) {
        std::vector<std::string> out;
        for (const auto& m : body["history"]) out.push_back(m["role"].get<std::string>() + ":" + m["content"].get<std::string>());
        return out;
    }
};

}  // namespace

TEST_F(KivoLLMTest, TextTurnSendsTheBodyAndEndsInOneCallback) {
    auto* npc = engine::GameObject::Create("Npc");
    auto* left = engine::GameObject::Create("Left");
    auto* bare = engine::GameObject::Create("NoRecord");
    npcs->current = npc;
    // The object called bare is left out of this map on purpose. Of the three extras only left has
    // an id, hence the expected list of just 8.
    npcs->ids = {{npc, 7}, {left, 8}};
    npcs->extras = {nullptr, left, bare};  // an entry whose object is gone, one without a record
    Remember(2);
    auto favor = std::make_shared<RecordingFavorDisplay>();
    llm->userNpcFavorController = favor;
    server.On("POST", kText, Reply::Json(Envelope(200, Ordinary("你好呀", 10, 0, 1))));

    // Drama id -1 means an ordinary turn outside any drama.
    llm->PostMsg("hi", -1, calls.Text());
    // Checked before the clock runs: the line is remembered inside the call, making the two seeded
    // entries three.
    ASSERT_EQ(llm->m_DataList.size(), 3u);  // the user line goes in as the turn is sent
    EXPECT_EQ(llm->m_DataList.back(), LLM::SendData("user", "hi"));
    Finish();
    EXPECT_EQ(calls.got[0], (std::pair<std::string, int>{"你好呀", 0}));
    EXPECT_TRUE(calls.onMainThread);

    auto got = server.Last(kText);
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.Header("Authori-zation"), "tok-1");
    EXPECT_EQ(got.Header("Content-Type"), "application/json");
    auto body = got.Json();
    ASSERT_TRUE(body);
    std::vector<std::string> keys;
    for (auto it = body->begin(); it != body->end(); ++it) keys.push_back(it.key());
    // The vector is compared in order, so the sequence of the keys is fixed along with their
    // names.
    EXPECT_EQ(keys, (std::vector<std::string>{"query", "image", "npcId", "history", "dramaId", "type", "subLLMId",
                                              "mode", "mem", "exNpcIds"}));
    EXPECT_EQ((*body)["query"], "hi");
    EXPECT_EQ((*body)["image"], "");
    EXPECT_EQ((*body)["npcId"], 7);
    // The new line travels as "query" and is not repeated in the history, although it is already
    // in the memory.
    EXPECT_EQ(History(*body), (std::vector<std::string>{"user:m0", "assistant:m1"}));  // memory before the turn
    EXPECT_EQ((*body)["dramaId"], -1);
    EXPECT_EQ((*body)["type"], 0);
    EXPECT_EQ((*body)["subLLMId"], 0);
    EXPECT_EQ((*body)["mode"], 0);  // chat mode read without default
    EXPECT_EQ((*body)["mem"], 1);   // memory mode default
    EXPECT_EQ((*body)["exNpcIds"], Value::array({8}));

    // One expression for one reply, with the value taken from its "emo" of 10.
    EXPECT_EQ(npcs->emotions, std::vector<int>{10});
    ASSERT_EQ(favor->changes.size(), 1u);
    EXPECT_EQ(favor->changes[0].reason, "夸奖");
    EXPECT_EQ(favor->changes[0].percent, 55);
    // Two seeded lines, the user line and now the reply make four.
    ASSERT_EQ(llm->m_DataList.size(), 4u);
    EXPECT_EQ(llm->m_DataList.back(), LLM::SendData("assistant", "你好呀"));

    // The token is read at the moment of each request.
    engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok-2");
    // The chat mode changes together with the token, so the second request shows that both are
    // read anew and not kept from the first.
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_NPC_CHAT_MODE, 1);
    calls.got.clear();
    npcs->extras.clear();
    llm->PostMsg("again", -1, calls.Text());
    Finish();
    got = server.Last(kText);
    EXPECT_EQ(got.Header("Authori-zation"), "tok-2");
    EXPECT_EQ((*got.Json())["mode"], 1);
    // With no extra characters the key stays in the body with an empty array instead of being
    // dropped.
    EXPECT_EQ((*got.Json())["exNpcIds"], Value::array());
}

TEST_F(KivoLLMTest, VisionTurnCarriesThePictureAndNoExtraCharacters) {
    auto* npc = engine::GameObject::Create("Npc");
    auto* left = engine::GameObject::Create("Left");
    npcs->current = npc;
    npcs->ids = {{npc, 3}, {left, 4}};
    npcs->extras = {left};
    server.On("POST", kVision, Reply::Json(Envelope(500, Ordinary("看到了"))));
    const std::string jpeg = "/9j/4AAQSkZJRgABAQ==";

    llm->PostMsgVision("这是什么", jpeg, -1, 0, calls.Vision());
    Finish();
    EXPECT_EQ(calls.got[0].first, "看到了");  // the answer also when code is not 200
    // A vision turn uses its own route and must not touch the text route as well.
    EXPECT_EQ(server.Count(kText), 0);
    auto body = *server.Last(kVision).Json();
    EXPECT_EQ(body["image"], jpeg);
    EXPECT_EQ(body["query"], "这是什么");
    EXPECT_EQ(body["npcId"], 3);
    // The extra character has a record and would be listed in a text turn, so the empty array
    // comes from the kind of turn.
    EXPECT_EQ(body["exNpcIds"], Value::array());
    EXPECT_EQ(server.Last(kVision).Header("Authori-zation"), "tok-1");
    EXPECT_TRUE(npcs->emotions.empty());
}

// Every failure ends in exactly one callback with its text and no side effect but the user line.
TEST_F(KivoLLMTest, EveryFailureEndsInExactlyOneCallback) {
    // The fallback depends on how far the reply got. No usable HTTP response gives kNoAnswer, so a
    // 500 status counts even with a perfect body; a response that can't be read as an answer gives
    // kEmptyAnswer. An envelope code of 500 with a readable answer passes that answer on.
    struct Case {
        const char* name;
        Reply reply;
        bool serverDown;
        std::string answer;
    } cases[] = {
        {"server down", Reply::Json("{}"), true, KivoLLM::kNoAnswer},
        {"HTTP 500", Reply::Json(Envelope(200, Ordinary("x")), 500), false, KivoLLM::kNoAnswer},
        {"dropped", Reply::Drop(), false, KivoLLM::kNoAnswer},
        {"broken JSON", Reply::Json(R"({"code":200,"message":)"), false, KivoLLM::kEmptyAnswer},
        {"empty body", Reply::Json(""), false, KivoLLM::kEmptyAnswer},
        {"code 500", Reply::Json(Envelope(500, Ordinary("服务繁忙", 20))), false, "服务繁忙"},
        {"empty message", Reply::Json(Envelope(200, "")), false, KivoLLM::kEmptyAnswer},
        {"message not JSON", Reply::Json(Envelope(200, "just text")), false, KivoLLM::kEmptyAnswer},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own server because one of them is stopped. Finish completes the turn
        // before this object goes out of scope at the end of the pass.
        FakeBackend local;
        local.On("POST", kText, c.reply);
        ParloraSettings::SetBaseUrl(local.BaseUrl());
        // Stopped only after its address was taken, so the client calls an address where nothing
        // listens any more.
        if (c.serverDown) local.Stop();
        llm->m_DataList.clear();
        calls.got.clear();
        npcs->emotions.clear();

        llm->PostMsg("hello", -1, calls.Text());
        Finish();
        EXPECT_EQ(calls.got[0], (std::pair<std::string, int>{c.answer, 0}));
        // The "code 500" case carries emo 20, so an empty list shows that the expression is
        // ignored when the code is not 200.
        EXPECT_TRUE(npcs->emotions.empty());
        // The user line stays and no answer joins it, not even the readable one that the callback
        // received.
        EXPECT_EQ(llm->m_DataList, std::vector<LLM::SendData>{LLM::SendData("user", "hello")});
    }
}

// A server that never answers: the callback comes at the time-out on the virtual clock.
TEST_F(KivoLLMTest, TimeoutIs15SecondsOr60WithASubModel) {
    server.On("POST", kText, Reply::NeverAnswer());
    // Sub-model 0 waits 15 seconds and sub-model 2 waits 60. The turn must still be open 0.2
    // seconds before its limit, at 14.8 and 59.8.
    for (auto [subLLMId, seconds] : {std::pair{0, 15.0}, std::pair{2, 60.0}}) {
        engine::PlayerPrefs::SetInt(GlobalConstants::KEY_APP_SETTING_CHAT_LLM, subLLMId);
        calls.got.clear();
        llm->PostMsg("anyone?", -1, calls.Text());
        app.RunFor(seconds - 0.2);
        EXPECT_TRUE(calls.got.empty()) << seconds;
        Finish();
        EXPECT_EQ(calls.got[0].first, KivoLLM::kNoAnswer);
        EXPECT_EQ((*server.Last(kText).Json())["subLLMId"], subLLMId);
    }
}

TEST_F(KivoLLMTest, ShortMemoryKeepsItsCountAndItsRulesPerRequestType) {
    server.On("POST", kText, Reply::Json(Envelope(200, Ordinary("ok"))));
    // For a request type this lists what a successful turn adds to the memory. Only type 0 stores
    // the reply, and type 1 does not even store the user line.
    struct Case {
        int type;
        size_t before;
        std::vector<LLM::SendData> added;
    } cases[] = {
        {1, 4, {}},                                   // a pat: nothing remembered
        {10, 4, {{"user", "（...）"}}},               // greeting: the line, not the reply
        {1000, 4, {{"user", "（...）"}}},             // continuation
        {37, 4, {{"user", "（...）"}}},               // a sub-scene's act id
        {0, 4, {{"user", "（...）"}, {"assistant", "ok"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        llm->m_DataList.clear();
        Remember(static_cast<int>(c.before));
        calls.got.clear();
        llm->PostMsg("（...）", -1, c.type, calls.Text());
        Finish();
        // The size is asserted first, because the comparison below reads that many entries past
        // the seeded ones.
        ASSERT_EQ(llm->m_DataList.size(), c.before + c.added.size());
        EXPECT_TRUE(std::equal(c.added.begin(), c.added.end(), llm->m_DataList.begin() + static_cast<long>(c.before)));
        EXPECT_EQ((*server.Last(kText).Json())["type"], c.type);
    }

    // 32 before an ordinary turn: the request carries the 30 newest, then 31, then 32.
    llm->m_DataList.clear();
    Remember(32);
    calls.got.clear();
    llm->PostMsg("new", -1, calls.Text());
    EXPECT_EQ(llm->m_DataList.size(), 31u);
    Finish();
    EXPECT_EQ(llm->m_DataList.size(), 32u);
    auto history = History(*server.Last(kText).Json());
    ASSERT_EQ(history.size(), 30u);
    // The two oldest lines, m0 and m1, are cut. What remains starts with m2, an even number and so
    // a user line, and ends with m31, an assistant line.
    EXPECT_EQ(history.front(), "user:m2");
    EXPECT_EQ(history.back(), "assistant:m31");

    llm->clearChatShortMem();
    EXPECT_TRUE(llm->m_DataList.empty());
    // A recalled item enters the memory with its own role and content and without any request.
    llm->pushChatShortMem(ChatHistoryItem("assistant", "recalled"));
    EXPECT_EQ(llm->m_DataList, std::vector<LLM::SendData>{LLM::SendData("assistant", "recalled")});
}

TEST_F(KivoLLMTest, DramaTurnsUpdateThePanelAndRememberTheScoredAnswer) {
    auto panel = std::make_shared<RecordingDramaPanel>();
    panel->id = 3;
    panel->rounds = 5;  // memory limit 2 * 5 + 10 = 20
    llm->SetDramaChatPanelScript(panel);
    auto favor = std::make_shared<RecordingFavorDisplay>();
    llm->userNpcFavorController = favor;
    // Memory mode 2 is set here to show the contrast: drama 3 sends 0 instead, while drama id 0
    // further down sends the 2.
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_NPC_CHAT_MEM_MODE, 2);

    // The sign is written for positive scores only by a plus; zero stands bare and a negative
    // number brings its own minus.
    struct Case {
        int score;
        const char* written;
    } cases[] = {{3, "+3"}, {-2, "-2"}, {0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string drama = Value{{"answer", "哼"},      {"score", c.score}, {"sumscore", 40},
                                        {"maxscore", 100},    {"status", 1},      {"rewardType", 2},
                                        {"rewardValue", 50},  {"rewardBaseBefore", 10}, {"rewardBaseAfter", 60},
                                        {"rewardMessage", "赢了"}, {"mode", 1},   {"favorChangeReason", "原谅"},
                                        {"favorChange", 1},   {"favorPercent", 9}}
                                      .dump();
        server.On("POST", kText, Reply::Json(Envelope(200, drama)));
        llm->m_DataList.clear();
        calls.got.clear();
        llm->PostMsg("对不起", 3, calls.Text());  // the opening line to an empty memory
        // With an empty memory the opening line of a drama is not remembered, unlike a first
        // ordinary line. It is checked before the reply can add anything.
        EXPECT_TRUE(llm->m_DataList.empty());
        Finish();
        EXPECT_EQ(calls.got[0], (std::pair<std::string, int>{"哼", 0}));
        ASSERT_EQ(llm->m_DataList.size(), 1u);
        EXPECT_EQ(llm->m_DataList[0].role, "assistant");
        // The callback gets the bare answer, but the memory gets it with the score and the total,
        // so later requests carry the state of the game in their history. Score 3 with sum 40 of
        // 100 gives "+3" and "40/100".
        EXPECT_EQ(llm->m_DataList[0].content, std::string("Assistant:哼\n得分：") + c.written + "\n原谅值：40/100");
    }
    EXPECT_EQ(panel->startChatCalls, 3);
    // The panel holds the values of the last turn, and the last case scored 0.
    EXPECT_EQ(panel->score, 0);
    EXPECT_EQ(panel->sumscore, 40);
    EXPECT_EQ(panel->status, 1);
    ASSERT_EQ(panel->rewards.size(), 3u);
    EXPECT_EQ(panel->rewards[0].value, 50);
    EXPECT_EQ(panel->rewards[0].message, "赢了");
    EXPECT_EQ(favor->changes.size(), 3u);
    // The drama document has no "emo" key, and each of the three replies still sets an expression,
    // with the value 0.
    EXPECT_EQ(npcs->emotions, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ((*server.Last(kText).Json())["mem"], 0);  // no memory mode inside a drama

    // The drama limit trims to 20; dramaId 0 skips StartChat, sends the memory mode and counts as
    // a drama for the remembering rule.
    llm->m_DataList.clear();
    Remember(25);
    calls.got.clear();
    llm->PostMsg("再来", 0, calls.Text());
    // The 25 lines are cut to 20 and the user line makes 21. It is stored this time because the
    // memory was not empty. The request carries the 20 from before it, m5 to m24.
    EXPECT_EQ(llm->m_DataList.size(), 21u);
    Finish();
    EXPECT_EQ(History(*server.Last(kText).Json()).size(), 20u);
    EXPECT_EQ((*server.Last(kText).Json())["mem"], 2);
    EXPECT_EQ(panel->startChatCalls, 3);

    // A drama reply whose message is empty.
    server.On("POST", kText, Reply::Json(Envelope(200, "")));
    calls.got.clear();
    llm->PostMsg("x", 3, calls.Text());
    Finish();
    EXPECT_EQ(calls.got[0].first, KivoLLM::kEmptyAnswer);
}

TEST_F(KivoLLMTest, GroupReplyIsHandedOnRawAndRemembered) {
    // The answer is the text of a JSON array, one entry per speaker. The client must not take it
    // apart: the same string goes to the callback, with the group flag 1, and into the memory.
    const std::string group = R"([{"name":"A","content":"嗨","emo":10},{"name":"B","content":"哈","emo":0}])";
    server.On("POST", kText, Reply::Json(Envelope(200, Ordinary(group, 10, 1))));
    llm->PostMsg("大家好", -1, calls.Text());
    Finish();
    EXPECT_EQ(calls.got[0], (std::pair<std::string, int>{group, 1}));
    EXPECT_EQ(llm->m_DataList.back(), LLM::SendData("assistant", group));
}

TEST_F(KivoLLMTest, TheTokenIsNeverLogged) {
    const std::string token = "SECRET-token-5f1c";
    engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, token);
    // Capturing starts before the first turn, so the output of a successful request and of a
    // failed one is covered.
    engine::LogCapture log;
    server.On("POST", kText, Reply::Json(Envelope(200, Ordinary("ok"))));
    llm->PostMsg("one", -1, calls.Text());
    Finish();
    calls.got.clear();
    llm->PostMsgVision("two", "AAAA", -1, 0, calls.Vision());  // nothing registered there: 404
    Finish();
    EXPECT_EQ(calls.got[0].first, KivoLLM::kNoAnswer);
    EXPECT_EQ(server.Last(kVision).Header("Authori-zation"), token);
    // These two lines prove that the client did log during the turns; without them the search
    // below would also pass on an empty log.
    EXPECT_TRUE(log.Contains("jsonPayload="));
    EXPECT_TRUE(log.Contains("KivoLLM cost"));
    for (const auto& line : log.messages()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(KivoLLMTest, NoCallbackOnceTheClientIsDestroyed) {
    server.On("POST", kText, Reply::Json(Envelope(200, Ordinary("late"))).Delay(0.1));
    llm->PostMsg("bye", -1, calls.Text());
    // The reply is held back for 0.1 seconds, so once the server has counted the request the
    // client is still waiting for its answer. That is the moment at which the object is destroyed.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kText) == 1; }));
    engine::Object::Destroy(llm->gameObject());
    app.RunFor(2.0);
    EXPECT_TRUE(calls.got.empty());
    // Destroying the client must also end its request; a missing callback alone would not show
    // that.
    EXPECT_EQ(engine::WebRequest::InFlightCount(), 0);
}

// A client whose object is inactive cannot run its request; the turn still ends, once, with the
// fallback answer, after the caller has returned.
TEST_F(KivoLLMTest, AnInactiveClientCallsBackOnceWithTheFallback) {
    server.On("POST", kText, Reply::Json(Envelope(200, Ordinary("hi"))));
    llm->gameObject()->SetActive(false);
    engine::LogCapture log;
    for (bool vision : {false, true}) {
        SCOPED_TRACE(vision ? "vision" : "text");
        calls.got.clear();
        if (vision) llm->PostMsgVision("看", "AAAA", -1, 0, calls.Vision());
        else llm->PostMsg("在吗", -1, calls.Text());
        // The fallback may not arrive inside the call itself, so a caller can finish its own setup
        // before the callback runs.
        EXPECT_TRUE(calls.got.empty());
        Finish();
        // The second value is the mark from Calls: -1 for vision, 0 as the group flag of a text
        // turn.
        EXPECT_EQ(calls.got[0], std::make_pair(KivoLLM::kNoAnswer, vision ? -1 : 0));
    }
    // The text route has a good reply registered, so a request that slipped out would have been
    // answered and counted.
    EXPECT_EQ(server.Requests().size(), 0u);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);

    // Destroyed before the fallback is delivered: nothing.
    calls.got.clear();
    llm->PostMsg("在吗", -1, calls.Text());
    // The immediate form removes the object before another frame runs, while the fallback is still
    // pending.
    engine::Object::DestroyImmediate(llm->gameObject());
    app.RunFor(0.5);
    EXPECT_TRUE(calls.got.empty());
}

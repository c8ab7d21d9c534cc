/*
 * Runs a chat hub through whole turns against a local fake HTTP back end and checks what the user
 * would see, hear and find in the history. A test registers replies on the server, sends text
 * through the input field or a hub call, then advances the app clock until an event such as
 * playing audio or an idle hub. Several flags and URLs are static and outlive a test, so the
 * fixture or the test itself has to set them. Timing checks follow from the lengths of generated
 * tones, which set the typing pace of spoken replies.
 */
#include "chat/ChatSample.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "AudioWriter.h"
#include "ChatRig.h"
#include "chat/ChatPanelClickScript.h"
#include "chat/ChatPanelScipt.h"
#include "chat/KivoLLM.h"
#include "chat/KivoTTS.h"
#include "engine/Debug.h"
#include "engine/EventTrigger.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Toast.h"
#include "shell/MD5Util.h"
#include "shell/StringUtil.h"
#include "engine/Base64.h"
#include "engine/RawImage.h"
#include "engine/Texture2D.h"

namespace fs = std::filesystem;
using engine::GameObject;

namespace {

// These two routes are used both to register replies and to count requests, so a changed path in
// the client shows up as missing requests.
const char* kText = "/api/front/ai/chat/text";
const char* kTts = "/api/front/ai/chat/tts";
// Compared exactly with the last toast, so a changed wording in the hub fails the refusal checks.
const char* kBusy = "稍等片刻，上个提问还没完成";

// The language model's envelope around a reply document.
std::string LlmReply(const std::string& answer, int emo = 10, int isGroup = 0) {
    // The reply document is dumped to a string first and that string becomes the envelope's
    // message, so the client has to parse twice. A group reply adds a third level, because its
    // answer is itself the text of a JSON array.
    engine::json::Value doc = {{"answer", answer}, {"emo", emo}, {"mode", 0}, {"isGroup", isGroup}};
    engine::json::Value envelope = {{"code", 200}, {"message", engine::json::Dump(doc)}, {"data", ""}};
    return engine::json::Dump(envelope);
}

// The requested duration is what the timing checks build on: a 1.2 s tone under a three-character
// answer gives 0.4 s per character.
Reply Mp3Reply(double seconds, double hz = 440.0) {
    return Reply::Bytes(AsString(EncodeToneMp3(seconds, hz)), "audio/mpeg");
}

// Counts refreshes instead of drawing, so a test can tell that the hub announced its history
// changes.
class HistoryPanel : public ChatHistoryListPanelScript {
public:
    int refreshes = 0;
    void RefreshChatHistory() override { ++refreshes; }
};

// Keeps the sentences it is asked to check, which lets the tests prove that spoken replies reach
// it and text-mode replies do not.
class TriggerWords : public DanceTriggleWordList {
public:
    std::vector<std::string> checked;
    void CheckTriggleWord(const std::string& sentence) override { checked.push_back(sentence); }
};

// The drama panel outside a drama, recording what the hub tells it.
class RecordingDrama : public NoDramaPanel {
public:
    // Tests that play a drama set this to 3 or 4 and then look for the same number as dramaId in
    // the request body.
    int id = -1;
    // Stays empty after an automatic drama turn and gains one entry after a typed one.
    std::vector<std::string> callbacks;
    int progressRefreshes = 0;
    int score = 0;
    int dramaId() const override { return id; }
    void SetScore(int v) override { score = v; }
    void OnChatCallback(const std::string& response) override { callbacks.push_back(response); }
    void refreshProgress() override { ++progressRefreshes; }
};

// The chat hub with its clients and a chat panel, as the main scene holds them.
class ChatTurn : public ::testing::Test {
protected:
    // Must be declared before app: members are built in declaration order and app needs the
    // server's base URL. Destruction runs in reverse, so the app is gone before the server it
    // talks to.
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    // Comes after app, because the service it registers belongs to a running app and is reset when
    // that app ends.
    ChatEnvironment env;
    ChatSample* hub = nullptr;
    engine::InputField* input = nullptr;
    engine::Text* bubble = nullptr;
    engine::Button* send = nullptr;
    engine::Text* sendLabel = nullptr;
    HistoryPanel* history = nullptr;
    TriggerWords* triggers = nullptr;
    std::shared_ptr<RecordingDrama> drama = std::make_shared<RecordingDrama>();
    GameObject* npc = nullptr;
    engine::LogCapture log;

    void SetUp() override {
        // Both flags are static, and the text-mode tests leave voice switched off, so each test
        // has to start by setting them again.
        ChatPanelScipt::isChatVoiceEnable = true;
        StageModeFlags::s_isDeskPetMode = false;
        {
            // The hub's clients, drama and panels are all assigned before this scope closes; the
            // calls that hand over a character and widgets come after it.
            engine::BuildScope scope;
            auto* agent = GameObject::Create("ChatAgent");
            hub = agent->AddComponent<ChatSample>();
            hub->m_ChatSettings.m_ChatModel = agent->AddComponent<KivoLLM>();
            hub->m_ChatSettings.m_TextToSpeech = agent->AddComponent<KivoTTS>();
            hub->SetDramaChatPanelScript(drama);
            history = GameObject::Create("History")->AddComponent<HistoryPanel>();
            hub->chatHistoryPanelScript = history;
            triggers = GameObject::Create("Dances")->AddComponent<TriggerWords>();
            hub->danceListPanelScript = triggers;

            auto* panel = GameObject::Create("ChatPanel");
            input = GameObject::Create("InputField", panel->transform())->AddComponent<engine::InputField>();
            // The nesting TextBack, Image, MsgText matters: the desk pet test climbs two parents
            // from the text to reach the box that is shown, sized and hidden.
            auto* bubbleBox = GameObject::Create("TextBack", panel->transform());
            auto* image = GameObject::Create("Image", bubbleBox->transform());
            bubble = GameObject::Create("MsgText", image->transform())->AddComponent<engine::Text>();
            send = GameObject::Create("Button", panel->transform())->AddComponent<engine::Button>();
            // UpdateChatPanel receives the button but not this label, yet the tests expect its
            // text to change, so the label has to sit below the button.
            sendLabel = GameObject::Create("Text", send->transform())->AddComponent<engine::Text>();
            sendLabel->text = "发送";
        }
        npc = env.npcs->Add("Mio", 7);
        // Set before the hub is used, because FakeNpcs records "state" values just for the
        // character that is current at the time of the call.
        env.npcs->current = npc;
        hub->UpdateNPC(npc);
        hub->UpdateChatPanel(input, bubble, send);
        app.Step(0.02);
    }

    // Does not advance the clock. Whatever a test checks straight after it was done inside the
    // click itself, before any reply could be handled.
    void Say(const std::string& text) {
        input->Type(text);
        send->Click();
    }
    engine::AudioSource* Voice(GameObject* who) { return who->GetComponent<engine::AudioSource>(); }
    // Returns false when the limit, in seconds of app time, passes with the turn still running, so
    // callers must check the result.
    bool RunUntilIdle(double limit = 30.0) { return app.RunUntil([&] { return !hub->isChatting; }, limit); }
    // Flattens each entry to "role:content", for example "user:你好", so the order, the roles and
    // the texts are compared in one step.
    std::vector<std::string> HistoryTexts() const {
        std::vector<std::string> out;
        for (auto& item : hub->m_ChatHistory) out.push_back(item->role + ":" + item->content);
        return out;
    }
};

}  // namespace

// Follows one spoken turn from click to idle and then starts another. The checks are in the order
// of the events, so a step moved between them would be looking at a different phase of the turn.
TEST_F(ChatTurn, TypedTextIsAnsweredSpokenTypedAtThePaceOfTheSpeechAndEnds) {
    server.On("POST", kText, Reply::Json(LlmReply("你好呀", 10)));
    server.On("POST", kTts, Mp3Reply(1.2));

    Say("你好");
    // The click alone must mark the turn as running, show the waiting dots, empty the field and
    // store the user's line; no time has passed yet.
    EXPECT_TRUE(hub->isChatting);
    EXPECT_EQ(bubble->text, ".....");
    EXPECT_EQ(input->text(), "");
    EXPECT_EQ(HistoryTexts(), (std::vector<std::string>{"user:你好"}));

    // A second send while the model is thinking is refused.
    input->Type("再来");
    send->Click();
    EXPECT_EQ(engine::Toast::Last(), kBusy);
    EXPECT_EQ(input->text(), "再来");  // refused text stays in the field

    // Playing audio is the sign that both the model's answer and its speech have arrived, and it
    // is also the moment from which the typing times below are counted.
    ASSERT_TRUE(app.RunUntil([&] { return Voice(npc)->isPlaying(); }));
    EXPECT_EQ(HistoryTexts(), (std::vector<std::string>{"user:你好", "assistant:你好呀"}));
    EXPECT_EQ(server.Count(kText), 1);
    auto tts = server.Last(kTts);
    // Compared as raw text, so key order and spacing count too. The npcId of 7 is the id under
    // which SetUp registered Mio.
    EXPECT_EQ(tts.body, R"({"text":"你好呀","npcId":7,"audioType":1})");
    EXPECT_EQ(tts.Header("Authori-zation"), "token-123");
    EXPECT_TRUE(fs::exists(app.dataPath() + "/lastaudiotemp.mp3"));
    // MP3 stores sound in whole frames, so the decoded length can differ slightly from the
    // requested 1.2 s.
    EXPECT_NEAR(Voice(npc)->clip->length(), 1.2f, 0.03f);
    // While speech plays, the button offers to speed the reply up; the label has to return to its
    // first text when the turn ends.
    EXPECT_EQ(sendLabel->text, "加速对话");
    EXPECT_EQ(triggers->checked, (std::vector<std::string>{"你好呀"}));

    // Three characters over 1.2 s: one every 0.4 s.
    app.RunFor(0.5);
    // At 0.5 s only the character due at 0.4 s is out; at 0.9 s the one due at 0.8 s has joined
    // it, and the third is due at 1.2 s, when the tone ends.
    EXPECT_EQ(bubble->text, "你");
    app.RunFor(0.4);
    EXPECT_EQ(bubble->text, "你好");
    EXPECT_TRUE(hub->isChatting);
    ASSERT_TRUE(RunUntilIdle(1.0));
    EXPECT_EQ(bubble->text, "你好呀");
    EXPECT_EQ(sendLabel->text, "发送");
    EXPECT_NEAR(Voice(npc)->time(), 0.0f, 0.05f);  // the speech ended with the text

    // "state": 2 while typing, 1 at the start, 5 when the reply came, 0 at the end.
    EXPECT_EQ(env.npcs->states, (std::vector<int>{2, 1, 5, 0}));
    // The reply carried an emotion of 10, so a final 0 shows that it does not outlast the turn.
    EXPECT_EQ(env.npcs->emotions.back(), 0);

    // The next send is accepted.
    Say("再见");
    EXPECT_TRUE(hub->isChatting);
    EXPECT_TRUE(app.RunUntil([&] { return server.Count(kText) == 2; }));
    // By now two user lines and one answer have entered the history, which asks for at least three
    // refreshes.
    EXPECT_GE(history->refreshes, 3);
}

// Counterpart of the refusal in the previous test: once speech is playing, the same button
// shortens the typing instead of raising the busy toast.
TEST_F(ChatTurn, SendDuringASpokenReplySpeedsTheTypingUpInsteadOfRefusing) {
    server.On("POST", kText, Reply::Json(LlmReply("一二三四五六七八九十")));
    server.On("POST", kTts, Mp3Reply(3.0));
    Say("数数");
    ASSERT_TRUE(app.RunUntil([&] { return Voice(npc)->isPlaying(); }));
    app.RunFor(0.35);  // one character at 0.3 s per character
    EXPECT_EQ(bubble->text, "一");
    send->Click();     // empty field, but a turn runs: speeds up
    EXPECT_TRUE(engine::Toast::Shown().empty());
    EXPECT_TRUE(hub->_isTypeWordsSkip);
    // At most 0.25 s of the current wait is left, and nine characters at 0.01 s add 0.09 s, so
    // about 0.34 s is enough. At the normal pace the rest would need over 2.6 s and miss the
    // limit.
    ASSERT_TRUE(RunUntilIdle(0.6));  // the current wait, then nine characters at 0.01 s
    EXPECT_EQ(bubble->text, "一二三四五六七八九十");
    EXPECT_TRUE(Voice(npc)->isPlaying());  // the speech plays on
    // The flag must be cleared with the turn, or the next reply would be typed at the fast pace
    // from its start.
    EXPECT_FALSE(hub->_isTypeWordsSkip);
}

// Without speech there is no clip length to derive a pace from, so the pace comes from the
// character counts.
TEST_F(ChatTurn, TextModeTypesAtTheTextPaceAndRefusesASecondSend) {
    ChatPanelScipt::isChatVoiceEnable = false;
    // 6 characters before the tag is removed, 2 after: 0.05 * 6 / 2 = 0.15 s each.
    server.On("POST", kText, Reply::Json(LlmReply("(开心)好的")));
    Say("好吗");
    // The second history entry is the answer, so its arrival marks the start of the typing that
    // the next checks time.
    ASSERT_TRUE(app.RunUntil([&] { return hub->m_ChatHistory.size() == 2; }));
    app.RunFor(0.1);
    // At 0.1 s the first 0.15 s wait is still running; at 0.2 s one character is out, and the
    // second is due at 0.3 s.
    EXPECT_EQ(bubble->text, "");
    app.RunFor(0.1);
    EXPECT_EQ(bubble->text, "好");
    // The field is empty here too, but with no speech to accompany, a click during the turn is
    // refused rather than taken as a request to hurry.
    send->Click();
    EXPECT_EQ(engine::Toast::Last(), kBusy);
    ASSERT_TRUE(RunUntilIdle(0.2));
    EXPECT_EQ(bubble->text, "好的");
    EXPECT_EQ(server.Count(kTts), 0);
    EXPECT_TRUE(triggers->checked.empty());  // trigger words only for spoken replies
    EXPECT_EQ(sendLabel->text, "发送");
}

// Checks that the lines of a group reply are spoken one after another, each with its own request,
// clip and character, while the whole reply stays one turn and one history entry.
TEST_F(ChatTurn, AGroupReplyPlaysEachLineInItsSpeakersVoiceInTurn) {
    auto* aki = env.npcs->Add("Aki", 8);
    env.npcs->extras = {aki};
    // Aki is found by name among the extra characters, while Mio is the current one, so the two
    // lines take different routes to a voice.
    std::string lines = R"([{"name":"Aki","content":"我先说","emo":20},{"name":"Mio","content":"我后说","emo":10}])";
    server.On("POST", kText, Reply::Json(LlmReply(lines, 0, 1)));
    // Encoded up front: the virtual clock runs on while a reply is on its way, so the waits for
    // replies below are on the events, with room for a slow machine, not on the time they take.
    const std::string akiMp3 = AsString(EncodeToneMp3(0.6)), mioMp3 = AsString(EncodeToneMp3(0.9));
    server.On("POST", kTts, [&](const ReceivedRequest& req) {
        // The voice is picked by the requested id, so the clip lengths of 0.6 s and 0.9 s reveal
        // whose speech was asked for.
        bool akiVoice = (*req.Json())["npcId"] == 8;
        return Reply::Bytes(akiVoice ? akiMp3 : mioMp3, "audio/mpeg");
    });
    Say("大家好");
    ASSERT_TRUE(app.RunUntil([&] { return Voice(aki)->isPlaying(); }, 60.0));
    EXPECT_FALSE(Voice(npc)->isPlaying());
    // Checked while Aki is speaking: the first line's emotion has gone to its speaker, and nothing
    // has been set for the line still to come.
    EXPECT_EQ(env.npcs->targetEmotions, (std::vector<std::pair<std::string, int>>{{"Aki", 20}}));
    const std::string akiName = "<color=#E7C457><b>Aki</b></color>：";
    const std::string mioName = "<color=#E7C457><b>Mio</b></color>：";
    // The history gets the full reply at once, before Mio speaks. Each line in it ends with a
    // newline, whereas the finished bubble has none after the last line.
    EXPECT_EQ(HistoryTexts().back(), "assistant:" + akiName + "我先说\n" + mioName + "我后说\n");
    EXPECT_TRUE(hub->isChatting);

    ASSERT_TRUE(app.RunUntil([&] { return Voice(npc)->isPlaying(); }, 60.0));
    EXPECT_FALSE(Voice(aki)->isPlaying());
    EXPECT_NEAR(Voice(npc)->clip->length(), 0.9f, 0.03f);
    // Searching backwards from position 0 tests for a prefix. The last character of Aki's line is
    // left out because it may still be untyped when the next clip starts.
    EXPECT_EQ(bubble->text.rfind(akiName + "我先", 0), 0u);  // Aki's line is (nearly) typed out
    ASSERT_TRUE(RunUntilIdle(2.0));
    EXPECT_EQ(bubble->text, akiName + "我先说\n" + mioName + "我后说");

    auto requests = server.Requests(kTts);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ((*requests[0].Json())["text"], "我先说");
    EXPECT_EQ((*requests[0].Json())["npcId"], 8);
    // The second request must carry the current character's id, which is 7 for Mio.
    EXPECT_EQ((*requests[1].Json())["npcId"], 7);  // -1: the current character's voice
    EXPECT_EQ(env.npcs->states.back(), 0);
}

// One failed synthesis may cost a line its sound but not its text, and it must not stop the lines
// after it.
TEST_F(ChatTurn, AGroupLineWhoseSpeechFailsIsTypedAndTheNextFollows) {
    std::string lines = R"([{"name":"Mio","content":"第一","emo":0},{"name":"Mio","content":"第二","emo":0}])";
    server.On("POST", kText, Reply::Json(LlmReply(lines, 0, 1)));
    int calls = 0;
    const std::string mp3 = AsString(EncodeToneMp3(0.4));
    server.On("POST", kTts, [&](const ReceivedRequest&) {
        // Only the first request fails. Two requests in total for two lines, checked at the end,
        // show that the failed one is not repeated.
        return ++calls == 1 ? Reply::Status(500) : Reply::Bytes(mp3, "audio/mpeg");
    });
    Say("嗨");
    ASSERT_TRUE(RunUntilIdle());
    const std::string name = "<color=#E7C457><b>Mio</b></color>：";
    EXPECT_EQ(bubble->text, name + "第一\n" + name + "第二");
    EXPECT_EQ(server.Count(kTts), 2);
}

// The group flag is set but the answer cannot be read as a list of lines. The turn must still
// finish, with an empty assistant entry and no speech request.
TEST_F(ChatTurn, AGroupReplyThatIsNoArrayEndsTheTurnWithAnEmptyEntry) {
    server.On("POST", kText, Reply::Json(LlmReply("not an array", 0, 1)));
    Say("嗨");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(HistoryTexts().back(), "assistant:");
    EXPECT_EQ(server.Count(kTts), 0);
}

// Runs one turn per kind of speech failure on the same hub, so a turn that fails to clean up after
// itself would also spoil the cases after it.
TEST_F(ChatTurn, TheTurnEndsAndTheNextStartsWhateverTheSpeechRequestDoes) {
    std::string deadUrl;
    {
        // Started just to obtain an address: when the block ends the server is gone, and requests
        // to its URL meet nobody.
        FakeBackend gone;
        deadUrl = gone.BaseUrl();
    }
    // An empty reply stands for the unreachable server; that case redirects the URL instead of
    // registering an answer.
    struct Case { const char* name; std::optional<Reply> reply; };
    const Case cases[] = {
        {"server down", std::nullopt},
        {"HTTP 500", Reply::Status(500, "oops")},
        {"time-out", Reply::NeverAnswer()},
        {"dropped", Reply::Drop()},
        {"broken reply", Reply::Json(R"({"code":500,"message":"quota")")},
        {"no bytes", Reply::Bytes("", "audio/mpeg")},
        {"not audio", Reply::Bytes(std::string(4000, '\x5a'), "audio/mpeg")},
    };
    // The URL is static, so the working value is kept here and put back after the loop for the
    // tests that follow.
    const std::string ttsUrl = ParloraSettings::TTS_URL;
    server.On("POST", kText, Reply::Json(LlmReply("好的")));
    int turns = 0;
    for (const Case& c : cases) {
        // Registering the route again for each case changes the reply it gives from then on.
        if (c.reply) server.On("POST", kTts, *c.reply);
        ParloraSettings::TTS_URL = c.reply ? ttsUrl : deadUrl + "/api/front/ai/chat/tts";
        Say("第" + std::to_string(++turns) + "次");
        ASSERT_TRUE(hub->isChatting) << c.name;
        // The limit has to exceed the speech time-out. The desk pet test shows a turn still
        // waiting after 12 s and finished within 10 s more.
        EXPECT_TRUE(RunUntilIdle(25.0)) << c.name;
        EXPECT_EQ(bubble->text, "好的") << c.name;  // typed without speech
        EXPECT_FALSE(Voice(npc)->isPlaying()) << c.name;
        EXPECT_EQ(env.npcs->states.back(), 0) << c.name;
    }
    ParloraSettings::TTS_URL = ttsUrl;
    EXPECT_EQ(server.Count(kText), turns);
    // Each turn adds a user line and an answer, so the seven cases leave 14 entries, whatever
    // happened to the speech.
    EXPECT_EQ(hub->m_ChatHistory.size(), 2u * turns);
}

// Guards against two overlapping syntheses mixing up their audio although they share one temp file
// name. The different lengths, 2.0 s and 0.5 s, tell the clips apart.
TEST_F(ChatTurn, TwoSynthesesInARowEachPlayTheirOwnAudio) {
    // A reply to the operator's line comes while the user's turn is still being synthesised;
    // both go through "lastaudiotemp", the first answer last.
    server.On("POST", kText, [&](const ReceivedRequest& req) {
        // Two queries share the route, so the answer is chosen by the query text; the speech
        // handler below then recognises the user's turn by that answer.
        bool user = (*req.Json())["query"] == "你好";
        return Reply::Json(LlmReply(user ? "甲甲甲" : "乙"));
    });
    server.On("POST", kTts, [&](const ReceivedRequest& req) {
        bool first = (*req.Json())["text"] == "甲甲甲";
        Reply reply = Reply::Bytes(AsString(EncodeToneMp3(first ? 2.0 : 0.5)), "audio/mpeg");
        // Holds the longer clip back so that the operator's short one is ready first, although the
        // user's turn began earlier.
        if (first) reply.Delay(0.25);
        return reply;
    });
    Say("你好");
    // The operator's line goes through while the user's turn is running; it is not refused like a
    // second typed message.
    hub->chatNPCManual("主播说话");
    ASSERT_TRUE(app.RunUntil([&] { return log.CountContaining("音频时长：") == 2; }, 20.0));
    std::vector<std::string> lengths;
    for (const auto& m : log.messages())
        if (m.rfind("音频时长：", 0) == 0) lengths.push_back(m);
    // The order shows the short clip handled first. If the second answer had overwritten the file
    // before the first was read, both lengths would be equal.
    EXPECT_EQ(lengths, (std::vector<std::string>{"音频时长：0.5", "音频时长：2"}));
    EXPECT_NEAR(Voice(npc)->clip->length(), 2.0f, 0.03f);  // the user's answer plays last
    ASSERT_TRUE(RunUntilIdle(5.0));
    // The shared file ends up with the audio that arrived last. The comparison relies on encoding
    // the same tone twice giving the same bytes.
    EXPECT_EQ(ReadFile(app.dataPath() + "/lastaudiotemp.mp3"), AsString(EncodeToneMp3(2.0)));
}

TEST_F(ChatTurn, EmptyInputDoesNothingAndInteractionsAreIgnoredDuringATurn) {
    // An empty field with no turn running has no effect at all, not even a toast.
    send->Click();
    EXPECT_FALSE(hub->isChatting);
    EXPECT_TRUE(engine::Toast::Shown().empty());

    server.On("POST", kText, Reply::Json(LlmReply("嗯")));
    server.On("POST", kTts, Mp3Reply(0.3));
    Say("  ");  // spaces are sent
    EXPECT_TRUE(hub->isChatting);
    hub->SendInteractChat("我摸了摸你", 1);  // ignored silently
    // One entry, the user's spaces, means that the ignored interaction left no trace in the
    // history.
    EXPECT_EQ(hub->m_ChatHistory.size(), 1u);
    EXPECT_TRUE(engine::Toast::Shown().empty());
    ASSERT_TRUE(RunUntilIdle());

    hub->SendInteractChat("我摸了摸你", 1);
    // Index 2, because the first turn left a user line and an answer. An interaction is stored and
    // sent in parentheses, and its second argument becomes the type field.
    EXPECT_EQ(HistoryTexts()[2], "user:(我摸了摸你)");
    ASSERT_TRUE(RunUntilIdle());
    auto body = *server.Last(kText).Json();
    EXPECT_EQ(body["query"], "(我摸了摸你)");
    EXPECT_EQ(body["type"], 1);
    // The two spaces arrive untrimmed, so just a truly empty field is held back.
    EXPECT_EQ(server.Requests(kText)[0].Json().value()["query"], "  ");
}

// Removing the tag leaves zero characters, so there is no per-character time to work out. Speech
// is still requested once, and the turn has to end with an empty bubble.
TEST_F(ChatTurn, AReplyThatIsOnlyATagEndsTheTurnWithoutTyping) {
    server.On("POST", kText, Reply::Json(LlmReply("(开心)")));
    server.On("POST", kTts, Mp3Reply(0.5));
    Say("笑一个");
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kTts) == 1; }));
    ASSERT_TRUE(RunUntilIdle(1.0));
    EXPECT_EQ(bubble->text, "");
}

// When the model cannot be reached properly, a fixed sentence takes the place of the answer and
// passes through speech and typing like a normal one.
TEST_F(ChatTurn, AFailedModelRequestIsSpokenAsTheFallbackAndEndsTheTurn) {
    server.On("POST", kText, Reply::Status(500));
    server.On("POST", kTts, Mp3Reply(0.5));
    Say("在吗");
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kTts) == 1; }));
    EXPECT_EQ((*server.Last(kTts).Json())["text"], "一下不知道该怎么回答");
    ASSERT_TRUE(app.RunUntil([&] { return Voice(npc)->isPlaying(); }, 60.0));  // the reply is in
    ASSERT_TRUE(RunUntilIdle(2.0));
    EXPECT_EQ(bubble->text, "一下不知道该怎么回答");
}

TEST_F(ChatTurn, RecallCutsTheHistoryRefillsTheShortMemoryAndShowsTheLastEntry) {
    for (const char* text : {"一", "二", "三", "四", "五"})
        hub->m_ChatHistory.push_back(std::make_shared<ChatHistoryItem>(ChatHistoryItem::NewUserItem(text)));
    // This shared pointer keeps the item alive after the recall removes it from the history. The
    // second recall below can then pass a valid pointer that is simply no longer found.
    auto third = hub->m_ChatHistory[2];
    hub->RecallChatHistory(third.get());
    EXPECT_EQ(HistoryTexts(), (std::vector<std::string>{"user:一", "user:二"}));
    // The model's own memory has to be cut along with the visible history, or it would go on
    // answering from the recalled lines.
    auto& memory = hub->m_ChatSettings.m_ChatModel->m_DataList;
    ASSERT_EQ(memory.size(), 2u);
    EXPECT_EQ(memory[1].content, "二");
    EXPECT_EQ(bubble->text, "二");
    EXPECT_TRUE(log.Contains("已移除从该项开始及其后的所有对话历史,index=2"));

    hub->RecallChatHistory(third.get());  // no longer there
    EXPECT_EQ(engine::Toast::Last(), "对话回溯失败...");
    // A failed recall must leave the history as it was.
    EXPECT_EQ(hub->m_ChatHistory.size(), 2u);
}

TEST_F(ChatTurn, UpdateNPCTakesTheVoiceAndGivesTheActsAnimator) {
    auto* other = env.npcs->Add("Rin", 9);
    // A null character changes nothing: the previous voice stays, and no animator call appears in
    // the list below.
    hub->UpdateNPC(nullptr);
    EXPECT_EQ(hub->m_AudioSource.get(), Voice(npc));
    env.npcs->actPath = "Animation/Female/Controller/Sample_Sleep01";
    hub->UpdateNPC(other);
    EXPECT_EQ(hub->m_AudioSource.get(), Voice(other));
    // The first entry comes from SetUp, where no act path was set and the default animator was
    // used; with a path set, Rin gets that one instead.
    EXPECT_EQ(env.npcs->animatorCalls,
              (std::vector<std::string>{"default:Mio", "Animation/Female/Controller/Sample_Sleep01:Rin"}));
}

// The bubble's height depends on the wrapped text, and its hiding time must start at the end of
// the turn rather than at its beginning.
TEST_F(ChatTurn, InDeskPetModeTheBubbleIsSizedToTheTextAndHidesTenSecondsAfterIt) {
    StageModeFlags::s_isDeskPetMode = true;
    auto* image = bubble->transform()->parent()->gameObject();
    auto* bubbleBox = image->transform()->parent()->gameObject();
    auto* boxRect = bubbleBox->AddComponent<engine::RectTransform>();
    auto* imageRect = image->AddComponent<engine::RectTransform>();
    // With stretched anchors and these offsets the image is 20 units lower than its box, a margin
    // that the expected height has to include.
    imageRect->anchorMin = {0, 0};
    imageRect->anchorMax = {1, 1};
    imageRect->SetOffsetMin({0, 10});
    imageRect->SetOffsetMax({0, -10});
    bubble->gameObject()->AddComponent<engine::RectTransform>()->sizeDelta = {100, 30};
    // A width of 100 at size 20 fits five characters, so the seven-character answer takes two
    // lines.
    bubble->fontSize = 20;  // five characters a line
    // Hidden at the start, so that finding it active later proves the turn showed it.
    bubbleBox->SetActive(false);

    server.On("POST", kText, Reply::Json(LlmReply("一二三四五六七")));
    server.On("POST", kTts, Reply::NeverAnswer());
    Say("嗨");
    // Longer than the ten-second hiding delay on purpose: a timer running during the turn would
    // have hidden the bubble by now.
    app.RunFor(12.0);  // no speech yet: the turn runs and the timer stands still
    EXPECT_TRUE(hub->isChatting);
    EXPECT_FLOAT_EQ(hub->chatPanelDisappearTimer, 0.0f);
    ASSERT_TRUE(RunUntilIdle(10.0));  // the speech times out; the text is typed
    EXPECT_TRUE(bubbleBox->activeSelf());
    // Two lines of 20 plus the text's vertical offsets (10 - -10) plus 5.
    EXPECT_FLOAT_EQ(boxRect->rect().height, 20 * 2 + 20 + 5);
    // Together with the next step this makes 10.2 s, so the two checks lie just before and just
    // after the limit of ten seconds.
    app.RunFor(9.5);
    EXPECT_TRUE(bubbleBox->activeSelf());
    app.RunFor(0.7);
    EXPECT_FALSE(bubbleBox->activeSelf());
    StageModeFlags::s_isDeskPetMode = false;
}

TEST_F(ChatTurn, LastingCopiesOfSpeechFilesAndClipLoading) {
    auto mp3 = EncodeToneMp3(0.3);
    std::string temp = app.dataPath() + "/lastaudiotemp.mp3";
    { std::ofstream(temp, std::ios::binary) << AsString(mp3); }
    std::string copy = hub->getAudioClipFilePath(temp);
    // The name is built from the current character, the MD5 of the content and the old extension,
    // so the same speech by the same character maps to the same file.
    EXPECT_EQ(copy, app.dataPath() + "/Mio-" + MD5Util::GetFileMD5(temp) + ".mp3");
    EXPECT_EQ(ReadFile(copy), AsString(mp3));
    // Set back by an hour so that a second copy would change the time clearly, however coarse the
    // file system's clock is. The stamp is read back afterwards because the stored value may be
    // rounded.
    fs::last_write_time(copy, fs::file_time_type::clock::now() - std::chrono::hours(1));
    auto stamp = fs::last_write_time(copy);
    EXPECT_EQ(hub->getAudioClipFilePath(temp), copy);  // same path, copied once
    EXPECT_EQ(fs::last_write_time(copy), stamp);
    // An empty path and a missing file both give an empty string rather than a path that leads
    // nowhere.
    EXPECT_EQ(hub->getAudioClipFilePath(""), "");
    EXPECT_EQ(hub->getAudioClipFilePath(app.dataPath() + "/none.mp3"), "");

    // False means that no request was started, so there is nothing for a callback to report.
    EXPECT_FALSE(hub->requestAudioClip("", nullptr));
    EXPECT_EQ(engine::Toast::Last(), "错误，音频URI为空");
    int calls = 0;
    std::shared_ptr<engine::AudioClip> clip;
    EXPECT_TRUE(hub->requestAudioClip("file://" + copy, [&](std::shared_ptr<engine::AudioClip> c) {
        ++calls;
        clip = std::move(c);
    }));
    ASSERT_TRUE(app.RunUntil([&] { return calls == 1; }));
    ASSERT_TRUE(clip);
    // Plays the clip without typing and without starting a turn, which the idle flag below
    // confirms.
    hub->PlayVoiceNoType(clip);
    EXPECT_TRUE(Voice(npc)->isPlaying());
    EXPECT_FALSE(hub->isChatting);

    server.On("GET", "/missing.mp3", Reply::Status(404));
    // True tells the caller that the request has begun, not that it will succeed; the 404 arrives
    // later as a call with a null clip.
    EXPECT_TRUE(hub->requestAudioClip(server.BaseUrl() + "/missing.mp3", [&](std::shared_ptr<engine::AudioClip> c) {
        ++calls;
        clip = std::move(c);
    }));
    ASSERT_TRUE(app.RunUntil([&] { return calls == 2; }));
    EXPECT_FALSE(clip);
    EXPECT_TRUE(log.Contains("请求音频失败: HTTP/1.1 404 Not Found"));
}

// Covers a recognised sentence, silence, an error reported in the reply and a plain HTTP failure.
// In each case the recording must be removed and the field must show the outcome.
TEST_F(ChatTurn, RecognisedSpeechBecomesATurnAndTheRecordingIsDeletedWhateverTheOutcome) {
    const char* stt = "/api/front/ai/chat/stt/recognize";
    server.On("POST", kText, Reply::Json(LlmReply("嗯")));
    server.On("POST", kTts, Mp3Reply(0.3));
    // The shown text is expected in the field in all cases, and also as a toast when nothing was
    // sent.
    struct Case { Reply reply; std::string shown; bool sent; };
    const Case cases[] = {
        {Reply::Json(R"({"code":200,"message":"你好"})"), "你好", true},
        {Reply::Json(R"({"code":200,"message":""})"), "抱歉！未能检测到任何声音，请检查设备", false},
        {Reply::Json(R"({"code":500,"message":"格式错误"})"), "语音识别失败。原因：格式错误", false},
        {Reply::Status(500), "语音识别失败: HTTP/1.1 500 Internal Server Error", false},
    };
    int sent = 0;
    for (const Case& c : cases) {
        server.On("POST", stt, c.reply);
        std::string wav = app.dataPath() + "/utterance.wav";
        { std::ofstream(wav, std::ios::binary) << AsString(EncodeToneWav(0.2)); }
        hub->VadSTT(wav);
        // The file's disappearance serves as the end of the recognition, so a recording left
        // behind fails here through the time limit.
        ASSERT_TRUE(app.RunUntil([&] { return !fs::exists(wav); })) << c.shown;
        EXPECT_EQ(input->text(), c.shown);
        if (c.sent) {
            ++sent;
            EXPECT_TRUE(hub->isChatting);
            EXPECT_EQ(HistoryTexts().back(), "user:你好");
            ASSERT_TRUE(RunUntilIdle());
        } else {
            EXPECT_EQ(engine::Toast::Last(), c.shown);
            EXPECT_FALSE(hub->isChatting);
        }
    }
    // Just the first case counts as sent, so error messages placed in the field must not reach the
    // model as if they had been spoken.
    EXPECT_TRUE(app.RunUntil([&] { return server.Count(kText) == sent; }));
    auto upload = server.Last(stt);
    EXPECT_EQ(upload.Header("Authori-zation"), "token-123");
    ASSERT_TRUE(upload.Part("file"));
    EXPECT_EQ(upload.Part("file")->filename, "utterance.wav");
    EXPECT_EQ(upload.Part("file")->contentType, "application/octet-stream");
    // The file is deleted locally by now, so the uploaded bytes are compared with a freshly
    // encoded copy of the same tone.
    EXPECT_EQ(upload.Part("file")->data, AsString(EncodeToneWav(0.2)));
    EXPECT_EQ(upload.Part("format")->data, "wav");
}

TEST_F(ChatTurn, APushToTalkClipIsUploadedAsMp3) {
    const char* stt = "/api/front/ai/chat/stt/recognize";
    server.On("POST", stt, Reply::Json(R"({"code":200,"message":""})"));
    // 30 * 8000 samples in one channel at 8000 Hz make 30 s, the length expected from the decoded
    // upload below.
    hub->AcceptClip(engine::AudioClip::Create("rec", 30 * 8000, 1, 8000));
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(stt) == 1; }));
    auto upload = server.Last(stt);
    EXPECT_EQ(upload.Part("format")->data, "mp3");
    const std::string name = upload.Part("file")->filename;
    EXPECT_EQ(name.rfind("voice-", 0), 0u);
    EXPECT_TRUE(StringUtil::isExtension(name, ".mp3"));
    std::vector<std::uint8_t> mp3(upload.Part("file")->data.begin(), upload.Part("file")->data.end());
    auto clip = engine::AudioClip::DecodeMp3(mp3);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 30.0f, 0.5f);
    // Arrival at the server comes before the client has dealt with the answer, so the clean-up
    // gets a moment before the folder is searched.
    app.RunFor(0.2);
    for (const auto& entry : fs::directory_iterator(app.dataPath()))  // neither WAV nor MP3 is left
        EXPECT_EQ(entry.path().filename().string().rfind("voice-", 0), std::string::npos) << entry.path();
}

// The vision endpoint needs both a picture and a visible preview. The three steps take away one
// condition at a time, with the text endpoint as the way back.
TEST_F(ChatTurn, WithTheCameraPreviewShownAnUtteranceGoesToTheVisionEndpoint) {
    const char* vision = "/api/front/ai/chat/vision";
    ChatPanelScipt::isChatVoiceEnable = false;
    server.On("POST", kText, Reply::Json(LlmReply("文字")));
    server.On("POST", vision, Reply::Json(LlmReply("看到了")));
    auto* preview = GameObject::Create("Preview")->AddComponent<engine::RawImage>();
    hub->_visionChatRawImage = preview;

    hub->DealingTextCallback("这是什么");  // no picture yet: the text endpoint
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(server.Count(vision), 0);
    EXPECT_EQ(input->text(), "这是什么");  // the sent utterance stays visible

    preview->texture = std::make_shared<engine::Texture2D>(8, 8, engine::TextureFormat::RGBA32, false);
    hub->DealingTextCallback("这是什么");
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(server.Count(vision), 1);
    auto body = *server.Last(vision).Json();
    auto jpeg = engine::Base64::Decode(body["image"].get<std::string>());
    ASSERT_TRUE(jpeg);
    // A JPEG stream begins with the bytes FF D8, so these two checks prove the format without
    // comparing pixels.
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);
    EXPECT_EQ(HistoryTexts().back(), "assistant:看到了");

    // The texture is still assigned, so it is the hidden object alone that sends this line to the
    // text endpoint.
    preview->gameObject()->SetActive(false);  // hidden preview: text again
    hub->DealingTextCallback("还有吗");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(server.Count(vision), 1);
}

TEST_F(ChatTurn, DuringADramaARecognisedLineIsAutomaticAndARefusedOneStaysInTheField) {
    ChatPanelScipt::isChatVoiceEnable = false;
    server.On("POST", kText, Reply::Json(LlmReply("嗯")));
    drama->id = 3;
    hub->SendData(std::string("开场白"));
    // A line passed straight to the hub during a drama marks the turn as automatic, while one
    // typed by the user clears the mark.
    EXPECT_TRUE(hub->isAutoDramaCallback);
    hub->SendData(std::string("第二句"));  // during the turn: refused
    EXPECT_EQ(engine::Toast::Last(), kBusy);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(drama->callbacks.empty());  // automatic turn: only the progress is refreshed
    // One refresh for two lines: the refused one started no turn and so left no trace on the
    // panel.
    EXPECT_EQ(drama->progressRefreshes, 1);

    Say("我错了");
    EXPECT_FALSE(hub->isAutoDramaCallback);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(drama->callbacks.size(), 1u);
    EXPECT_EQ(server.Last(kText).Json().value()["dramaId"], 3);
}

// A panel given to the hub after it started is the one the client scores.
TEST_F(ChatTurn, ADramaPanelSetLateScoresTheReply) {
    ChatPanelScipt::isChatVoiceEnable = false;
    // Built by hand because LlmReply has no score fields. The answer still travels as a dumped
    // string inside the envelope.
    engine::json::Value doc = {{"answer", "哼"}, {"score", 3}, {"sumscore", 40}, {"maxscore", 100}};
    engine::json::Value envelope = {{"code", 200}, {"message", engine::json::Dump(doc)}, {"data", ""}};
    server.On("POST", kText, Reply::Json(engine::json::Dump(envelope)));
    auto late = std::make_shared<RecordingDrama>();
    late->id = 4;
    // Replaces the panel given in SetUp, after the hub has already been running; both the request
    // and the scoring must use the new one.
    hub->SetDramaChatPanelScript(late);
    Say("我错了");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(server.Last(kText).Json().value()["dramaId"], 4);
    EXPECT_EQ(late->score, 3);
    ASSERT_EQ(late->callbacks.size(), 1u);
    // The model's memory keeps the score along with the answer: a score of 3 is written as +3, and
    // the sums 40 and 100 as 40/100.
    EXPECT_EQ(hub->m_ChatSettings.m_ChatModel->m_DataList.back().content, "Assistant:哼\n得分：+3\n原谅值：40/100");
    EXPECT_TRUE(drama->callbacks.empty());
}

namespace {
// Walks a slash-separated path below root, reusing children that exist and creating those that
// don't, and returns the last one. For "SettingGUI/ChatInfo" the slash is at 10, so the first name
// is ten characters long and the next starts at 11. An empty path returns root itself.
GameObject* Path(GameObject* root, const std::string& path) {
    GameObject* at = root;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        engine::Transform* child = at->transform()->Find(name);
        at = child ? child->gameObject() : GameObject::Create(name, at->transform());
        // Needed because adding 1 to npos wraps round to 0, which would start the walk again from
        // the beginning of the path.
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at;
}
}  // namespace

TEST_F(ChatTurn, EnablingAnotherChatPanelMovesTheHubToItsWidgetsAndKeepsTheBubbleText) {
    GameObject* panel;
    engine::Button* otherSend;
    engine::Text* otherBubble;
    engine::InputField* otherInput;
    {
        engine::BuildScope scope;
        panel = GameObject::Create("PortraitChat");
        // The three paths share "SettingGUI/ChatInfo", so Path has to reuse that branch for all
        // widgets to hang in one tree.
        otherInput = Path(panel, "SettingGUI/ChatInfo/PostGUI/Inputs/InputField/InputField")->AddComponent<engine::InputField>();
        otherBubble = Path(panel, "SettingGUI/ChatInfo/Panel/PostGUI/TextBack/Image/MsgText")->AddComponent<engine::Text>();
        otherSend = Path(panel, "SettingGUI/ChatInfo/PostGUI/Inputs/Commit/Button")->AddComponent<engine::Button>();
        panel->AddComponent<ChatPanelClickScript>()->chatSample = hub;
        // The panel starts inactive so that the later activation is the event that moves the hub
        // to it.
        panel->SetActive(false);
    }
    bubble->text = "上一句";
    panel->SetActive(true);
    EXPECT_EQ(hub->m_InputWord.get(), otherInput);
    EXPECT_EQ(otherBubble->text, "上一句");

    server.On("POST", kText, Reply::Json(LlmReply("嗯")));
    server.On("POST", kTts, Mp3Reply(0.2));
    input->Type("旧面板");
    // The text stays in the old field, but its button must have lost its link to the hub, or one
    // hub would serve two panels.
    send->Click();  // the old panel's button no longer sends
    EXPECT_FALSE(hub->isChatting);
    otherInput->Type("新面板");
    otherInput->EndEdit();  // the end of an edit sends too
    EXPECT_TRUE(hub->isChatting);
    EXPECT_EQ(HistoryTexts().back(), "user:新面板");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(otherBubble->text, "嗯");
}

// Speech can be requested without a conversation. The temp name decides whether a file is left
// behind, and the operator's line is shown like a reply although no turn is running.
TEST_F(ChatTurn, SpeechForOtherFeaturesAndTheOperatorsLine) {
    server.On("POST", kTts, Mp3Reply(0.4));
    std::shared_ptr<engine::AudioClip> greeting;
    hub->SpeakText("  你好  ", [&](std::shared_ptr<engine::AudioClip> clip, const std::string&) { greeting = clip; });
    ASSERT_TRUE(app.RunUntil([&] { return greeting != nullptr; }));
    EXPECT_EQ((*server.Last(kTts).Json())["text"], "你好");  // trimmed
    // No temp name was given, so the file used for replies must not appear.
    EXPECT_FALSE(fs::exists(app.dataPath() + "/lastaudiotemp.mp3"));

    int custom = 0;
    hub->SpeakText("铃声", [&](std::shared_ptr<engine::AudioClip>, const std::string&) { ++custom; },
                   ParloraSettings::NAME_CUSTOME_AUDDIO_TEMP);
    ASSERT_TRUE(app.RunUntil([&] { return custom == 1; }));
    EXPECT_EQ(ParloraSettings::sCustomAudioTempPath, app.dataPath() + "/customaudiotemp.mp3");

    // The operator's speech starts no turn but its typed display ends one.
    hub->SpeakTextManual("大家好");
    ASSERT_TRUE(app.RunUntil([&] { return Voice(npc)->isPlaying(); }));
    EXPECT_FALSE(hub->isChatting);
    // Typing follows the 0.4 s clip here too, so a limit of one second leaves room to spare.
    ASSERT_TRUE(app.RunUntil([&] { return bubble->text == "大家好"; }, 1.0));
    EXPECT_EQ(env.npcs->states.back(), 0);
    EXPECT_EQ(sendLabel->text, "发送");
}

// The bubble prefab depends on the position in the list and not on the role: all three entries are
// assistant lines, yet the first and the third get the user's bubble.
TEST_F(ChatTurn, TheOlderHistoryViewAlternatesBubblePrefabsByPosition) {
    GameObject *chatPanel, *historyPanel, *root, *userPrefab, *robotPrefab;
    {
        engine::BuildScope scope;
        chatPanel = GameObject::Create("ChatPanelOld");
        historyPanel = GameObject::Create("HistoryPanelOld");
        root = GameObject::Create("Content", historyPanel->transform());
        userPrefab = GameObject::Create("PostChat");
        userPrefab->AddComponent<ChatPrefab>()->m_Text = GameObject::Create("T", userPrefab->transform())->AddComponent<engine::Text>();
        robotPrefab = GameObject::Create("RobotChat");
        robotPrefab->AddComponent<ChatPrefab>()->m_Text = GameObject::Create("T", robotPrefab->transform())->AddComponent<engine::Text>();
        historyPanel->SetActive(false);
    }
    hub->m_ChatPanel = chatPanel;
    hub->m_HistoryPanel = historyPanel;
    hub->m_rootTrans = root->transform();
    hub->m_PostChatPrefab = userPrefab;
    hub->m_RobotChatPrefab = robotPrefab;
    auto* scroll = historyPanel->AddComponent<engine::ScrollRect>();
    hub->m_ScroTectObject = scroll;
    for (const char* text : {"a", "b", "c"})
        hub->m_ChatHistory.push_back(std::make_shared<ChatHistoryItem>(ChatHistoryItem::NewAssistantItem(text)));

    hub->OpenAndGetHistory();
    EXPECT_FALSE(chatPanel->activeSelf());
    EXPECT_TRUE(historyPanel->activeSelf());
    app.RunFor(0.1);
    ASSERT_EQ(root->transform()->childCount(), 3);
    std::vector<std::string> bubbles;
    for (int i = 0; i < 3; ++i) {
        auto* box = root->transform()->GetChild(i)->gameObject();
        bubbles.push_back(box->name + ":" + box->GetComponent<ChatPrefab>()->m_Text->text);
    }
    EXPECT_EQ(bubbles, (std::vector<std::string>{"PostChat(Clone):a", "RobotChat(Clone):b", "PostChat(Clone):c"}));
    // A vertical position of 0 is the bottom of the scroll view, where the newest entry is.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);

    // Opening the view again rebuilds it; without removing the old bubbles there would be six of
    // them.
    hub->OpenAndGetHistory();  // the old bubbles go
    app.RunFor(0.1);
    EXPECT_EQ(root->transform()->childCount(), 3);
    hub->BackChatMode();
    EXPECT_TRUE(chatPanel->activeSelf());
    EXPECT_FALSE(historyPanel->activeSelf());
}

// Repeats the pacing check with recorded speech of unknown length, so the expected times are
// fractions of the clip rather than fixed seconds.
TEST_F(ChatTurn, ARealRecordedVoiceIsPlayedAndPacesTheBubble) {
    auto path = AudioFixture("audio/voice0000.mp3");
    if (!path) GTEST_SKIP() << "set PARLORA_FIXTURES to the shared fixtures folder";
    server.On("POST", kText, Reply::Json(LlmReply("欢迎回来")));
    server.On("POST", kTts, Reply::Bytes(ReadFile(*path), "audio/mpeg"));
    Say("我回来了");
    ASSERT_TRUE(app.RunUntil([&] { return Voice(npc)->isPlaying(); }));
    const float length = Voice(npc)->clip->length();
    ASSERT_GT(length, 0.2f);
    // The received bytes must reach the disk unchanged, not decoded and encoded again.
    EXPECT_EQ(ReadFile(app.dataPath() + "/lastaudiotemp.mp3"), ReadFile(*path));
    app.RunFor(length * 0.6);
    // Four characters fall due at 25, 50, 75 and 100 % of the clip, so 60 % lies safely between
    // the second and the third.
    EXPECT_EQ(bubble->text, "欢迎");  // two of four characters after 60 % of the speech
    ASSERT_TRUE(RunUntilIdle(length));
    EXPECT_EQ(bubble->text, "欢迎回来");
}

namespace {
// Stands in for the microphone. Stopping hands over a clip of one second at once, inside the call,
// so releasing the button leads straight on to the upload.
class FakeRecorder : public VoiceInputs {
public:
    int starts = 0;
    void StartRecordAudio() override { ++starts; }
    void StopRecordAudio(std::function<void(std::shared_ptr<engine::AudioClip>)> callback) override {
        callback(engine::AudioClip::Create("rec", 8000, 1, 8000));
    }
};
}  // namespace

// Does without the fixture because the recorder and the talk button have to be assigned while the
// hub is being built, and SetUp builds a hub without them.
TEST(ChatSampleVoiceButton, HoldingTheHubsOwnButtonRecordsAndReleasingUploads) {
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    ChatEnvironment env;
    server.On("POST", "/api/front/ai/chat/stt/recognize", Reply::Json(R"({"code":200,"message":""})"));
    ChatSample* hub;
    FakeRecorder* recorder;
    engine::InputField* input;
    {
        engine::BuildScope scope;
        auto* agent = GameObject::Create("ChatAgent");
        hub = agent->AddComponent<ChatSample>();
        recorder = agent->AddComponent<FakeRecorder>();
        hub->m_VoiceInputs = recorder;
        hub->m_VoiceInputBotton = GameObject::Create("Talk")->AddComponent<engine::Button>();
        input = GameObject::Create("Input")->AddComponent<engine::InputField>();
        hub->m_InputWord = input;
    }
    // The test adds no trigger itself, so finding one shows that the hub attached it to the button
    // it was given.
    auto* trigger = hub->m_VoiceInputBotton->GetComponent<engine::EventTrigger>();
    ASSERT_TRUE(trigger);
    trigger->PointerDown();
    EXPECT_EQ(recorder->starts, 1);
    EXPECT_EQ(input->text(), "开始录音...");
    trigger->PointerUp();
    // Still shows the progress message because no app time has passed since the release, so no
    // recognition result has been handled.
    EXPECT_EQ(input->text(), "录音结束，正在识别...");
    ASSERT_TRUE(app.RunUntil([&] { return server.Count("/api/front/ai/chat/stt/recognize") == 1; }));
    EXPECT_EQ(server.Last("/api/front/ai/chat/stt/recognize").Part("format")->data, "mp3");
}

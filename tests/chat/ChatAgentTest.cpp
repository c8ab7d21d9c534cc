/*
 * Drives ChatAgent from typed or recognised text to the server's reply and its typing in the
 * bubble. The model and speech components talk to a fake backend, while recognition is replaced by
 * a stub with a fixed answer. The tests read the outcome from the shared history, the text fields
 * and the request counts, and advance time by hand to check the typing pace and the tip's
 * lifetime.
 */
#include "chat/ChatAgent.h"

#include <gtest/gtest.h>

#include "ChatRig.h"
#include "chat/KivoLLM.h"
#include "chat/KivoTTS.h"
#include "engine/Json.h"
#include "engine/Scene.h"

using engine::GameObject;

namespace {

const char* kText = "/api/front/ai/chat/text";
const char* kTts = "/api/front/ai/chat/tts";

// Ignores the audio and calls back before returning, so a test can check the result straight after
// handing over a clip or bytes, even a null clip.
class FixedSTT : public STT {
public:
    std::string text = "听到了";
    int calls = 0;
    void SpeechToText(std::shared_ptr<engine::AudioClip>, std::function<void(const std::string&)> callback) override {
        ++calls;
        callback(text);
    }
    void SpeechToText(const std::vector<std::uint8_t>&, std::function<void(const std::string&)> callback) override {
        ++calls;
        callback(text);
    }
};

class OlderAgent : public ::testing::Test {
protected:
    // The server must be declared before the app: members are initialised in this order and the
    // app takes the server's address.
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    ChatEnvironment env;
    ChatAgent* agent = nullptr;
    engine::InputField* input = nullptr;
    engine::Text* bubble = nullptr;
    engine::Text* tips = nullptr;
    engine::Button* send = nullptr;
    FixedSTT* stt = nullptr;

    void SetUp() override {
        // Lives until the end of SetUp, so the agent's references are all assigned before the
        // scope closes.
        engine::BuildScope scope;
        auto* go = GameObject::Create("OldAgent");
        auto* llm = go->AddComponent<KivoLLM>();
        auto* tts = go->AddComponent<KivoTTS>();
        stt = go->AddComponent<FixedSTT>();
        input = GameObject::Create("Input")->AddComponent<engine::InputField>();
        bubble = GameObject::Create("Bubble")->AddComponent<engine::Text>();
        tips = GameObject::Create("Tips")->AddComponent<engine::Text>();
        send = GameObject::Create("Send")->AddComponent<engine::Button>();
        agent = go->AddComponent<ChatAgent>();
        agent->m_ChatSettings.m_ChatModel = llm;
        agent->m_ChatSettings.m_TextToSpeech = tts;
        agent->m_ChatSettings.m_SpeechToText = stt;
        agent->m_InputWord = input;
        agent->m_TextBack = bubble;
        agent->m_RecordTips = tips;
        agent->m_CommitMsgBtn = send;
        agent->m_AudioSource = go->AddComponent<engine::AudioSource>();
    }
};

std::string Answer(const std::string& answer) {
    engine::json::Value doc = {{"answer", answer}, {"emo", 0}};
    // The message field holds the reply document as JSON text, not as a nested object, so it is
    // dumped twice.
    return engine::json::Dump(engine::json::Value{{"code", 200}, {"message", engine::json::Dump(doc)}, {"data", ""}});
}

}  // namespace

TEST_F(OlderAgent, SendsWithoutTurnStateAndTypesTheTrimmedReplyAtItsOwnPace) {
    EXPECT_EQ(ChatAgent::Instance, agent);
    server.On("POST", kText, Reply::Json(Answer("  你好呀  ")));
    // Speech fails on purpose; the reply must still be typed without audio.
    server.On("POST", kTts, Reply::Status(500));
    send->Click();  // empty: nothing
    EXPECT_EQ(server.Count(kText), 0);
    EXPECT_TRUE(agent->m_ChatHistory.empty());

    input->Type("在吗");
    send->Click();
    EXPECT_EQ(input->text(), "");
    EXPECT_EQ(bubble->text, "正在思考中...");
    agent->SendData("还在吗");  // a second text while the first is pending goes too
    // Four entries are two questions and two answers. Both questions were sent before a reply
    // came, so they take places 0 and 1.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kText) == 2 && agent->m_ChatHistory.size() == 4; }, 30.0));
    // Speech is asked for whatever the voice settings.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kTts) == 2; }, 30.0));
    EXPECT_EQ((*server.Last(kText).Json())["dramaId"], -1);
    EXPECT_EQ(agent->m_ChatHistory[0], "在吗");
    EXPECT_EQ(agent->m_ChatHistory[1], "还在吗");
    EXPECT_EQ(agent->m_ChatHistory[2], "你好呀");

    ASSERT_TRUE(app.RunUntil([&] { return bubble->text == "你好呀"; }, 10.0));

    // One character every 0.2 s, emotion tags left out.
    agent->PlayVoice(nullptr, "一二三");
    EXPECT_EQ(bubble->text, "一");
    app.RunFor(0.21);
    EXPECT_EQ(bubble->text, "一二");
    app.RunFor(0.21);
    EXPECT_EQ(bubble->text, "一二三");
}

TEST_F(OlderAgent, RecognisedTextIsSentOrPutInTheFieldAndTheTipClearsAfterThreeSeconds) {
    server.On("POST", kText, Reply::Json(Answer("嗯")));
    server.On("POST", kTts, Reply::Status(500));
    agent->AcceptData({1, 2, 3});
    EXPECT_EQ(stt->calls, 1);
    EXPECT_EQ(tips->text, "听到了");
    EXPECT_EQ(agent->m_ChatHistory.front(), "听到了");
    // 2.9 s and then 0.2 s bracket the 3 s limit from both sides.
    app.RunFor(2.9);
    EXPECT_EQ(tips->text, "听到了");
    app.RunFor(0.2);
    EXPECT_EQ(tips->text, "");

    // The first exchange must finish before automatic sending is turned off, so that the final
    // size of 2 shows that "留着" was added to the field and not to the history.
    ASSERT_TRUE(app.RunUntil([&] { return agent->m_ChatHistory.size() == 2; }, 10.0));
    agent->m_AutoSend = false;
    stt->text = "留着";
    agent->AcceptClip(nullptr);
    EXPECT_EQ(input->text(), "留着");
    app.RunFor(0.5);
    EXPECT_EQ(agent->m_ChatHistory.size(), 2u);
    EXPECT_EQ(server.Count(kText), 1);
}

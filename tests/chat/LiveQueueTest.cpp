#include <gtest/gtest.h>

#include "AudioWriter.h"
#include "ChatRig.h"
#include "chat/ChatPanelScipt.h"
#include "chat/ChatSample.h"
#include "chat/DialogueLogger.h"
#include "chat/KivoLLM.h"
#include "chat/KivoTTS.h"
#include "engine/Scene.h"

using engine::GameObject;

namespace {

const char* kText = "/api/front/ai/chat/text";
const char* kTts = "/api/front/ai/chat/tts";

std::string LlmReply(const std::string& answer) {
    engine::json::Value doc = {{"answer", answer}, {"emo", 0}, {"mode", 0}, {"isGroup", 0}};
    engine::json::Value envelope = {{"code", 200}, {"message", engine::json::Dump(doc)}, {"data", ""}};
    return engine::json::Dump(envelope);
}

class TriggerWords : public DanceTriggleWordList {
public:
    std::vector<std::string> checked;
    void CheckTriggleWord(const std::string& sentence) override { checked.push_back(sentence); }
};

// The hub as the main scene holds it, with a model that answers "答" + the prompt.
class LiveQueue : public ::testing::Test {
protected:
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    ChatEnvironment env;
    ChatSample* hub = nullptr;
    engine::Text* bubble = nullptr;
    engine::InputField* input = nullptr;
    engine::Button* send = nullptr;
    BuiltInPerformer* performer = nullptr;
    TriggerWords* triggers = nullptr;
    GameObject* npc = nullptr;
    DialogueLogger* logger = nullptr;

    void SetUp() override {
        ChatPanelScipt::isChatVoiceEnable = false;
        {
            engine::BuildScope scope;
            auto* agent = GameObject::Create("ChatAgent");
            hub = agent->AddComponent<ChatSample>();
            logger = agent->AddComponent<DialogueLogger>();
            hub->dialogueLogger = logger;
            hub->m_ChatSettings.m_ChatModel = agent->AddComponent<KivoLLM>();
            hub->m_ChatSettings.m_TextToSpeech = agent->AddComponent<KivoTTS>();
            performer = GameObject::Create("NPCDance")->AddComponent<BuiltInPerformer>();
            hub->npcDance = performer;
            triggers = GameObject::Create("Dances")->AddComponent<TriggerWords>();
            hub->danceListPanelScript = triggers;
            input = GameObject::Create("InputField")->AddComponent<engine::InputField>();
            bubble = GameObject::Create("MsgText")->AddComponent<engine::Text>();
            send = GameObject::Create("Button")->AddComponent<engine::Button>();
        }
        npc = env.npcs->Add("Mio", 7);
        env.npcs->current = npc;
        hub->UpdateNPC(npc);
        hub->UpdateChatPanel(input, bubble, send);
        server.On("POST", kText, [](const ReceivedRequest& r) {
            return Reply::Json(LlmReply("答" + (*r.Json())["query"].get<std::string>()));
        });
        app.Step(0.02);
    }

    std::vector<std::string> Prompts() const {
        std::vector<std::string> out;
        for (auto& r : server.Requests(kText)) out.push_back((*r.Json())["query"].get<std::string>());
        return out;
    }
    bool RunUntilDone(double limit = 60.0) {
        return app.RunUntil([&] { return !hub->isExecuting && hub->queue.empty() && !hub->isChatting; }, limit);
    }
};

}  // namespace

TEST_F(LiveQueue, HigherLevelsGoFirstInArrivalOrderAndTheTwentyFirstWaitingItemIsDropped) {
    hub->enqueueChatQueue("s0", "c0", 0);  // idle: starts at once
    EXPECT_TRUE(hub->isExecuting);
    hub->enqueueChatQueue("s3a", "c3a", 3);
    hub->enqueueChatQueue("s1", "c1", 1);
    hub->enqueueChatQueue("s3b", "c3b", 3);
    ASSERT_EQ(hub->getChatQueue().size(), 3u);
    EXPECT_EQ(hub->getChatQueue()[0].speaktext, "s3a");
    EXPECT_EQ(hub->getChatQueue()[1].speaktext, "s3b");

    ASSERT_TRUE(RunUntilDone());
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"c0", "c3a", "c3b", "c1"}));
    EXPECT_EQ(hub->m_ChatHistory.back()->content, "s1。答c1");
    EXPECT_EQ(bubble->text, "s1。答c1");
    ASSERT_FALSE(logger->dialogueList.empty());
    EXPECT_TRUE(logger->dialogueList.back().ends_with("/s1/答c1")) << logger->dialogueList.back();

    // While an item runs, 20 may wait; the 21st is dropped and the others keep their order.
    hub->enqueueChatQueue("first", "f", 0);
    for (int i = 0; i < 21; ++i) hub->enqueueChatQueue("w" + std::to_string(i), "p" + std::to_string(i), 0);
    ASSERT_EQ(hub->queue.size(), 20u);
    EXPECT_EQ(hub->queue.front().speaktext, "w0");
    EXPECT_EQ(hub->queue.back().speaktext, "w19");
    ASSERT_TRUE(RunUntilDone(300.0));
    EXPECT_EQ(server.Count(kText), 4 + 21);
    EXPECT_FALSE(hub->isExecuting);

    // After the last item the next one starts at once.
    hub->enqueueChatQueue("again", "a", 2);
    EXPECT_TRUE(hub->isExecuting);
}

TEST_F(LiveQueue, ASongHoldsTheQueueAndItsEndStartsTheHighestItem) {
    performer->isSinging = true;
    hub->enqueueChatQueue("low", "l", 0);
    hub->enqueueChatQueue("high", "h", 3);
    app.RunFor(1.0);
    EXPECT_FALSE(hub->isExecuting);
    EXPECT_EQ(server.Count(kText), 0);

    performer->isSinging = false;
    hub->execute();  // the stage's call at the end of the song
    EXPECT_TRUE(hub->isExecuting);
    ASSERT_TRUE(RunUntilDone());
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"h", "l"}));
}

TEST_F(LiveQueue, ItemsWaitForTheUsersOwnTurnAndOddItemsNeverStallTheQueue) {
    input->Type("我先说");
    send->Click();
    ASSERT_TRUE(hub->isChatting);
    hub->enqueueChatQueue("", "没有开场白", 0);  // no speak text: the answer alone
    hub->enqueueChatQueue("只说这句", "", 0);    // no prompt: the speak text alone
    hub->enqueueChatQueue("", "", 0);            // nothing at all
    hub->enqueueChatQueue("最后", "收尾", 0);
    EXPECT_FALSE(hub->isExecuting);  // the user's turn goes first

    ASSERT_TRUE(RunUntilDone());
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"我先说", "没有开场白", "收尾"}));
    std::vector<std::string> shown;
    for (auto& item : hub->m_ChatHistory) shown.push_back(item->content);
    EXPECT_EQ(shown, (std::vector<std::string>{"我先说", "答我先说", "答没有开场白", "只说这句", "最后。答收尾"}));
}

TEST_F(LiveQueue, SpokenItemsPlayTheirVoiceAndAFailedSpeechTypesTheAnswerAndGoesOn) {
    ChatPanelScipt::isChatVoiceEnable = true;
    server.On("POST", kTts, [](const ReceivedRequest& r) {
        const std::string text = (*r.Json())["text"].get<std::string>();
        if (text.rfind("坏", 0) == 0) return Reply::Status(500);
        return Reply::Bytes(AsString(EncodeToneMp3(0.6, 440.0)), "audio/mpeg");
    });
    hub->enqueueChatQueue("坏", "一", 1);
    hub->enqueueChatQueue("好", "二", 1);
    // The first item's speech fails: its answer alone is typed, and the next starts meanwhile.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kText) == 2; }));
    EXPECT_TRUE(hub->isChatting);
    ASSERT_TRUE(app.RunUntil([&] { return npc->GetComponent<engine::AudioSource>()->isPlaying(); }));
    EXPECT_EQ((*server.Last(kTts).Json())["text"], "好。答二");
    EXPECT_TRUE(hub->isExecuting);
    ASSERT_TRUE(RunUntilDone());
    app.RunFor(0.5);
    EXPECT_EQ(bubble->text, "好。答二");
    EXPECT_EQ(triggers->checked, (std::vector<std::string>{"答一", "答二"}));
}

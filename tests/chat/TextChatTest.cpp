#include "chat/TextChat.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ChatRig.h"
#include "chat/ChatPanelScipt.h"
#include "engine/Scene.h"
#include "chat/ChatSample.h"
#include "chat/KivoLLM.h"
#include "chat/VadPlugin.h"
#include "chat/DialogueLogger.h"
#include "engine/Application.h"
#include "engine/Json.h"
#include "engine/Text.h"
#include "engine/Toast.h"

using engine::GameObject;

namespace {

const char* kText = "/api/front/ai/chat/text";

class TextChatPanel : public ::testing::Test {
protected:
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    ChatEnvironment env;
    ChatSample* hub = nullptr;
    TextChat* panel = nullptr;
    engine::InputField* field = nullptr;
    engine::Button* send = nullptr;
    engine::Text* talk = nullptr;

    void SetUp() override {
        ChatPanelScipt::isChatVoiceEnable = false;
        {
            engine::BuildScope scope;
            auto* agent = GameObject::Create("ChatAgent");
            hub = agent->AddComponent<ChatSample>();
            hub->m_ChatSettings.m_ChatModel = agent->AddComponent<KivoLLM>();
            talk = GameObject::Create("Talk")->AddComponent<engine::Text>();
            hub->_talkMessage = talk;
            auto* root = GameObject::Create("TextChat");
            field = GameObject::Create("Input", root->transform())->AddComponent<engine::InputField>();
            send = GameObject::Create("Send", root->transform())->AddComponent<engine::Button>();
            panel = root->AddComponent<TextChat>();
            panel->_chatSample = hub;
            panel->_sendBtn = send;
            panel->_chatInputField = field;
        }
        auto* npc = env.npcs->Add("Mio", 7);
        env.npcs->current = npc;
        hub->UpdateNPC(npc);
        app.Step(0.02);
    }
    void TearDown() override { VadPlugin::isVading = false; }
};

std::string LlmReply(const std::string& answer) {
    engine::json::Value doc = {{"answer", answer}, {"emo", 10}, {"mode", 0}, {"isGroup", 0}};
    return engine::json::Dump(engine::json::Value{{"code", 200}, {"message", engine::json::Dump(doc)}, {"data", ""}});
}

}  // namespace

TEST_F(TextChatPanel, SendsTypedTextThroughTheHubAndRefusesEmptyOrBusy) {
    server.On("POST", kText, Reply::Json(LlmReply("好的")));

    send->Click();
    EXPECT_EQ(engine::Toast::Last(), "发送内容为空");
    EXPECT_EQ(server.Count(kText), 0);

    field->Type("你好");
    send->Click();
    EXPECT_EQ(field->text(), "");
    ASSERT_EQ(hub->m_ChatHistory.size(), 1u);
    EXPECT_EQ(hub->m_ChatHistory[0]->content, "你好");
    EXPECT_TRUE(hub->isChatting);

    // A second text while the turn runs is refused by the hub.
    field->Type("再说");
    send->Click();
    EXPECT_EQ(engine::Toast::Last(), "稍等片刻，上个提问还没完成");
    ASSERT_TRUE(app.RunUntil([&] { return !hub->isChatting; }, 30.0));
    EXPECT_EQ(server.Count(kText), 1);
    EXPECT_EQ(server.Last(kText).Header("Authori-zation"), "token-123");
}

TEST_F(TextChatPanel, TypingShowsTheInputLineOnlyWhileListeningAndIdle) {
    field->Type("a");
    EXPECT_EQ(talk->text, "");
    VadPlugin::isVading = true;
    field->Type("ab");
    EXPECT_EQ(talk->text, "输入中...");
    talk->text = "";
    hub->isChatting = true;
    field->Type("abc");
    EXPECT_EQ(talk->text, "");
    hub->isChatting = false;
}

TEST(DialogueLoggerTest, KeepsTheLatestStampedPairsInMemoryAndWritesNoFile) {
    TestApp app;
    DialogueLogger* logger = nullptr;
    {
        engine::BuildScope scope;
        logger = GameObject::Create("Logger")->AddComponent<DialogueLogger>();
    }
    EXPECT_EQ(DialogueLogger::sInstance, logger);
    const std::string dir = engine::Application::persistentDataPath();
    EXPECT_TRUE(logger->chatFilePath.starts_with(dir + "/Chat-") && logger->chatFilePath.ends_with(".txt"));
    EXPECT_TRUE(logger->logFilePath.starts_with(dir + "/Log-"));

    logger->AddDialogue("问", "答");
    ASSERT_EQ(logger->dialogueList.size(), 1u);
    const std::string& line = logger->dialogueList.back();
    // "yyyy-MM-dd HH:mm:ss/问/答"
    ASSERT_EQ(line.size(), 19u + std::string("/问/答").size()) << line;
    EXPECT_EQ(line[4], '-');
    EXPECT_EQ(line[10], ' ');
    EXPECT_EQ(line[13], ':');
    EXPECT_TRUE(line.ends_with("/问/答"));

    for (int i = 0; i < 500; ++i) logger->AddDialogue("q" + std::to_string(i), "a");
    EXPECT_EQ(logger->dialogueList.size(), DialogueLogger::kMaxLines);
    EXPECT_TRUE(logger->dialogueList.back().ends_with("/q499/a"));
    logger->AddDialogue(std::string("text"));
    DialogueLogger::Log("log");
    logger->WriteToFile();
    logger->WriteToFile(logger->chatFilePath, {"x"});
    app.RunFor(130.0);
    EXPECT_LT(logger->timer, DialogueLogger::WRITE_INTERVAL);
    EXPECT_FALSE(std::filesystem::exists(logger->chatFilePath));
    EXPECT_FALSE(std::filesystem::exists(logger->logFilePath));
}

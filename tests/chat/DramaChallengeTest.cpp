/*
 * Plays a drama challenge against a fake backend, from the opening line through scored rounds to a
 * win, a loss or a quit. The fixture builds a small scene by hand: a hub with its client, a chat
 * panel and the drama panel. A test calls Open, which shows the drama and waits for the opening
 * reply, then drives turns with Say or straight through the hub, and reads the labels, the panel's
 * counters and the last request body. A route's reply has to be registered before the action that
 * sends the request.
 */
#include "chat/DramaChatPanelScript.h"

#include <gtest/gtest.h>

#include "ChatRig.h"
#include "chat/ChatPanelScipt.h"
#include "engine/Scene.h"
#include "chat/ChatSample.h"
#include "chat/KivoLLM.h"
#include "engine/Button.h"
#include "engine/Json.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "shell/GlobalValue.h"
#include "shell/SelectDialog.h"

using engine::GameObject;

namespace {

const char* kText = "/api/front/ai/chat/text";

// The drama document is dumped to text and placed in the envelope's "message", so it travels as
// JSON inside a JSON string and takes two parses to read. The maximum score and the reward numbers
// are fixed; callers vary the answer, the scores, the status and the reward message.
std::string DramaReply(const std::string& answer, int score, int sumscore, int status = 0,
                       const std::string& reward = "") {
    engine::json::Value doc = {{"answer", answer},  {"score", score},         {"sumscore", sumscore},
                               {"maxscore", 10},    {"status", status},       {"rewardType", 2},
                               {"rewardValue", 50}, {"rewardBaseBefore", 0},  {"rewardBaseAfter", 50},
                               {"rewardMessage", reward}};
    return engine::json::Dump(engine::json::Value{{"code", 200}, {"message", engine::json::Dump(doc)}, {"data", ""}});
}

// Walks the path one name at a time and creates the nodes it does not find, so "TitleBg/ID" reuses
// the TitleBg made for "TitleBg/GroupTitle". An existing Text on the last node is returned as it
// is, which keeps a repeated call from adding a second one.
engine::Text* Label(const std::string& path, engine::Transform* root) {
    engine::Transform* parent = root;
    std::string rest = path;
    for (;;) {
        auto slash = rest.find('/');
        std::string name = rest.substr(0, slash);
        engine::Transform* next = parent->Find(name);
        if (!next) next = GameObject::Create(name, parent)->transform();
        parent = next;
        if (slash == std::string::npos) break;
        rest = rest.substr(slash + 1);
    }
    auto* text = parent->gameObject()->GetComponent<engine::Text>();
    return text ? text : parent->gameObject()->AddComponent<engine::Text>();
}

class DramaChallenge : public ::testing::Test {
protected:
    FakeBackend server;
    // The app takes its address from server, so server must stay declared above it: members are
    // built in this order and destroyed in reverse.
    TestApp app{server.BaseUrl()};
    ChatEnvironment env;
    ChatSample* hub = nullptr;
    KivoLLM* llm = nullptr;
    DramaChatPanelScript* drama = nullptr;
    engine::InputField* input = nullptr;
    engine::Button* send = nullptr;
    engine::Button* quit = nullptr;
    SelectDialog2* result = nullptr;
    engine::Button *resultOk = nullptr, *resultNo = nullptr;
    engine::Text* scoreValue = nullptr;
    engine::Slider* roundBar = nullptr;

    void SetUp() override {
        ChatPanelScipt::isChatVoiceEnable = false;
        {
            engine::BuildScope scope;
            auto* agent = GameObject::Create("ChatAgent");
            hub = agent->AddComponent<ChatSample>();
            llm = agent->AddComponent<KivoLLM>();
            hub->m_ChatSettings.m_ChatModel = llm;
            auto* panel = GameObject::Create("ChatPanel");
            input = GameObject::Create("InputField", panel->transform())->AddComponent<engine::InputField>();
            send = GameObject::Create("Button", panel->transform())->AddComponent<engine::Button>();
            GameObject::Create("Text", send->transform())->AddComponent<engine::Text>();

            auto* root = GameObject::Create("DramaChatPanel");
            for (const char* path : {"TitleBg/GroupTitle", "TitleBg/ID", "TitleBg/Titie", "TitleBg/SubTitie",
                                     "TitleBg/RoundProgressBar/Round", "TitleBg/ScoreProgressBar/Score"})
                Label(path, root->transform());
            // The loop above created RoundProgressBar as the parent of "Round", so this lookup
            // must come after it; before the loop there would be no node to add the slider to.
            roundBar = root->transform()->Find("TitleBg/RoundProgressBar")->gameObject()->AddComponent<engine::Slider>();
            auto* sceneBg = GameObject::Create("SceneBg", root->transform());
            quit = GameObject::Create("Quit", sceneBg->transform())->AddComponent<engine::Button>();
            auto* widget = GameObject::Create("Score", root->transform());
            scoreValue = GameObject::Create("ScoreValue", widget->transform())->AddComponent<engine::Text>();
            auto* resultGo = GameObject::Create("Result", root->transform());
            auto* dialogGo = GameObject::Create("ResultDialog", resultGo->transform());
            result = dialogGo->AddComponent<SelectDialog2>();
            result->titleText = GameObject::Create("Title", dialogGo->transform())->AddComponent<engine::Text>();
            result->messageText = GameObject::Create("Msg", dialogGo->transform())->AddComponent<engine::Text>();
            resultOk = GameObject::Create("Ok", dialogGo->transform())->AddComponent<engine::Button>();
            resultNo = GameObject::Create("No", dialogGo->transform())->AddComponent<engine::Button>();
            result->confirmButton = resultOk;
            result->cancelButton = resultNo;
            drama = root->AddComponent<DramaChatPanelScript>();
            drama->chatSample = hub;
            drama->scoreWidget = widget;
            drama->resultPanel = resultGo;
            // Both objects start hidden, so a later check that the dialog is active in the
            // hierarchy proves that the panel was shown and that the result was opened.
            resultGo->SetActive(false);
            root->SetActive(false);
        }
        hub->SetDramaChatPanelScript(std::make_shared<DramaChatPanelRef>(engine::Ref<DramaChatPanelScript>(drama)));
        auto* npc = env.npcs->Add("Mio", 7);
        env.npcs->current = npc;
        hub->UpdateNPC(npc);
        hub->UpdateChatPanel(input, nullptr, send);
        app.Step(0.02);
    }

    std::string Text(const std::string& path) const {
        return drama->transform()->Find(path)->gameObject()->GetComponent<engine::Text>()->text;
    }
    // Call this after a turn has started, because an idle hub already meets the condition. It
    // returns whether the hub became idle within the limit.
    bool Idle(double limit = 30.0) { return app.RunUntil([&] { return !hub->isChatting; }, limit); }
    // One typed turn: the reply replaces the route's earlier one before the click sends the
    // request. A failed ASSERT leaves only this helper, not the calling test, and it needs a void
    // return type.
    void Say(const std::string& text, const std::string& reply) {
        server.On("POST", kText, Reply::Json(reply));
        input->Type(text);
        send->Click();
        ASSERT_TRUE(Idle());
    }
    void Open() {
        server.On("POST", kText, Reply::Json(DramaReply("哼", 0, 0)));
        // Drama 12 with 6 rounds and a target of 10, the numbers behind "(0/6)" and "/10)" in the
        // labels.
        drama->Show("吵架", 12, "迟到", "你又迟到了", 6, 10);
        ASSERT_TRUE(Idle());
    }
};

}  // namespace

TEST_F(DramaChallenge, ShowClearsTheChatAndSendsTheOpeningLineAsAnAutomaticTurn) {
    hub->m_ChatHistory.push_back(std::make_shared<ChatHistoryItem>(ChatHistoryItem::NewUserItem("旧的")));
    // The hub and the client keep separate histories, so both are seeded with an old line. The
    // empty "history" in the request and the new first item in the hub then show that Show cleared
    // each of them.
    llm->m_DataList = {{"user", "旧的"}};
    Open();
    EXPECT_TRUE(GlobalValue::isDramaMode);
    EXPECT_EQ(Text("TitleBg/GroupTitle"), "吵架");
    EXPECT_EQ(Text("TitleBg/ID"), "12");
    EXPECT_EQ(Text("TitleBg/Titie"), "迟到");
    EXPECT_EQ(Text("TitleBg/SubTitie"), "你又迟到了");
    auto opening = *server.Last(kText).Json();
    EXPECT_EQ(opening["query"], "怎么啦");
    EXPECT_EQ(opening["dramaId"], 12);
    EXPECT_EQ(opening["history"].size(), 0u);
    EXPECT_EQ(hub->m_ChatHistory.front()->content, "怎么啦");
    EXPECT_EQ(drama->round, 0);  // the opening reply counts no round
    EXPECT_EQ(Text("TitleBg/RoundProgressBar/Round"), "(0/6)");
}

TEST_F(DramaChallenge, TypedLinesCountRoundsAndShowTheirScoreInColour) {
    Open();
    // A negative score is red, zero and above are green, and a plus sign appears only above zero.
    const std::vector<std::pair<int, std::string>> rounds = {
        {-3, "<color=#B91511>原谅值:-3</color>"},
        {0, "<color=#50CC12>原谅值:0</color>"},
        {4, "<color=#50CC12>原谅值:+4</color>"},
    };
    int sum = 0, n = 0;
    for (const auto& [score, shown] : rounds) {
        // The running sums are -3, -3 and 1, so the score label reads "(-3/10)", "(-3/10)" and
        // "(1/10)".
        sum += score;
        Say("对不起", DramaReply("嗯", score, sum));
        ++n;
        EXPECT_EQ(scoreValue->text, shown);
        EXPECT_TRUE(drama->scoreWidget->activeSelf());
        EXPECT_EQ(Text("TitleBg/RoundProgressBar/Round"), "(" + std::to_string(n) + "/6)");
        EXPECT_EQ(Text("TitleBg/ScoreProgressBar/Score"), "(" + std::to_string(sum) + "/10)");
    }
    EXPECT_NEAR(roundBar->value(), 3.0f / 6.0f, 1e-5f);

    // A recognised utterance and a pat count no round; the pat's reply is an ordinary one.
    server.On("POST", kText, Reply::Json(DramaReply("哦", 2, 3)));
    // This enters through the hub's callback rather than the send button. The reply still scores,
    // taking the sum from 1 to 3, but the round stays at 3.
    hub->DealingTextCallback("说话");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(drama->round, 3);
    server.On("POST", kText,
              Reply::Json(engine::json::Dump(engine::json::Value{
                  {"code", 200},
                  {"message", engine::json::Dump(engine::json::Value{{"answer", "别碰我"}, {"emo", 0}})},
                  {"data", ""}})));
    hub->SendInteractChat("摸头", 1);
    ASSERT_TRUE(Idle());
    // A pat goes out with drama id -1 even while a drama is open, and its reply has no score keys,
    // so the panel must keep the sum of 3.
    EXPECT_EQ((*server.Last(kText).Json())["dramaId"], -1);
    EXPECT_EQ(drama->round, 3);
    EXPECT_EQ(drama->sumscore, 3);  // not reset by the score-less reply
}

TEST_F(DramaChallenge, WinAndLossAnnounceTheResultReplayOrClose) {
    Open();
    // Status 1 is a win. Without a reward message the text still ends in the line break that would
    // precede it.
    Say("我错了", DramaReply("好吧", 10, 10, 1, ""));
    ASSERT_TRUE(result->gameObject()->activeInHierarchy());
    EXPECT_EQ(result->titleText->text, "哄哄成功");
    EXPECT_EQ(result->messageText->text, "TA和你重归于好\n");

    // Confirm plays the same drama again from the start.
    server.On("POST", kText, Reply::Json(DramaReply("哼", 0, 0)));
    resultOk->Click();
    EXPECT_FALSE(drama->resultPanel->activeSelf());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(drama->dramaId, 12);
    EXPECT_EQ(drama->round, 0);
    EXPECT_EQ((*server.Last(kText).Json())["query"], "怎么啦");

    // Status 2 is a loss, with its own title and a message that has no reward line.
    Say("随便", DramaReply("再见", -5, -5, 2));
    EXPECT_EQ(result->titleText->text, "哄哄失败");
    EXPECT_EQ(result->messageText->text, "TA离你而去了");
    resultNo->Click();
    EXPECT_FALSE(drama->gameObject()->activeSelf());
    // Cancel has to reset the panel and the hub alike. An id left in either one would let a later
    // ordinary turn pass for a drama turn.
    EXPECT_EQ(drama->dramaId, -1);
    EXPECT_EQ(hub->dramaId(), -1);
    EXPECT_TRUE(hub->m_ChatHistory.empty());
    EXPECT_FALSE(GlobalValue::isDramaMode);
}

TEST_F(DramaChallenge, AWinShowsTheRewardMessageAndQuitEndsTheDrama) {
    Open();
    Say("我错了", DramaReply("好吧", 10, 10, 1, "积分+50"));
    EXPECT_EQ(result->messageText->text, "TA和你重归于好\n积分+50");
    // Closing the first result lets the second Open start from a closed panel, so Quit is tried on
    // a fresh drama with no result showing.
    resultNo->Click();

    Open();
    quit->Click();
    EXPECT_EQ(drama->dramaId, -1);
    EXPECT_EQ(Text("TitleBg/Titie"), "");
}

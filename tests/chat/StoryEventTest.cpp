#include <gtest/gtest.h>

#include "ChatRig.h"
#include "chat/ChatPanelScipt.h"
#include "engine/Scene.h"
#include "chat/ChatSample.h"
#include "chat/KivoLLM.h"
#include "chat/StoryEvents.h"
#include "engine/Json.h"
#include "engine/Random.h"
#include "engine/Toast.h"

using engine::GameObject;

namespace {

const char* kCreate = "/api/front/ai/chat/createEvent";
const char* kStep = "/api/front/ai/chat/chatEvent";
const char* kText = "/api/front/ai/chat/text";

std::string Envelope(const std::string& message, int code = 200) {
    return engine::json::Dump(engine::json::Value{{"code", code}, {"message", message}});
}
std::string Offer(const std::string& answer) {
    return Envelope(engine::json::Dump(engine::json::Value{{"answer", answer}, {"type", "1"}}));
}
std::string Step(const std::string& answer, const std::vector<std::string>& options, int status = 0,
                 int favorChange = 0) {
    engine::json::Value doc = {{"answer", answer},           {"text", "场景:" + answer},
                               {"options", options},          {"status", status},
                               {"emo", 0},                    {"favorChangeReason", "因为"},
                               {"favorChange", favorChange},  {"favorPercent", 40}};
    return Envelope(engine::json::Dump(doc));
}

class Favor : public LLMFavorDisplay {
public:
    std::vector<int> changes;
    void UpdateFavorPercentChange(const std::string&, int change, int) override { changes.push_back(change); }
};

class Modes : public ChatModeSwitch {
public:
    std::vector<int> set;
    void SetChatMode(int mode) override { set.push_back(mode); }
};

GameObject* Button(const std::string& name, engine::Transform* parent, engine::Button** out) {
    auto* go = GameObject::Create(name, parent);
    *out = go->AddComponent<engine::Button>();
    GameObject::Create("Text", go->transform())->AddComponent<engine::Text>();
    return go;
}

SelectDialog* MakeSelect(const std::string& name, engine::Button** ok, engine::Button** no) {
    auto* go = GameObject::Create(name);
    auto* d = go->AddComponent<SelectDialog>();
    Button("Ok", go->transform(), ok);
    Button("No", go->transform(), no);
    d->confirmButton = *ok;
    d->cancelButton = *no;
    d->messageText = GameObject::Create("Msg", go->transform())->AddComponent<engine::Text>();
    go->SetActive(false);
    return d;
}

class StoryEvent : public ::testing::Test {
protected:
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    ChatEnvironment env;
    ChatSample* hub = nullptr;
    KivoLLM* llm = nullptr;
    EventTriggle* trigger = nullptr;
    engine::Slider* bar = nullptr;
    SelectDialog* offer = nullptr;
    engine::Button *offerOk = nullptr, *offerNo = nullptr;
    SelectDialog* confirm = nullptr;
    engine::Button *confirmOk = nullptr, *confirmNo = nullptr;
    MessageDialog* done = nullptr;
    engine::Button* doneOk = nullptr;
    GameObject* eventPanel = nullptr;
    EventChatListPanelScript* list = nullptr;
    EventOptionPanelScript* options = nullptr;
    engine::Button* closeBtn = nullptr;
    LoadingViewScript* loading = nullptr;
    std::shared_ptr<Favor> favor = std::make_shared<Favor>();
    std::shared_ptr<Modes> modes = std::make_shared<Modes>();

    void SetUp() override {
        engine::Random::InitState(7);
        ChatPanelScipt::isChatVoiceEnable = false;
        engine::PlayerPrefs::SetInt(GlobalConstants::KEY_NPC_CHAT_MODE, 0);
        {
            engine::BuildScope scope;
            auto* agent = GameObject::Create("ChatAgent");
            hub = agent->AddComponent<ChatSample>();
            llm = agent->AddComponent<KivoLLM>();
            hub->m_ChatSettings.m_ChatModel = llm;
            llm->userNpcFavorController = favor;
            hub->_chatMode = modes;

            auto* trig = GameObject::Create("Trigger");
            bar = GameObject::Create("Bar", trig->transform())->AddComponent<engine::Slider>();
            trigger = trig->AddComponent<EventTriggle>();
            trigger->_triggleBar = bar;
            trigger->_chatSample = hub;

            offer = MakeSelect("Offer", &offerOk, &offerNo);
            confirm = MakeSelect("Confirm", &confirmOk, &confirmNo);
            auto* doneGo = GameObject::Create("Done");
            done = doneGo->AddComponent<MessageDialog>();
            Button("Ok", doneGo->transform(), &doneOk);
            done->confirmButton = doneOk;
            done->messageText = GameObject::Create("Msg", doneGo->transform())->AddComponent<engine::Text>();
            doneGo->SetActive(false);

            eventPanel = GameObject::Create("EventPanel");
            list = eventPanel->AddComponent<EventChatListPanelScript>();
            list->rootPanel = eventPanel;
            list->_chatSample = hub;
            list->_selectDialog = confirm;
            list->_eventTriggle = trigger;
            auto* content = GameObject::Create("Content", eventPanel->transform());
            list->layoutGroup = content->transform();
            list->assistantPrefab = GameObject::Create("Assistant", content->transform());
            GameObject::Create("Text", list->assistantPrefab->transform())->AddComponent<engine::Text>();
            list->userPrefab = GameObject::Create("User", content->transform());
            GameObject::Create("Text", list->userPrefab->transform())->AddComponent<engine::Text>();
            list->assistantPrefab->SetActive(false);
            list->userPrefab->SetActive(false);
            Button("Close", eventPanel->transform(), &closeBtn);
            list->closeBtn = closeBtn;

            auto* optGo = GameObject::Create("Options", eventPanel->transform());
            options = optGo->AddComponent<EventOptionPanelScript>();
            options->_chatSample = hub;
            options->_selectDialog = confirm;
            options->messageText = GameObject::Create("Msg", optGo->transform())->AddComponent<engine::Text>();
            auto* optList = GameObject::Create("List", optGo->transform());
            options->layoutGroup = optList->transform();
            engine::Button* templ = nullptr;
            options->optionPrefab = Button("Option", optList->transform(), &templ);
            options->optionPrefab->SetActive(false);
            optGo->SetActive(false);
            eventPanel->SetActive(false);

            auto* loadingGo = GameObject::Create("LoadingView");
            loading = loadingGo->AddComponent<LoadingViewScript>();
            loading->textView = GameObject::Create("Text", loadingGo->transform())->AddComponent<engine::Text>();
            loadingGo->SetActive(false);
            hub->_LoadingView = loading;

            hub->_eventTriggle = trigger;
            hub->_eventMsgDialog = offer;
            hub->_messageDialog = done;
            hub->_eventPanel = eventPanel;
            hub->_eventChatListPanelScript = list;
            hub->_eventOptionPanelScript = options;
        }
        auto* npc = env.npcs->Add("Mio", 7);
        env.npcs->current = npc;
        hub->UpdateNPC(npc);
        llm->m_DataList = {{"user", "早"}, {"assistant", "早呀"}};
        app.Step(0.02);
    }

    // The option buttons shown, in order.
    std::vector<std::string> Buttons() const {
        std::vector<std::string> out;
        auto* parent = options->layoutGroup.get();
        for (int i = 0; i < parent->childCount(); ++i) {
            auto* child = parent->GetChild(i)->gameObject();
            if (child == options->optionPrefab.get()) continue;
            out.push_back(child->transform()->Find("Text")->gameObject()->GetComponent<engine::Text>()->text);
        }
        return out;
    }
    engine::Button* ButtonAt(int index) const {
        return options->layoutGroup->GetChild(index + 1)->gameObject()->GetComponent<engine::Button>();
    }
    bool OptionsShown() const { return options->gameObject()->activeInHierarchy(); }
    std::vector<std::string> Dialogue() const {
        std::vector<std::string> out;
        for (auto& m : hub->m_EventHistoryList) out.push_back(m.role + ":" + m.content);
        return out;
    }
    // A dialog shown this frame starts listening on the next.
    void Tap(engine::Button* button) {
        app.Step(0.02);
        button->Click();
    }
    // Fills the bar and accepts the offer "出发".
    void AcceptOffer() {
        server.On("POST", kCreate, Reply::Json(Offer("出发")));
        ASSERT_TRUE(app.RunUntil([&] { return offer->gameObject()->activeSelf(); }, 60.0));
        Tap(offerOk);
    }
};

}  // namespace

TEST_F(StoryEvent, BarFillsInItsDrawnTimeHoldsWhenOffAndSendsTheOffer) {
    server.On("POST", kCreate, Reply::NeverAnswer());
    const float drawn = trigger->triggerTime;
    EXPECT_GE(drawn, 30.0f);
    EXPECT_LE(drawn, 50.0f);

    app.RunFor(10.0);
    const float before = bar->value();
    EXPECT_NEAR(before, 10.0f / drawn, 0.01f);
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_NPC_EVENT_TRIGGLE, 0);
    app.RunFor(10.0);
    EXPECT_FLOAT_EQ(bar->value(), before);
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_NPC_EVENT_TRIGGLE, 1);

    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kCreate) == 1; }, 60.0));
    EXPECT_NEAR(trigger->timer, drawn, 0.1f);
    EXPECT_TRUE(trigger->isTriggled);
    auto body = server.Last(kCreate);
    EXPECT_EQ(body.body,
              R"({"query":"","history":[{"role":"user","content":"早"},{"role":"assistant","content":"早呀"}],)"
              R"("npcId":7,"dramaId":0,"type":0,"mode":0,"mem":1})");
    EXPECT_EQ(body.Header("Authori-zation"), "token-123");
    app.RunFor(10.0);
    EXPECT_EQ(server.Count(kCreate), 1);  // no count while requested
}

TEST_F(StoryEvent, RefusalRestartsTheBarWithANewTime) {
    server.On("POST", kCreate, Reply::Json(Offer("去海边吗")));
    ASSERT_TRUE(app.RunUntil([&] { return offer->gameObject()->activeSelf(); }, 60.0));
    EXPECT_EQ(offer->GetText(), "去海边吗");
    Tap(offerNo);
    EXPECT_FALSE(trigger->isTriggled);
    EXPECT_EQ(trigger->timer, 0.0f);
    EXPECT_EQ(bar->value(), 0.0f);
    EXPECT_FALSE(eventPanel->activeSelf());
}

TEST_F(StoryEvent, FailedOffersToastAndRestartTheBar) {
    const std::vector<std::pair<std::string, Reply>> cases = {
        {"down", Reply::Drop()},
        {"timed out", Reply::NeverAnswer()},
        {"500", Reply::Status(500, Offer("x"))},
        {"broken", Reply::Json("{not json")},
        {"code", Reply::Json(Envelope(R"({"answer":"x"})", 500))},
        {"empty", Reply::Json(Envelope(""))},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.On("POST", kCreate, reply);
        const std::size_t toasts = engine::Toast::Shown().size();
        const int before = server.Count(kCreate);
        hub->CreateEvent();
        EXPECT_EQ(loading->textView->text, "触发剧情事件...");
        EXPECT_TRUE(loading->gameObject()->activeSelf());
        ASSERT_TRUE(app.RunUntil([&] { return engine::Toast::Shown().size() > toasts; }, 30.0));
        EXPECT_FALSE(loading->gameObject()->activeSelf());
        EXPECT_EQ(engine::Toast::Last(), "还好，无事发生...");
        EXPECT_EQ(server.Count(kCreate), before + 1);
        EXPECT_FALSE(trigger->isTriggled);
        EXPECT_FALSE(offer->gameObject()->activeSelf());
        EXPECT_FALSE(hub->currentCreateEventResponseData);
    }
}

TEST_F(StoryEvent, AnEventRunsThroughItsOptionsToCompletion) {
    server.On("POST", kStep, Reply::Json(Step("我们到了", {"游泳", "", "散步"})));
    AcceptOffer();
    EXPECT_TRUE(eventPanel->activeSelf());
    EXPECT_EQ(modes->set, (std::vector<int>{1}));
    ASSERT_TRUE(app.RunUntil([&] { return OptionsShown(); }, 30.0));
    auto first = server.Last(kStep);
    EXPECT_EQ(first.body, R"({"query":"出发","history":[{"role":"user","content":"出发"}],"npcId":7,"type":0,"mode":0,"mem":1})");
    EXPECT_EQ(Dialogue(), (std::vector<std::string>{"user:出发", "assistant:我们到了"}));
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"游泳", "散步"}));  // the empty option gets none
    EXPECT_EQ(options->messageText->text, "场景:我们到了");
    EXPECT_EQ(list->layoutGroup->childCount(), 2 + 2);  // the templates and two lines

    server.On("POST", kStep, Reply::Json(Step("真开心", {}, 1, 5)));
    server.On("POST", kText, Reply::Json(Envelope(engine::json::Dump(
                                 engine::json::Value{{"answer", "好玩"}, {"emo", 0}, {"mode", 0}, {"isGroup", 0}}))));
    Tap(ButtonAt(1));
    EXPECT_EQ(confirm->GetText(), "是否选择【散步】？");
    Tap(confirmOk);
    EXPECT_FALSE(OptionsShown());
    ASSERT_TRUE(app.RunUntil([&] { return done->gameObject()->activeSelf(); }, 30.0));
    EXPECT_EQ(done->GetText(), "恭喜您，事件完成！\n亲密值：+5");
    EXPECT_EQ(favor->changes, (std::vector<int>{5}));
    EXPECT_EQ((*server.Last(kStep).Json())["query"], "散步");

    // A turn is running when the user confirms: the comment waits for it.
    hub->isChatting = true;
    Tap(doneOk);
    EXPECT_FALSE(eventPanel->activeSelf());
    app.RunFor(1.0);
    EXPECT_EQ(server.Count(kText), 0);
    hub->isChatting = false;
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kText) == 1; }, 10.0));
    EXPECT_EQ((*server.Last(kText).Json())["query"], "现在与Mio已完成当前事件。真开心");
    // Hiding the panel restarted the bar.
    EXPECT_FALSE(trigger->isTriggled);
}

TEST_F(StoryEvent, ANegativeChangeKeepsItsSign) {
    server.On("POST", kStep, Reply::Json(Step("不欢而散", {}, 1, -3)));
    AcceptOffer();
    ASSERT_TRUE(app.RunUntil([&] { return done->gameObject()->activeSelf(); }, 30.0));
    EXPECT_EQ(done->GetText(), "恭喜您，事件完成！\n亲密值：-3");
}

TEST_F(StoryEvent, AFailedStepAppliesNothingAndOffersTheLastChoicesAgain) {
    server.On("POST", kStep, Reply::Json(Step("我们到了", {"游泳", "散步"})));
    AcceptOffer();
    ASSERT_TRUE(app.RunUntil([&] { return OptionsShown(); }, 30.0));
    const std::vector<std::pair<std::string, Reply>> cases = {
        {"down", Reply::Drop()},
        {"timed out", Reply::NeverAnswer()},
        {"500", Reply::Status(500, Step("x", {"y"}, 1, 9))},
        {"broken", Reply::Json("{not json")},
        {"code", Reply::Json(Envelope(R"({"answer":"x","status":1,"favorChange":9})", 500))},
        {"empty", Reply::Json(Envelope(""))},
        {"unreadable message", Reply::Json(Envelope("not a document"))},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.On("POST", kStep, reply);
        const std::size_t toasts = engine::Toast::Shown().size();
        Tap(ButtonAt(0));
        Tap(confirmOk);
        EXPECT_EQ(loading->textView->text, "事件剧情推进中...");
        ASSERT_TRUE(app.RunUntil([&] { return OptionsShown(); }, 30.0));
        EXPECT_FALSE(loading->gameObject()->activeSelf());
        EXPECT_EQ(engine::Toast::Shown().size(), toasts + 1);
        EXPECT_EQ(engine::Toast::Last(), "事件空间异常，请检查");
        EXPECT_EQ(Buttons(), (std::vector<std::string>{"游泳", "散步"}));
        EXPECT_EQ(Dialogue(), (std::vector<std::string>{"user:出发", "assistant:我们到了"}));
        EXPECT_TRUE(favor->changes.empty());
        EXPECT_FALSE(done->gameObject()->activeSelf());
    }
}

TEST_F(StoryEvent, AFailedOpeningOffersTheOpeningAgainAndClosingRestartsTheBar) {
    server.On("POST", kStep, Reply::Status(500));
    AcceptOffer();
    ASSERT_TRUE(app.RunUntil([&] { return OptionsShown(); }, 30.0));
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"出发"}));
    EXPECT_TRUE(Dialogue().empty());

    Tap(closeBtn);
    EXPECT_EQ(confirm->GetText(), "是否退出当前事件？");
    Tap(confirmOk);
    EXPECT_FALSE(eventPanel->activeSelf());
    EXPECT_FALSE(trigger->isTriggled);
    EXPECT_EQ(trigger->timer, 0.0f);
}

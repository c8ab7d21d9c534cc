// The story events and the drama challenge as the main scene holds them.
#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "chat/ChatPanelScipt.h"
#include "chat/ChatSample.h"
#include "chat/DramaChatPanelScript.h"
#include "chat/DramaFunPanelScript.h"
#include "chat/StoryEvents.h"
#include "engine/Button.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "scenes/Scenes.h"
#include "shell/GlobalConstants.h"
#include "shell/SelectDialog.h"

namespace {

// Gives both tests the loaded main scene with a signed-in user. Tests register their server
// replies after SetUp, so these must be in place before the frames or clicks that cause the
// requests.
class EventsScene : public ::testing::Test {
protected:
    // The server must be declared before the app: members are built in this order and the app
    // needs its address. Destruction runs in reverse, so the server also outlives the app.
    FakeBackend server;
    TestApp app{server.BaseUrl()};

    void SetUp() override {
        GlobalNPCScript::ResetStatics();
        ChatPanelScipt::isChatVoiceEnable = false;
        Scenes::RegisterScenes();
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "token-5");
        // Starting in mode 0 makes the change to 1 on accepting an event visible. Like the token,
        // it is stored before the scene loads.
        engine::PlayerPrefs::SetInt(GlobalConstants::KEY_NPC_CHAT_MODE, 0);
        app.LoadScene(Scenes::kSampleScene);
        app.Step(0.02);
    }
};

}  // namespace

// Follows an event from the filling bar through the offer to its options. Time alone drives the
// first part; the test touches nothing until the offer is shown.
TEST_F(EventsScene, TheBarFillsTheOfferOpensTheEventPanelWithItsOptions) {
    auto* hub = app.Find<ChatSample>("ChatAgent");
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->dialogueLogger, nullptr);
    auto* trigger = app.Find<EventTriggle>("Canvas/EventTriggle");
    ASSERT_NE(trigger, nullptr);
    auto* bar = app.Find<engine::Slider>("Canvas/EventTriggle/TriggleBar");
    ASSERT_NE(bar, nullptr);

    server.On("POST", "/api/front/ai/chat/createEvent",
              Reply::Json(R"({"code":200,"message":"{\"answer\":\"下雨了\",\"type\":\"1\"}"})"));
    // The event's own reply supplies both the text above the options and the two option labels
    // checked below.
    server.On("POST", "/api/front/ai/chat/chatEvent",
              Reply::Json(R"({"code":200,"message":"{\"answer\":\"一起躲雨吧\",\"text\":\"屋檐下\",)"
                          R"(\"options\":[\"好\",\"不要\"],\"status\":0}"})"));
    app.RunFor(10.0);
    EXPECT_GT(bar->value(), 0.0f);
    auto* offer = app.Find<SelectDialog>("Canvas/EventMsgDialog");
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(app.RunUntil([&] { return offer->gameObject()->activeSelf(); }, 60.0));
    EXPECT_EQ(offer->GetText(), "下雨了");
    app.Step(0.02);
    // Confirming must open the panel and store mode 1 within the click, as no frame is run before
    // the checks.
    app.Find<engine::Button>("Canvas/EventMsgDialog/Confirm")->Click();
    EXPECT_TRUE(app.Find("Canvas/EventPanel")->activeSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GlobalConstants::KEY_NPC_CHAT_MODE, 0), 1);

    auto* options = app.Find<EventOptionPanelScript>("Canvas/EventPanel/OptionPanel");
    ASSERT_NE(options, nullptr);
    // activeInHierarchy also demands that the parent panels are active, so the options count as
    // shown only when they can really be seen.
    ASSERT_TRUE(app.RunUntil([&] { return options->gameObject()->activeInHierarchy(); }, 30.0));
    EXPECT_FALSE(app.Find("Canvas/LoadingView")->activeSelf());
    EXPECT_EQ(options->messageText->text, "屋檐下");
    // Gives the layout a frame to place the new entries before their positions are compared.
    app.Step(0.02);
    // The dialogue's lines and the option buttons stand one under another.
    auto* content = app.Find("Canvas/EventPanel/Scroll View/Viewport/Content")->transform();
    ASSERT_EQ(content->childCount(), 4);
    auto* first = content->GetChild(2)->gameObject()->GetComponent<engine::RectTransform>();
    auto* second = content->GetChild(3)->gameObject()->GetComponent<engine::RectTransform>();
    // The vertical axis points up, so an entry further down has the smaller y.
    EXPECT_LT(second->anchoredPosition.y, first->anchoredPosition.y);
    auto* list = options->layoutGroup.get();
    // Two options make three children: index 0 is not one of them, and "好" and "不要" follow at 1
    // and 2.
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_EQ(list->GetChild(2)->Find("Text")->gameObject()->GetComponent<engine::Text>()->text, "不要");
    EXPECT_LT(list->GetChild(2)->gameObject()->GetComponent<engine::RectTransform>()->anchoredPosition.y,
              list->GetChild(1)->gameObject()->GetComponent<engine::RectTransform>()->anchoredPosition.y);
}

TEST_F(EventsScene, TheDramaButtonListsTheGroupsAndAnEntryOpensTheDrama) {
    // The group has id 4 and its drama id 41, so the later checks for 41 can't be met by passing
    // on the group's id.
    server.On("GET", "/api/front/ai/drama/group/list", Reply::Json(R"([{"id":4,"name":"恋人","dsc":"d"}])"));
    server.On("GET", "/api/front/ai/drama/list",
              Reply::Json(R"([{"id":41,"name":"迟到","dsc":"又迟到","author":"a","maxround":6,"maxscore":10}])"));
    // A drama's turns use the same address as the ordinary chat; the dramaId in the body tells
    // them apart.
    server.On("POST", "/api/front/ai/chat/text",
              Reply::Json(R"({"code":200,"message":"{\"answer\":\"哼\",\"score\":0,\"sumscore\":0,\"status\":0}"})"));
    app.Find<engine::Button>("Canvas/DramaButton")->Click();
    auto* fun = app.Find<DramaFunPanelScript>("Canvas/DramaFunPanel");
    ASSERT_NE(fun, nullptr);
    auto* content = app.Find("Canvas/DramaFunPanel/ScrollView/Viewport/Content")->transform();
    // The server lists one drama, yet two children are expected: the entry stands at index 1,
    // behind a child that is not from the list.
    ASSERT_TRUE(app.RunUntil([&] { return content->childCount() == 2; }, 30.0));
    EXPECT_EQ(app.Find<engine::Text>("Canvas/DramaFunPanel/TitleText")->text, "恋人");
    app.Step(0.02);
    content->GetChild(1)->gameObject()->GetComponent<engine::Button>()->Click();
    auto* drama = app.Find<DramaChatPanelScript>("Canvas/DramaChatPanel");
    ASSERT_NE(drama, nullptr);
    EXPECT_TRUE(drama->gameObject()->activeSelf());
    EXPECT_EQ(drama->dramaId, 41);
    // The 6 is the maxround of the listed drama, and no round has been played yet.
    EXPECT_EQ(app.Find<engine::Text>("Canvas/DramaChatPanel/TitleBg/RoundProgressBar/Round")->text, "(0/6)");
    // Nothing is typed or sent by the test, so opening the drama must itself post the first turn.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count("/api/front/ai/chat/text") == 1; }, 30.0));
    EXPECT_EQ((*server.Last("/api/front/ai/chat/text").Json())["dramaId"], 41);
}

// The main scene's chat history against the local back-end's conversation memory.
#include <gtest/gtest.h>

#include "LocalBackend.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "chat/ChatHistoryListPanelScript.h"
#include "chat/ChatSample.h"
#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/PlayerPrefs.h"
#include "engine/Text.h"
#include "scenes/Scenes.h"
#include "shell/GlobalConstants.h"

namespace {

// Runs two chat turns in the main scene against the local back-end, the first with the memory mode
// preference at 0 and the second with it at 1, then opens the history panel to see which of them
// it lists. Chat drives a turn through the input field and button and returns when the hub is
// idle, so the preference can change between turns without touching one still running. Bubbles
// reads the text of the visible rows in the order of the list.
std::vector<std::string> Bubbles(engine::Transform* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->childCount(); ++i) {
        engine::GameObject* item = list->GetChild(i)->gameObject();
        if (!item->activeSelf()) continue;  // the item templates
        auto* text = item->GetComponentInChildren<engine::Text>(false);
        out.push_back(text ? text->text : "");
    }
    return out;
}

// Sends a line once the previous turn is over and waits for this one to end.
void Chat(TestApp& app, LocalBackend& backend, const std::string& line) {
    auto* hub = app.Find<ChatSample>("ChatAgent");
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(app.RunUntil([&] { return !hub->isChatting; }, 30));
    auto* input = app.Find<engine::InputField>("Canvas/ChatPanel/InputField");
    input->SetText(line);
    // Counted before the click, so that only a request made by this turn ends the wait below; by
    // the second turn the total is already above zero.
    const int before = backend.server().Count("/api/front/ai/chat/text");
    app.Find<engine::Button>("Canvas/ChatPanel/Button")->Click();
    ASSERT_TRUE(app.RunUntil([&] { return backend.server().Count("/api/front/ai/chat/text") > before; }, 20));
    // The request reaching the server is not the end of the turn. The hub stays busy until the
    // answer has been dealt with.
    ASSERT_TRUE(app.RunUntil([&] { return !hub->isChatting; }, 30));
}

}  // namespace

TEST(HistoryScene, ShortMemoryIsKeptByTheServerAndFlashMemoryIsNot) {
    LocalBackend backend;
    TestApp app(backend.BaseUrl());
    GlobalNPCScript::ResetStatics();
    Scenes::RegisterScenes();
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_NPC_CHAT_MEM_MODE, 0);
    app.LoadScene(Scenes::kSampleScene);
    ASSERT_TRUE(app.RunUntil([] { return GlobalNPCScript::chattingNPC != nullptr; }, 10));

    Chat(app, backend, "只在闪存里");
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_NPC_CHAT_MEM_MODE, 1);
    Chat(app, backend, "记住这句");

    app.Find<engine::Button>("Canvas/ChatPanel/HistoryButton")->Click();
    auto* panel = app.Find<ChatHistoryListPanelScript>("Canvas/ChatHistoryPanel");
    ASSERT_NE(panel, nullptr);
    engine::Transform* list = panel->layoutGroup.get();
    ASSERT_TRUE(app.RunUntil([&] { return Bubbles(list).size() >= 2; }, 20));
    // Half a second more lets a late row turn up, so a line kept by mistake from the first turn
    // breaks the count of exactly two.
    app.RunFor(0.5);
    const auto shown = Bubbles(list);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "记住这句");
    EXPECT_EQ(backend.server().Count("/api/front/ai/memchat/history"), 1);
    GlobalNPCScript::ResetStatics();
}

// The chat settings as the main scene holds them: the mode shown at start, the panel behind the
// chat panel's button, and the choices reaching the next chat turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FakeBackend.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "chat/ChatHistoryItem.h"
#include "chat/ChatModes.h"
#include "chat/ChatPanelScipt.h"
#include "chat/ChatSample.h"
#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/InputField.h"
#include "engine/PlayerPrefs.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "engine/Toggle.h"
#include "scenes/Scenes.h"
#include "shell/GlobalConstants.h"
#include "shell/SelectDialog.h"

using G = GlobalConstants;

// One scene is driven from start to request, and the order counts: the values checked in the
// request body at the end are the ones the earlier toggle and dropdown clicks left behind.
TEST(ChatSettingsScene, TheChoicesOfThePanelAreStoredShownAndSentWithTheNextTurn) {
    FakeBackend server;
    TestApp app(server.BaseUrl());
    // Static state outlives a single test in the same process, so it is reset here and again at
    // the end.
    GlobalNPCScript::ResetStatics();
    ChatPanelScipt::isChatVoiceEnable = false;
    Scenes::RegisterScenes();
    engine::PlayerPrefs::SetString(G::KEY_USER_TOKEN, "token-5");
    // The preferences must be written before LoadScene, because the start reads them. Mode 1 is
    // the companion mode with the heart; starting from it makes the later switch to 0 a real
    // change.
    engine::PlayerPrefs::SetInt(G::KEY_NPC_CHAT_MODE, 1);
    engine::PlayerPrefs::SetInt(G::KEY_NPC_CHAT_MEM_MODE, 0);
    // The message field is itself JSON packed into a string, hence the escaped quotes around
    // answer.
    server.On("POST", "/api/front/ai/chat/text",
              Reply::Json(R"({"code":200,"message":"{\"answer\":\"好的\"}","data":""})"));
    app.LoadScene(Scenes::kSampleScene);
    app.Step(0.02);

    // The start shows the stored mode on the chat panel and says it.
    const auto shown = engine::Toast::Shown();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "切换到陪伴模式"), shown.end());
    EXPECT_EQ(app.Find<engine::Text>("Canvas/ChatPanel/ChatModeInfo/Title")->text, "陪伴模式");
    EXPECT_TRUE(app.Find("Canvas/ChatPanel/ChatModeInfo/Heart")->activeSelf());
    auto* input = app.Find<engine::InputField>("Canvas/ChatPanel/InputField");
    ASSERT_NE(input->placeholder, nullptr);
    EXPECT_EQ(input->placeholder->text, "在这里输入哦！");

    app.Find("Canvas/ChatPanel")->SetActive(true);
    app.Step(0.02);
    const std::string panel = "Canvas/ChatSettingPanel/";
    EXPECT_FALSE(app.Find("Canvas/ChatSettingPanel")->activeSelf());
    app.Find<engine::Button>("Canvas/ChatPanel/ChatSettingButton")->Click();
    ASSERT_TRUE(app.Find("Canvas/ChatSettingPanel")->activeSelf());
    app.Step(0.02);
    auto* flash = app.Find<engine::Toggle>(panel + "FlashMemToggle");
    // The toggles must mirror the stored values: mode 1 turns RelateModeToggle on, memory mode 0
    // turns FlashMemToggle on.
    EXPECT_TRUE(app.Find<engine::Toggle>(panel + "RelateModeToggle")->isOn());
    EXPECT_TRUE(flash->isOn());

    // No frame is run between the click and the checks, so storing the mode and refreshing the
    // title and heart must happen within the click itself.
    app.Find<engine::Toggle>(panel + "NormalModeToggle")->Click();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(G::KEY_NPC_CHAT_MODE, -1), 0);
    EXPECT_EQ(app.Find<engine::Text>("Canvas/ChatPanel/ChatModeInfo/Title")->text, "普通模式");
    EXPECT_FALSE(app.Find("Canvas/ChatPanel/ChatModeInfo/Heart")->activeSelf());

    // Leaving flash memory asks first; cancelling keeps it.
    auto* hub = app.Find<ChatSample>("ChatAgent");
    // One history item gives the memory switch something to lose: the size must still be 1 after
    // cancelling and 0 after confirming.
    hub->m_ChatHistory.push_back(std::make_shared<ChatHistoryItem>(ChatHistoryItem::NewUserItem("早")));
    auto* dialog = app.Find<SelectDialog>("Canvas/SelectDialog");
    auto* shortMem = app.Find<engine::Toggle>(panel + "ShortMemToggle");
    shortMem->Click();
    ASSERT_TRUE(dialog->gameObject()->activeSelf());
    EXPECT_EQ(dialog->GetText(), "切换到【短期记忆】将清空【闪存记忆】，是否继续？");
    // The dialog stands over the panel.
    EXPECT_GT(dialog->transform()->GetSiblingIndex(),
              app.Find("Canvas/ChatSettingPanel")->transform()->GetSiblingIndex());
    app.Step(0.02);
    // Cancelling has to undo the click visibly as well: the flash toggle is on again, the short
    // one off, and the toast names flash memory.
    dialog->cancelButton->Click();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(G::KEY_NPC_CHAT_MEM_MODE, -1), 0);
    EXPECT_EQ(engine::Toast::Last(), "切换至闪存记忆");
    EXPECT_TRUE(flash->isOn());
    EXPECT_FALSE(shortMem->isOn());
    EXPECT_EQ(hub->m_ChatHistory.size(), 1u);
    // The same click must ask again after a cancelled attempt; only the confirm button stores 1
    // and empties the history.
    shortMem->Click();
    ASSERT_TRUE(dialog->gameObject()->activeSelf());
    dialog->confirmButton->Click();
    EXPECT_FALSE(dialog->gameObject()->activeSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(G::KEY_NPC_CHAT_MEM_MODE, -1), 1);
    EXPECT_EQ(engine::Toast::Last(), "切换至短期记忆");
    EXPECT_TRUE(hub->m_ChatHistory.empty());

    // The slower model: stored, hinted in the chat input.
    app.Find<engine::Dropdown>(panel + "ChatLLMDropdown")->Select(1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(G::KEY_APP_SETTING_CHAT_LLM, -1), 1);
    EXPECT_EQ(input->placeholder->text, "在这里输入哦！当前为DeepSeek-R1，平均响应20s");

    app.Find<engine::Button>(panel + "CloseButton")->Click();
    EXPECT_FALSE(app.Find("Canvas/ChatSettingPanel")->activeSelf());
    input->SetText("你好");
    app.Find<engine::Button>("Canvas/ChatPanel/Button")->Click();
    // The request goes out while frames run, so the app is stepped until the server has counted
    // it, with 30.0 as the limit.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count("/api/front/ai/chat/text") == 1; }, 30.0));
    auto body = server.Last("/api/front/ai/chat/text").Json();
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ((*body)["query"], "你好");
    // Mode and mem are the reverse of the preferences set at the start (1 and 0), so a turn still
    // using the values read at load would fail here.
    EXPECT_EQ((*body)["mode"], 0);
    EXPECT_EQ((*body)["mem"], 1);
    EXPECT_EQ((*body)["subLLMId"], 1);
    GlobalNPCScript::ResetStatics();
}

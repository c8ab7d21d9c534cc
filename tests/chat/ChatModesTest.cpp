// The chat-mode, memory-mode and model selectors.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "chat/ChatHistoryListPanelScript.h"
#include "chat/ChatModes.h"
#include "chat/ChatSample.h"
#include "shell/MessageDialog.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "shell/GlobalConstants.h"
#include "shell/SelectDialog.h"

using namespace engine;
using G = GlobalConstants;

namespace {

// Replaces clearFlashMem with a bare counter, so the test can tell exactly how often a mode switch
// asks for flash memory to be emptied; the base class's own version is not called.
class CountingHistory : public ChatHistoryListPanelScript {
public:
    int flashClears = 0;
    void clearFlashMem() override { ++flashClears; }
};

// Makes a named child under the parent and hands back the component added to it. The parent is
// dereferenced straight away, so it must not be null.
template <class T>
T* Widget(GameObject* parent, const std::string& name) {
    return GameObject::Create(name, parent->transform())->AddComponent<T>();
}

class ChatModes : public ::testing::Test {
protected:
    TestApp app;
};

TEST_F(ChatModes, ChatModeStartsWithTheStoredModeAndItsToast) {
    // Each round writes the preference before building the object, because the mode is picked up
    // as the object starts. Stored 1 expects the heart shown and the companion title; stored 0
    // expects the heart hidden and the normal title.
    for (int stored : {1, 0}) {
        PlayerPrefs::SetInt(G::KEY_NPC_CHAT_MODE, stored);
        GameObject* go = nullptr;
        ChatMode* mode = nullptr;
        {
            BuildScope scope;
            go = GameObject::Create("ChatMode");
            mode = go->AddComponent<ChatMode>();
            mode->_heartImage = GameObject::Create("Heart", go->transform());
            mode->_chatModeTitleText = Widget<Text>(go, "Title");
        }
        app.Step(0.02);
        EXPECT_EQ(Toast::Last(), stored == 1 ? "切换到陪伴模式" : "切换到普通模式");
        EXPECT_EQ(mode->_heartImage->activeSelf(), stored == 1);
        EXPECT_EQ(mode->_chatModeTitleText->text, stored == 1 ? "陪伴模式" : "普通模式");
        // The extra step after Destroy lets the removal take effect before the next round builds
        // its own ChatMode.
        Object::Destroy(go);
        app.Step(0.02);
    }
}

TEST_F(ChatModes, LeavingFlashMemoryAsksAndTheOthersSwitchAtOnce) {
    PlayerPrefs::SetInt(G::KEY_NPC_CHAT_MEM_MODE, 0);
    ChatMemSelect* mem = nullptr;
    SelectDialog* dialog = nullptr;
    CountingHistory* history = nullptr;
    {
        BuildScope scope;
        auto* dialogGo = GameObject::Create("SelectDialog");
        dialog = dialogGo->AddComponent<SelectDialog>();
        dialog->confirmButton = Widget<Button>(dialogGo, "Confirm");
        dialog->cancelButton = Widget<Button>(dialogGo, "Cancel");
        dialog->messageText = Widget<Text>(dialogGo, "Message");
        // The dialog starts hidden, so finding it active later proves that a toggle opened it.
        dialogGo->SetActive(false);
        history = GameObject::Create("History")->AddComponent<CountingHistory>();
        auto* go = GameObject::Create("ChatMemSelect");
        auto* group = go->AddComponent<ToggleGroup>();
        mem = go->AddComponent<ChatMemSelect>();
        mem->toggleGroup = group;
        mem->_flashMemToggle = Widget<Toggle>(go, "Flash");
        mem->_shortMemToggle = Widget<Toggle>(go, "Short");
        mem->_longMemToggle = Widget<Toggle>(go, "Long");
        // All three toggles join the group that the selector also holds. The test therefore only
        // ever switches the new choice on and leaves switching the old one off to the group.
        for (Toggle* t : {mem->_flashMemToggle.get(), mem->_shortMemToggle.get(), mem->_longMemToggle.get()})
            t->SetGroup(group);
        mem->selectDialog = dialog;
        mem->chatHistoryListPanelScript = history;
    }
    app.Step(0.02);
    EXPECT_TRUE(mem->_flashMemToggle->isOn());
    EXPECT_EQ(mem->_flashMemToggle->colors.normalColor, mem->selectedColor);
    EXPECT_EQ(mem->_shortMemToggle->colors.normalColor, mem->unselectedColor);

    // Cancel keeps flash memory.
    mem->_shortMemToggle->SetIsOn(true);
    ASSERT_TRUE(dialog->gameObject()->activeSelf());
    EXPECT_EQ(dialog->messageText->text, "切换到【短期记忆】将清空【闪存记忆】，是否继续？");
    app.Step(0.02);  // the dialog binds its buttons as it first shows
    dialog->cancelButton->Click();
    // Cancelling puts the flash toggle back on and repeats the flash toast, while the stored mode
    // stays 0 and nothing is cleared.
    EXPECT_TRUE(mem->_flashMemToggle->isOn());
    EXPECT_FALSE(mem->_shortMemToggle->isOn());
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_NPC_CHAT_MEM_MODE), 0);
    EXPECT_EQ(Toast::Last(), "切换至闪存记忆");
    EXPECT_EQ(history->flashClears, 0);

    // Confirm switches and clears the flash memory.
    mem->_shortMemToggle->SetIsOn(true);
    app.Step(0.02);
    dialog->confirmButton->Click();
    // The stored mode moves from 0 to 1 only on confirmation, and the clear count goes from 0 to
    // exactly 1.
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_NPC_CHAT_MEM_MODE), 1);
    EXPECT_EQ(history->flashClears, 1);
    EXPECT_EQ(Toast::Last(), "切换至短期记忆");
    EXPECT_FALSE(dialog->gameObject()->activeSelf());

    // Short to long: no dialog.
    mem->_longMemToggle->SetIsOn(true);
    // Only leaving mode 0 asks first. Going from 1 to 2 is stored at once, and the clear count
    // stays at 1 because flash memory was already left.
    EXPECT_FALSE(dialog->gameObject()->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_NPC_CHAT_MEM_MODE), 2);
    EXPECT_EQ(Toast::Last(), "切换至长期记忆");
    EXPECT_EQ(history->flashClears, 1);

    // A stored value out of range leaves the toggles on reopening.
    PlayerPrefs::SetInt(G::KEY_NPC_CHAT_MEM_MODE, 7);
    // Switching off and on again makes the selector read the preference anew. With 7 stored, no
    // toggle matches, so the long one stays on and the 7 is neither clamped nor overwritten.
    mem->gameObject()->SetActive(false);
    mem->gameObject()->SetActive(true);
    EXPECT_TRUE(mem->_longMemToggle->isOn());
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_NPC_CHAT_MEM_MODE), 7);
}

TEST_F(ChatModes, ModelChoiceSetsTheHint) {
    PlayerPrefs::SetInt(G::KEY_APP_SETTING_CHAT_LLM, 1);
    LLMSetting* setting = nullptr;
    {
        BuildScope scope;
        auto* go = GameObject::Create("LLMSetting");
        setting = go->AddComponent<LLMSetting>();
        auto* dropdown = Widget<Dropdown>(go, "Dropdown");
        // The stored number is the position in this list, so the order matters: 1 is the slow
        // entry with the 20s hint, 2 the fast one with 10s. The options are added before the first
        // step so that the stored index has an entry to select.
        dropdown->AddOptions({"默认", "R1 慢", "R1 快"});
        setting->_chatLLMDropdown = dropdown;
        setting->_chatInputPlaceHolder = Widget<Text>(go, "Placeholder");
    }
    app.Step(0.02);
    EXPECT_EQ(setting->_chatLLMDropdown->value(), 1);
    EXPECT_EQ(setting->_chatInputPlaceHolder->text, "在这里输入哦！当前为DeepSeek-R1，平均响应20s");
    // Select has to save the index and rewrite the hint at once, as no frame runs before the
    // checks.
    setting->_chatLLMDropdown->Select(2);
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_APP_SETTING_CHAT_LLM), 2);
    EXPECT_EQ(setting->_chatInputPlaceHolder->text, "在这里输入哦！当前为DeepSeek-R1，平均响应10s");
    // Entry 0 drops the model and response time and leaves just the basic prompt.
    setting->_chatLLMDropdown->Select(0);
    EXPECT_EQ(setting->_chatInputPlaceHolder->text, "在这里输入哦！");
}

}  // namespace

/*
 * Keeps three choices in PlayerPrefs, the chat mode, the memory mode and the chat model, and
 * mirrors them in toggles, a dropdown and texts. Listeners attached in Start store a choice when
 * the user makes it; OnEnable, or Start for the model, reads it back into the controls. Most
 * changes apply at once, but leaving memory mode 0 for a server mode asks first, because
 * confirming clears the local history through ChatHistoryListPanelScript.
 */
#include "chat/ChatModes.h"

#include "chat/ChatHistoryListPanelScript.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Toast.h"
#include "shell/GlobalConstants.h"
#include "shell/MessageDialog.h"
#include "shell/SelectDialog.h"

using engine::PlayerPrefs;
using G = GlobalConstants;

void UpdateToggleColors(engine::Toggle* toggle, bool isOn, const engine::Color& selected,
                        const engine::Color& unselected) {
    if (!toggle) return;
    const engine::Color c = isOn ? selected : unselected;
    // The four states get one colour, so hovering or pressing does not hide whether the toggle is
    // on. A null toggle is ignored, which lets callers pass an unset reference.
    toggle->colors.normalColor = c;
    toggle->colors.highlightedColor = c;
    toggle->colors.pressedColor = c;
    toggle->colors.selectedColor = c;
}

// Falls back to mode 1 when nothing is stored. Going through SetChatMode means the value is also
// written back and the toast appears at start.
void ChatMode::Start() { SetChatMode(PlayerPrefs::GetInt(G::KEY_NPC_CHAT_MODE, 1)); }

void ChatMode::SetChatMode(int mode) {
    chatModeValue = mode;
    PlayerPrefs::SetInt(G::KEY_NPC_CHAT_MODE, mode);
    // Only 1 counts as companion mode; another value is stored as given but displayed as normal
    // mode.
    const bool companion = mode == 1;
    if (_heartImage) _heartImage->SetActive(companion);
    if (_chatModeTitleText) _chatModeTitleText->text = companion ? "陪伴模式" : "普通模式";
    engine::Toast::Show(companion ? "切换到陪伴模式" : "切换到普通模式");
}

void ChatModeSelect::OnEnable() {
    const bool companion = PlayerPrefs::GetInt(G::KEY_NPC_CHAT_MODE, 1) == 1;
    // Set without notifying, so opening the panel does not run the listeners that store the mode
    // and show a toast. They also do the colouring, hence the explicit calls below.
    if (_relateModeToggle) _relateModeToggle->SetIsOnWithoutNotify(companion);
    if (_normalModeToggle) _normalModeToggle->SetIsOnWithoutNotify(!companion);
    UpdateToggleColor(_relateModeToggle.get(), companion);
    UpdateToggleColor(_normalModeToggle.get(), !companion);
}

void ChatModeSelect::Start() {
    if (_QaBtn)
        _QaBtn->onClick.AddListener([this] {
            if (_messageDialog)
                _messageDialog->Show(
                    "普通模式:常规对话模式，对话与互动不增加角色亲密度。\n陪伴模式:对话与互动可以增加与角色的亲密度，"
                    "随着亲密度增加将可以开启更多内容，如表情，情绪等。如果长时间不联系，亲密度会有所下降哦~");
        });
    auto bind = [this](engine::Ref<engine::Toggle>& toggle, int mode) {
        if (!toggle) return;
        engine::Toggle* t = toggle.get();
        toggle->onValueChanged.AddListener([this, t, mode](bool isOn) {
            UpdateToggleColor(t, isOn);
            // Switching from one toggle to the other can report both an off and an on; only the on
            // stores a mode, while the off merely recolours.
            if (isOn && _chatMode) _chatMode->SetChatMode(mode);
        });
    };
    bind(_normalModeToggle, 0);
    bind(_relateModeToggle, 1);
    if (_normalModeToggle) UpdateToggleColor(_normalModeToggle.get(), _normalModeToggle->isOn());
    if (_relateModeToggle) UpdateToggleColor(_relateModeToggle.get(), _relateModeToggle->isOn());
}

void ChatModeSelect::UpdateToggleColor(engine::Toggle* toggle, bool isOn) {
    UpdateToggleColors(toggle, isOn, selectedColor, unselectedColor);
}

void ChatMemSelect::OnEnable() {
    const int mode = G::GetChatMemMode();
    engine::Debug::Log("ChatMemSelect mem mode=" + std::to_string(mode));
    // A stored mode outside 0 to 2 leaves the toggles as they are and only refreshes their
    // colours.
    if (mode >= 0 && mode <= 2) {
        if (_flashMemToggle) _flashMemToggle->SetIsOn(mode == 0);
        if (_shortMemToggle) _shortMemToggle->SetIsOn(mode == 1);
        if (_longMemToggle) _longMemToggle->SetIsOn(mode == 2);
    }
    ColourAll();
}

void ChatMemSelect::ColourAll() {
    for (auto* t : {_flashMemToggle.get(), _shortMemToggle.get(), _longMemToggle.get()})
        if (t) UpdateToggleColor(t, t->isOn());
}

void ChatMemSelect::Start() {
    if (_QaBtn)
        _QaBtn->onClick.AddListener([this] {
            if (_messageDialog)
                _messageDialog->Show(
                    "闪存记忆:仅在本次对话中记忆，离开后消失，服务器不做记录。\n短期记忆:记忆会保留，记忆较短，可查看历史记录。\n"
                    "长期记忆:记忆会保留，记忆更长，可查看历史记录。");
        });
    if (_flashMemToggle) _flashMemToggle->onValueChanged.AddListener([this](bool on) { OnFlash(on); });
    if (_shortMemToggle) {
        engine::Toggle* t = _shortMemToggle.get();
        _shortMemToggle->onValueChanged.AddListener([this, t](bool on) { OnServerMem(t, on, 1, "切换至短期记忆"); });
    }
    if (_longMemToggle) {
        engine::Toggle* t = _longMemToggle.get();
        _longMemToggle->onValueChanged.AddListener([this, t](bool on) { OnServerMem(t, on, 2, "切换至长期记忆"); });
    }
    ColourAll();
}

// Entering mode 0 needs no confirmation, since nothing is cleared here.
void ChatMemSelect::OnFlash(bool isOn) {
    UpdateToggleColor(_flashMemToggle.get(), isOn);
    if (!isOn) return;
    PlayerPrefs::SetInt(G::KEY_NPC_CHAT_MEM_MODE, 0);
    engine::Toast::Show("切换至闪存记忆");
}

void ChatMemSelect::OnServerMem(engine::Toggle* toggle, bool isOn, int mode, const std::string& toast) {
    UpdateToggleColor(toggle, isOn);
    if (!isOn) return;
    // The stored mode is still the previous one at this point. Going from 1 to 2 is saved
    // directly; going from 0 to either continues to the question below.
    if (G::GetChatMemMode() != 0) {
        PlayerPrefs::SetInt(G::KEY_NPC_CHAT_MEM_MODE, mode);
        engine::Toast::Show(toast);
        return;
    }
    const std::string target = mode == 1 ? "短期记忆" : "长期记忆";
    auto confirm = [this, mode, toast] {
        if (selectDialog) selectDialog->Hide();
        // Stored before clearFlashMem, whose refresh picks its source by the current mode. With 0
        // still stored, the list would be rebuilt from the local history instead of the server's.
        PlayerPrefs::SetInt(G::KEY_NPC_CHAT_MEM_MODE, mode);
        if (chatHistoryListPanelScript) chatHistoryListPanelScript->clearFlashMem();
        engine::Toast::Show(toast);
    };
    // Nothing has been stored yet, so cancelling only has to turn the flash toggle back on; the
    // saved mode is still 0.
    auto cancel = [this] {
        if (_flashMemToggle) {
            _flashMemToggle->SetIsOn(true);
            UpdateToggleColor(_flashMemToggle.get(), true);
        }
    };
    // Without a dialog the user cannot agree to the clearing, so it counts as a refusal.
    if (!selectDialog) {
        cancel();
        return;
    }
    selectDialog->Show("切换到【" + target + "】将清空【闪存记忆】，是否继续？", confirm, cancel);
}

void ChatMemSelect::UpdateToggleColor(engine::Toggle* toggle, bool isOn) {
    UpdateToggleColors(toggle, isOn, selectedColor, unselectedColor);
}

// Indexes 1 and 2 get a hint with an expected response time; other values, including the default
// 0, get the plain prompt.
std::string LLMSetting::HintFor(int index) {
    if (index == 2) return "在这里输入哦！当前为DeepSeek-R1，平均响应10s";
    if (index == 1) return "在这里输入哦！当前为DeepSeek-R1，平均响应20s";
    return "在这里输入哦！";
}

void LLMSetting::ApplyChatllmSettings(int chatllmIndex) {
    if (_chatInputPlaceHolder) _chatInputPlaceHolder->text = HintFor(chatllmIndex);
}

void LLMSetting::Start() {
    if (_chatLLMDropdown)
        _chatLLMDropdown->onValueChanged.AddListener([this](int value) {
            engine::Debug::Log("_chatLLMDropdown value=" + std::to_string(value));
            PlayerPrefs::SetInt(G::KEY_APP_SETTING_CHAT_LLM, value);
            ApplyChatllmSettings(value);
        });
    const int index = PlayerPrefs::GetInt(G::KEY_APP_SETTING_CHAT_LLM, 0);
    engine::Debug::Log("LLMSetting chat llm=" + std::to_string(index));
    // Set without notifying, so restoring the saved index does not store it again. The placeholder
    // is therefore updated by the direct call that follows, which also works without a dropdown.
    if (_chatLLMDropdown) _chatLLMDropdown->SetValueWithoutNotify(index);
    ApplyChatllmSettings(index);
}

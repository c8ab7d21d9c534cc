/*
 * Declares four engine components, one holding the chat mode, two built on toggle groups and one
 * on a dropdown, plus a free function that tints a toggle. ChatModeSelect refers to a ChatMode;
 * ChatMemSelect refers to the history panel and to a SelectDialog besides the message dialog that
 * both selectors have.
 */
#pragma once
// The chat-setting screen's selectors: chat mode (companion or normal), memory mode (flash, short,
// long) and the chat model. Each choice lives in the preference store and goes with every turn.

#include <string>

#include "engine/Button.h"
#include "engine/Color.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"

// Named only as Ref targets here, so a forward declaration is enough; a source file that calls
// into one of these classes must include its header.
class ChatHistoryListPanelScript;
class MessageDialog;
class SelectDialog;

// Gives a toggle's tints the selected or the unselected colour.
void UpdateToggleColors(engine::Toggle* toggle, bool isOn, const engine::Color& selected, const engine::Color& unselected);

class ChatMode : public engine::MonoBehaviour {
public:
    int chatModeValue = 1;
    engine::Ref<engine::GameObject> _heartImage;
    engine::Ref<engine::Text> _chatModeTitleText;

    void Start() override;
    void SetChatMode(int mode);
};

class ChatModeSelect : public engine::MonoBehaviour {
public:
    engine::Ref<engine::ToggleGroup> toggleGroup;
    engine::Ref<engine::Toggle> _normalModeToggle, _relateModeToggle;
    engine::Ref<ChatMode> _chatMode;
    engine::Ref<engine::Button> _QaBtn;
    engine::Ref<MessageDialog> _messageDialog;
    // 231, 196 and 87 out of 255, which is #E7C457, the colour the chat hub gives speaker names in
    // group replies. ChatMemSelect holds the same default, so both must change together to keep
    // one look.
    engine::Color selectedColor{0.90588236f, 0.76862746f, 0.34117648f, 1.0f};
    engine::Color unselectedColor{1.0f, 1.0f, 1.0f, 1.0f};

    void OnEnable() override;
    void Start() override;
    void UpdateToggleColor(engine::Toggle* toggle, bool isOn);
};

class ChatMemSelect : public engine::MonoBehaviour {
public:
    engine::Ref<engine::ToggleGroup> toggleGroup;
    engine::Ref<engine::Toggle> _flashMemToggle, _shortMemToggle, _longMemToggle;
    engine::Ref<engine::Button> _QaBtn;
    engine::Ref<MessageDialog> _messageDialog;
    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<ChatHistoryListPanelScript> chatHistoryListPanelScript;
    engine::Color selectedColor{0.90588236f, 0.76862746f, 0.34117648f, 1.0f};
    engine::Color unselectedColor{1.0f, 1.0f, 1.0f, 1.0f};

    void OnEnable() override;
    void Start() override;
    void UpdateToggleColor(engine::Toggle* toggle, bool isOn);

private:
    void ColourAll();
    void OnFlash(bool isOn);
    void OnServerMem(engine::Toggle* toggle, bool isOn, int mode, const std::string& toast);
};

class LLMSetting : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Dropdown> _chatLLMDropdown;
    engine::Ref<engine::Text> _chatInputPlaceHolder;

    void Start() override;
    void ApplyChatllmSettings(int chatllmIndex);
    // Static, so a hint can be looked up from an index without a live component.
    static std::string HintFor(int chatllmIndex);
};

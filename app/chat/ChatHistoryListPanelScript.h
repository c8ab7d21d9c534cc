#pragma once

#include <memory>
#include <string>
#include <vector>

#include "character/GlobalNPCScript.h"
#include "chat/ChatHistoryItem.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "shell/LoadingViewScript.h"
#include "shell/PullRefreshScrollView.h"
#include "shell/SelectDialog.h"

class ChatSample;

// The server's memory history, as its reply lists it.
struct ChatHistoryList {
    std::vector<ChatHistoryItem> items;
};
JSON_RECORD(ChatHistoryList, items)

struct EditHistoryRequest {
    int npcId = 0;
    std::string messageId;
    std::string text;
};
JSON_RECORD(EditHistoryRequest, npcId, messageId, text)

// One chat bubble, sized to its text.
class ChatBox : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> chatText;
    engine::Ref<engine::RectTransform> chatBackground;
    engine::Ref<engine::RectTransform> npcChatItem;
    engine::Ref<engine::RectTransform> scrollViewContent;
    int fontSize = 32;
    float lineSpacing = 1.2f;
    float padding = 20.0f;
    float horizonPadding = 0.0f;
    bool useMaxWidth = false;
    std::shared_ptr<ChatHistoryItem> _chatItem;

    void SetText(const std::string& message);
    void SetChatItem(const ChatHistoryItem& item) { _chatItem = std::make_shared<ChatHistoryItem>(item); }
    void SetChatItem(std::shared_ptr<ChatHistoryItem> item) { _chatItem = std::move(item); }
    void setHorizonPadding(float value) { horizonPadding = value; }
};

// Opens the edit panel when a bubble is held for `longPressThreshold` seconds (once per press).
// Pointer events come from an EventTrigger on the same object (see Bind).
class LongPressHandler : public engine::MonoBehaviour {
public:
    float longPressThreshold = 0.5f;
    engine::Ref<engine::GameObject> targetPanel;
    bool isPointerDown = false;
    float pointerDownTimer = 0.0f;
    bool longPressTriggered = false;

    void Awake() override;
    void Update() override;
    void OnPointerDown();
    void OnPointerUp();
    void OnPointerExit() { OnPointerUp(); }
};

class ChatHistoryListPanelScript;

// Copy or edit one remembered message.
class HistoryOperate : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> _copyButton;
    engine::Ref<engine::Button> _saveButton;
    engine::Ref<engine::InputField> _textInputField;
    std::shared_ptr<ChatHistoryItem> _chatItem;
    engine::Ref<SelectDialog> _selectDialog;
    engine::Ref<ChatHistoryListPanelScript> _chatHistoryListPanelScript;

    void Start() override;
    void Show(const std::shared_ptr<ChatHistoryItem>& item);
    void OnCopy();
    void OnSave();
};

// The chat history as bubbles: the hub's own history in flash memory (and during a drama
// challenge), else the server's memory page by page, newest first, older pages on a pull at the top.
class ChatHistoryListPanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<ChatSample> chatSample;
    engine::Ref<engine::GameObject> assistantPrefab;
    engine::Ref<engine::GameObject> userPrefab;
    engine::Ref<engine::Transform> layoutGroup;
    engine::Ref<LoadingViewScript> loadingViewScript;
    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<PullRefreshScrollView> scrollRect;
    engine::Ref<GlobalNPCScript> globalNPCScript;
    engine::Ref<engine::Button> clearHistoryBtn;
    bool isFetching = false;
    std::vector<ChatHistoryItem> chatMemHistory;
    std::shared_ptr<engine::Sprite> _groupChatLogoSprite;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    virtual void RefreshChatHistory();
    // Leaving flash memory: the hub's visible history and short memory go, the list follows.
    virtual void clearFlashMem();
    int GetMemMode() const;
    void ClearNpcMemory();
    void RecallHistory(const std::shared_ptr<ChatHistoryItem>& item);
    void RequestHistoryEdit(const std::string& newText, const std::shared_ptr<ChatHistoryItem>& item);
    void PullMoreChatData(bool toBottom);
    void ScrollToBottom();
    void RemoveItem(engine::GameObject* child);
    void SaveListData() {}
    void OpenClearDialog();

private:
    void RefreshListView();
    engine::Routine FetchPage(int npcId, std::string anchor, bool toBottom);
    engine::Routine MemoryChangeAsync(std::string url, std::string logTag, std::string failToast);
    engine::Routine EditAsync(EditHistoryRequest body);
    void AddServerBubble(const ChatHistoryItem& item);
    void AddLocalBubble(const std::shared_ptr<ChatHistoryItem>& item);
    void BindButtons(engine::GameObject* bubble, const std::shared_ptr<ChatHistoryItem>& item, bool recall,
                     bool replay, bool useFlag);
    void AskRecall(std::shared_ptr<ChatHistoryItem> item);
    void AskReplay(std::shared_ptr<ChatHistoryItem> item);
    void ShowAvatar(engine::GameObject* bubble, bool groupLogo);
    void Arrange();
    bool CurrentNpcId(int& npcId) const;
};

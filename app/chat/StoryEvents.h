/*
 * Three scene components linked by engine::Ref fields, followed by the plain records exchanged
 * with the server. The timer calls the hub, the list panel reads the hub's history and rearms the
 * timer, and the option panel passes a choice to the hub. JSON_RECORD names the fields of a record
 * a second time, so a struct and its list have to be changed together.
 */
#pragma once
// Story events: the trigger timer that fills while the user chats, the event's own dialogue list
// and its option buttons. The requests are the hub's (ChatSample::CreateEvent / ChatEvent).

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "shell/LoadingViewScript.h"
#include "shell/SelectDialog.h"

// A forward declaration is enough for the Ref fields; the source file includes the full class to
// call it.
class ChatSample;

// Counts towards the next event while the stored preference allows it, and fires once per round.
class EventTriggle : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Slider> _triggleBar;  // may be absent
    engine::Ref<ChatSample> _chatSample;
    engine::Ref<engine::MonoBehaviour> _eventChatListPanelScript;  // not used
    // Time counted in the current round, in seconds.
    float timer = 0.0f;
    // Zero until Awake draws a limit; Update divides by it, so SetNewTrigger has to come first.
    float triggerTime = 0.0f;
    // Set just before the hub is asked, cleared by SetNewTrigger.
    bool isTriggled = false;

    void Awake() override;
    void Update() override;

    void SetNewTrigger();
    void CloseTriggle();
    void createEvent();

private:
    void ShowBar(float value);
};

// Shows the event's messages and asks for confirmation before closing. The rows hold no state of
// their own: RefreshListView throws them away and builds them anew from the hub.
class EventChatListPanelScript : public engine::MonoBehaviour {
public:
    // What Hide switches off.
    engine::Ref<engine::GameObject> rootPanel;
    engine::Ref<ChatSample> _chatSample;
    // Template for the assistant's rows; RefreshListView copies it and never destroys it.
    engine::Ref<engine::GameObject> assistantPrefab;
    engine::Ref<engine::GameObject> userPrefab;
    engine::Ref<engine::Transform> layoutGroup;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<LoadingViewScript> loadingViewScript;  // may be absent
    engine::Ref<SelectDialog> _selectDialog;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<EventTriggle> _eventTriggle;

    void Start() override;
    void OnDisable() override;

    void RefreshListView();
    void Hide();
    void ShowLoadingView(const std::string& text);
    void HideLoadingView();
};

// Offers the answers to a message as buttons; a click has to be confirmed before it reaches the
// hub.
class EventOptionPanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<ChatSample> _chatSample;
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::GameObject> optionPrefab;
    engine::Ref<engine::Transform> layoutGroup;
    engine::Ref<SelectDialog> _selectDialog;

    void Show(const std::string& message, const std::vector<std::string>* options);
    // The address is used only during the call, so a temporary list may be passed.
    void Show(const std::string& message, const std::vector<std::string>& options) { Show(message, &options); }
};

// The requests and replies of story events.
#include "chat/LLM.h"
#include "engine/Json.h"

struct CreateEventRequestData {
    std::string query;
    std::vector<LLM::SendData> history;
    int npcId = 0;
    int dramaId = 0;
    int type = 0;
    int mode = 0;
    // Stays 1 unless the caller changes it, unlike the other numbers, which start at 0.
    int mem = 1;
};
JSON_RECORD(CreateEventRequestData, query, history, npcId, dramaId, type, mode, mem)

struct CreateEventResponseData {
    std::string answer;
    std::string type;
};
JSON_RECORD(CreateEventResponseData, answer, type)

struct ChatEventRequestData {
    std::string query;
    std::vector<LLM::SendData> history;
    int npcId = 0;
    int type = 0;
    int mode = 0;
    int mem = 1;
};
JSON_RECORD(ChatEventRequestData, query, history, npcId, type, mode, mem)

struct ChatEventResponseMessageData {
    std::string answer;
    std::string text;
    std::vector<std::string> options;
    int status = 0;
    int emo = 0;
    std::string favorChangeReason;
    int favorChange = 0;
    int favorPercent = 0;
};
JSON_RECORD(ChatEventResponseMessageData, answer, text, options, status, emo, favorChangeReason, favorChange,
            favorPercent)

// The chat-mode switch as events use it (SetChatMode stores the mode and says so).
class ChatModeSwitch {
public:
    // Virtual, so that an implementation can be deleted through this interface.
    virtual ~ChatModeSwitch() = default;
    virtual void SetChatMode(int mode) = 0;
};

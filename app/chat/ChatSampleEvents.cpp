// The chat hub's story-event requests: the offer and the event steps.
#include "chat/ChatNpcServices.h"
#include "chat/ChatSample.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Services.h"
#include "engine/Toast.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"

namespace {

const char* kNothingHappened = "还好，无事发生...";
const char* kEventFailed = "事件空间异常，请检查";

// The chat partner's id and name as the event code needs them; id 0 and an empty name mean there
// is no current character, or one without a property record.
struct CurrentNpc {
    int npcId = 0;
    std::string name;
};

CurrentNpc Current() {
    auto& npcs = engine::Services::Get<ChatNpcServices>();
    auto* npc = npcs.chattingNPC();
    if (!npc) return {};
    auto property = npcs.GetNpcProperty(npc);
    if (!property) return {};
    return {property->npcId, property->name};
}

int ChatModePreference() { return engine::PlayerPrefs::GetInt(GlobalConstants::KEY_NPC_CHAT_MODE, 0); }

// The signed affection change as the completion dialog shows it: "+5", "-3", "+0".
std::string Signed(int value) { return (value < 0 ? "" : "+") + std::to_string(value); }

}  // namespace

void ChatSample::ShowLoading(const std::string& text) {
    if (_LoadingView) _LoadingView->Show(text);
}

void ChatSample::HideLoading() {
    if (_LoadingView) _LoadingView->Hide();
}

// Wipes the previous event before asking for a new offer. Empty lastEventOptions_ matters later:
// it tells EventStepFailed that no step has been answered yet, so it offers the opening line
// again.
void ChatSample::CreateEvent() {
    currentCreateEventResponseData.reset();
    m_EventHistoryList.clear();
    lastEventText_.clear();
    lastEventOptions_.clear();
    ShowLoading("触发剧情事件...");
    StartCoroutine(RequestCreateEvent());
}

engine::Routine ChatSample::RequestCreateEvent() {
    CreateEventRequestData body;
    // The offer request carries the language-model client's ordinary conversation, not
    // m_EventHistoryList, which CreateEvent has just emptied.
    if (m_ChatSettings.m_ChatModel) body.history = m_ChatSettings.m_ChatModel->m_DataList;
    body.npcId = Current().npcId;
    body.mode = ChatModePreference();
    body.mem = GlobalConstants::GetChatMemMode();
    // Any non-zero preference allows 60 seconds; 0, which is also the default when the key is
    // unset, allows 15.
    const int timeout = engine::PlayerPrefs::GetInt(GlobalConstants::KEY_APP_SETTING_CHAT_LLM, 0) != 0 ? 60 : 15;
    auto request = ServerRequest::PostRecord(ParloraSettings::LLM_CREATE_EVENT_URL, body, {.timeoutSeconds = timeout});
    co_await request.Send();
    HideLoading();

    // The reply is JSON inside JSON: the body is an envelope whose message string is parsed a
    // second time. A failed transfer, a status or code other than 200, an empty message or an
    // unreadable one all leave the offer empty and take the same path below.
    std::optional<CreateEventResponseData> offer;
    if (ServerRequest::TransferSucceeded(request) && request.responseCode() == 200) {
        auto envelope = engine::json::Read<ResponseData>(request.text());
        if (envelope && envelope->code == 200 && !envelope->message.empty())
            offer = engine::json::Read<CreateEventResponseData>(envelope->message);
    }
    if (!offer) {
        engine::Toast::Show(kNothingHappened);
        if (_eventTriggle) _eventTriggle->SetNewTrigger();
        co_return;
    }
    currentCreateEventResponseData = offer;
    if (!_eventMsgDialog) co_return;
    engine::Ref<ChatSample> self(this);
    // The dialog's handlers run after this routine has ended, so they capture their own copy of
    // the text and a Ref they can test, not the routine's locals.
    const std::string answer = offer->answer;
    _eventMsgDialog->Show(
        answer,
        [self, answer] {
            if (!self) return;
            if (self->_eventMsgDialog) self->_eventMsgDialog->Hide();
            if (self->_eventPanel) self->_eventPanel->SetActive(true);
            if (self->_chatMode) self->_chatMode->SetChatMode(1);
            self->ChatEvent(answer);
        },
        [self] {
            // Declining re-arms the trigger just as a missing offer does; accepting leaves it
            // alone.
            if (self && self->_eventTriggle) self->_eventTriggle->SetNewTrigger();
        });
}

void ChatSample::ChatEvent(const std::string& query) {
    ShowLoading("事件剧情推进中...");
    // The line must be in the list before the request starts, because RequestChatEvent copies the
    // list into its body. It therefore travels twice, as the query and as the last history entry:
    // the first step sends one entry, the second sends three (user, assistant, user).
    m_EventHistoryList.emplace_back("user", query);
    if (_eventChatListPanelScript) _eventChatListPanelScript->RefreshListView();
    StartCoroutine(RequestChatEvent(query, [](const std::string&) {}));
}

// A step that brought nothing usable: the chosen line goes again and the last choices return.
void ChatSample::EventStepFailed(const std::string& query) {
    engine::Toast::Show(kEventFailed);
    // Takes back the entry ChatEvent added, so sending the same line again does not record it
    // twice. Checking role and content keeps an unrelated last entry from being removed.
    if (!m_EventHistoryList.empty() && m_EventHistoryList.back().role == "user" &&
        m_EventHistoryList.back().content == query)
        m_EventHistoryList.pop_back();
    if (_eventChatListPanelScript) _eventChatListPanelScript->RefreshListView();
    if (!_eventOptionPanelScript) return;
    // Before any reply the only choice is the opening line itself.
    if (lastEventOptions_.empty()) _eventOptionPanelScript->Show(lastEventText_, std::vector<std::string>{query});
    else _eventOptionPanelScript->Show(lastEventText_, lastEventOptions_);
}

// Takes its arguments by value because it suspends, and a reference to the caller's string might
// not outlive the wait. The callback runs once when a step fails, but twice on success: first with
// the raw envelope message, then with the parsed answer.
engine::Routine ChatSample::RequestChatEvent(std::string query, std::function<void(const std::string&)> callback) {
    ChatEventRequestData body;
    body.query = query;
    body.history = m_EventHistoryList;
    body.npcId = Current().npcId;
    body.mode = ChatModePreference();
    body.mem = GlobalConstants::GetChatMemMode();
    auto request = ServerRequest::PostRecord(ParloraSettings::LLM_CHAT_EVENT_URL, body, {.timeoutSeconds = 20});
    co_await request.Send();
    HideLoading();
    engine::Ref<ChatSample> self(this);

    if (!ServerRequest::TransferSucceeded(request) || request.responseCode() != 200) {
        if (callback) callback(kEventFailed);
        if (self) EventStepFailed(query);
        co_return;
    }
    const std::string text = request.text();
    engine::Debug::Log("_msg=" + text);
    auto envelope = engine::json::Read<ResponseData>(text);
    std::optional<ChatEventResponseMessageData> step;
    if (envelope && envelope->code == 200 && !envelope->message.empty())
        step = engine::json::Read<ChatEventResponseMessageData>(envelope->message);
    if (!step) {
        if (callback) callback(envelope ? envelope->message : std::string());
        if (self) EventStepFailed(query);
        co_return;
    }
    if (callback) callback(envelope->message);
    co_await engine::NextFrame{};
    // The hub can be destroyed during the one-frame pause, so it is tested again before any member
    // is used.
    if (!self) co_return;

    auto favor = m_ChatSettings.m_ChatModel ? m_ChatSettings.m_ChatModel->userNpcFavorController : nullptr;
    // A change of 0 never reaches the favor controller, though the completion dialog still shows
    // it as "+0".
    if (step->favorChange != 0 && favor && favor->present())
        favor->UpdateFavorPercentChange(
            step->favorChangeReason, step->favorChange, step->favorPercent);
    m_EventHistoryList.emplace_back("assistant", step->answer);
    // Status 1 ends the event; any other value continues it with the options that came with the
    // step.
    if (step->status == 1) {
        const std::string comment = "现在与" + Current().name + "已完成当前事件。" + step->answer;
        lastEventText_.clear();
        lastEventOptions_.clear();
        // Shared by both endings: the dialog receives it as its handler, and without a dialog it
        // runs at once, so the character's comment is not lost. It holds copies because it may run
        // long after this routine has finished.
        auto done = [self, comment] {
            if (!self) return;
            if (self->_eventChatListPanelScript) self->_eventChatListPanelScript->Hide();
            self->StartCoroutine(self->CommentOnEvent(comment));
        };
        if (_messageDialog) _messageDialog->Show("恭喜您，事件完成！\n亲密值：" + Signed(step->favorChange), done);
        else done();
    } else {
        // Kept so that EventStepFailed can show the same scene and choices again if the next step
        // fails.
        lastEventText_ = step->text;
        lastEventOptions_ = step->options;
        if (_eventOptionPanelScript) _eventOptionPanelScript->Show(step->text, step->options);
    }
    // Refreshed after both branches so that the list includes the assistant entry added above.
    if (_eventChatListPanelScript) _eventChatListPanelScript->RefreshListView();
    if (callback) callback(step->answer);
}

// The character comments on the finished event as a normal turn, once any running turn is over.
engine::Routine ChatSample::CommentOnEvent(std::string text) {
    engine::Ref<ChatSample> self(this);
    // The condition also holds once the hub is gone, so the wait ends instead of hanging, and the
    // test after it then skips the turn.
    engine::WaitUntil turnOver{[self] { return !self || !self->isChatting; }};
    co_await turnOver;
    if (self) chatNPCManual(text);
}

/*
 * Carries a story event from its timer to the user's answer. EventTriggle adds up frame time until
 * a random limit and then asks the hub for an event; the list panel rebuilds its rows from the
 * hub's m_EventHistoryList, and the option panel sends a confirmed choice back through ChatEvent.
 * Disabling the list panel arms the timer again. Button handlers outlive the call that adds them,
 * so they hold engine::Ref copies and test them before use.
 */
#include "chat/StoryEvents.h"

#include <algorithm>

#include "chat/ChatSample.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "shell/GlobalConstants.h"

namespace {
// The row templates may sit under the same parent as their copies, hence the keep list. Children
// are collected first because detaching one changes the count and the indices of the loop.
void DestroyChildrenExcept(engine::Transform* parent, std::initializer_list<engine::GameObject*> keep) {
    if (!parent) return;
    std::vector<engine::GameObject*> doomed;
    for (int i = 0; i < parent->childCount(); ++i) {
        auto* child = parent->GetChild(i)->gameObject();
        if (std::find(keep.begin(), keep.end(), child) == keep.end()) doomed.push_back(child);
    }
    // Taken out of the list at once, destroyed at the end of the frame.
    for (auto* child : doomed) {
        child->transform()->SetParent(nullptr, false);
        engine::Object::Destroy(child);
    }
}

// A child named "Text" is preferred; without one, or when it carries no Text component, the search
// widens to the item's children.
void SetItemText(engine::GameObject* item, const std::string& text) {
    if (auto* t = item->transform()->Find("Text")) {
        if (auto* label = t->gameObject()->GetComponent<engine::Text>()) {
            label->text = text;
            return;
        }
    }
    if (auto* label = item->GetComponentInChildren<engine::Text>(true)) label->text = text;
}
}  // namespace

// ---- trigger ----

void EventTriggle::Awake() { SetNewTrigger(); }

void EventTriggle::SetNewTrigger() {
    isTriggled = false;
    timer = 0.0f;
    // A fresh limit is drawn for each round, between 30 and 50 seconds.
    triggerTime = engine::Random::Range(30.0f, 50.0f);
    ShowBar(0.0f);
}

void EventTriggle::ShowBar(float value) {
    if (_triggleBar) _triggleBar->SetValueWithoutNotify(value);
}

void EventTriggle::Update() {
    // Stays latched after firing, so one round raises one event until SetNewTrigger runs.
    if (isTriggled) return;
    // Switching the preference off freezes the timer where it stands; a preference that was never
    // stored counts as on.
    if (engine::PlayerPrefs::GetInt(GlobalConstants::KEY_NPC_EVENT_TRIGGLE, 1) != 1) return;
    timer += engine::Time::deltaTime();
    // With a limit of 40, a timer at 10 shows 0.25; the clamp keeps the frame that overshoots the
    // limit at 1.
    ShowBar(std::clamp(timer / triggerTime, 0.0f, 1.0f));
    if (timer >= triggerTime) {
        isTriggled = true;
        if (_chatSample) _chatSample->CreateEvent();
    }
}

void EventTriggle::CloseTriggle() { engine::PlayerPrefs::SetInt(GlobalConstants::KEY_NPC_EVENT_TRIGGLE, 0); }

// Asks for an event at once and leaves the timer and its latch as they are.
void EventTriggle::createEvent() {
    if (_chatSample) _chatSample->CreateEvent();
}

// ---- dialogue list ----

void EventChatListPanelScript::Start() {
    if (!closeBtn) return;
    engine::Ref<EventChatListPanelScript> self(this);
    closeBtn->onClick.AddListener([self] {
        if (!self || !self->_selectDialog) return;
        self->_selectDialog->Show(
            "是否退出当前事件？",
            [self] {
                if (!self) return;
                if (self->_selectDialog) self->_selectDialog->Hide();
                self->Hide();
            },
            [] {});
    });
}

void EventChatListPanelScript::OnDisable() {
    // Tied to the disabling rather than to Hide, so the next round starts however the panel is
    // closed.
    if (_eventTriggle) _eventTriggle->SetNewTrigger();
}

void EventChatListPanelScript::RefreshListView() {
    if (!layoutGroup || !_chatSample) return;
    DestroyChildrenExcept(layoutGroup.get(), {assistantPrefab.get(), userPrefab.get()});
    for (const auto& message : _chatSample->m_EventHistoryList) {
        // Any role other than "assistant" gets the user's row.
        engine::GameObject* templ = message.role == "assistant" ? assistantPrefab.get() : userPrefab.get();
        if (!templ) continue;
        auto* item = engine::Object::Instantiate(templ, layoutGroup.get());
        // The template may be kept inactive, and its copy would then start inactive as well.
        item->SetActive(true);
        if (auto* box = item->GetComponent<ChatPrefab>()) box->SetText(message.content);
        else SetItemText(item, message.content);
    }
    // Position 0 is the bottom of the list, where the newest message stands; the small tolerance
    // skips needless writes.
    if (scrollRect && scrollRect->verticalNormalizedPosition() > 0.01f) scrollRect->SetVerticalNormalizedPosition(0.0f);
}

void EventChatListPanelScript::Hide() {
    if (rootPanel) rootPanel->SetActive(false);
}

void EventChatListPanelScript::ShowLoadingView(const std::string& text) {
    if (loadingViewScript) loadingViewScript->Show(text);
}

void EventChatListPanelScript::HideLoadingView() {
    if (loadingViewScript) loadingViewScript->Hide();
}

// ---- options ----

void EventOptionPanelScript::Show(const std::string& message, const std::vector<std::string>* options) {
    // Null leaves the panel as it is, while an empty list still opens it with the message and no
    // buttons.
    if (!options) return;
    gameObject()->SetActive(true);
    DestroyChildrenExcept(layoutGroup.get(), {optionPrefab.get()});
    if (messageText) messageText->text = message;
    if (!optionPrefab || !layoutGroup) return;
    engine::Ref<EventOptionPanelScript> self(this);
    for (const auto& option : *options) {
        if (option.empty()) continue;
        auto* item = engine::Object::Instantiate(optionPrefab.get(), layoutGroup.get());
        item->SetActive(true);
        SetItemText(item, option);
        auto* button = item->GetComponent<engine::Button>();
        if (!button) continue;
        // The option is captured by copy, since the caller's list may be gone by the time of the
        // click.
        button->onClick.AddListener([self, option] {
            if (!self || !self->_selectDialog) return;
            self->_selectDialog->Show(
                "是否选择【" + option + "】？",
                [self, option] {
                    if (!self) return;
                    if (self->_selectDialog) self->_selectDialog->Hide();
                    // Closed before the request, so that a Show made while ChatEvent runs is not
                    // undone here.
                    self->gameObject()->SetActive(false);
                    if (self->_chatSample) self->_chatSample->ChatEvent(option);
                },
                [] {});
        });
    }
}

/*
 * Runs one chat exchange from input to spoken reply. Typed text, or speech turned into text,
 * reaches SendData, which stores it and posts it to the chat model; CallBack stores the reply and
 * passes it through text-to-speech to PlayVoice, which plays the clip and types out the text. The
 * history panel is rebuilt from the same stored list. Callbacks hold a Ref to the agent and test
 * it first, since an answer can arrive after the agent is gone.
 */
#include "chat/ChatAgent.h"

#include "engine/EventTrigger.h"
#include "engine/Routine.h"
#include "shell/StringUtil.h"

namespace {
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Text made only of blanks has no first position, and substr would throw on npos.
    if (first == std::string::npos) return "";
    // For "  hi " first is 2 and the last is 3, so the length is 3 - 2 + 1 = 2.
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}
}  // namespace

void ChatAgent::Awake() {
    Instance = this;
    engine::Ref<ChatAgent> self(this);
    if (m_CommitMsgBtn)
        m_CommitMsgBtn->onClick.AddListener([self] {
            if (self) self->SendData();
        });
    // A button that already has an EventTrigger keeps it unchanged, so the handlers are not added
    // twice.
    if (m_VoiceInputBotton && !m_VoiceInputBotton->GetComponent<engine::EventTrigger>()) {
        auto* trigger = m_VoiceInputBotton->gameObject()->AddComponent<engine::EventTrigger>();
        engine::EventTrigger::Entry down{engine::EventTriggerType::PointerDown, {}};
        down.callback.AddListener([self] { if (self) self->StartRecord(); });
        engine::EventTrigger::Entry up{engine::EventTriggerType::PointerUp, {}};
        up.callback.AddListener([self] { if (self) self->StopRecord(); });
        trigger->triggers.push_back(std::move(down));
        trigger->triggers.push_back(std::move(up));
    }
}

void ChatAgent::OnDestroy() {
    // A newer agent may have taken over Instance; it must not be cleared by the older one going
    // away.
    if (Instance == this) Instance = nullptr;
}

void ChatAgent::SendData() { SendData(m_InputWord ? m_InputWord->text() : std::string()); }

void ChatAgent::SendData(const std::string& postWord) {
    if (postWord.empty()) return;
    // Stored before the post, so the question comes ahead of its reply even if the model answers
    // at once.
    m_ChatHistory.push_back(postWord);
    engine::Ref<ChatAgent> self(this);
    if (m_ChatSettings.m_ChatModel)
        m_ChatSettings.m_ChatModel->PostMsg(postWord, -1, [self](const std::string& response, int isGroup) {
            if (self) self->CallBack(response, isGroup);
        });
    if (m_InputWord) m_InputWord->SetText("");
    if (m_TextBack) m_TextBack->text = "正在思考中...";
}

void ChatAgent::CallBack(const std::string& response, int /*isGroup*/) {
    const std::string reply = Trim(response);
    if (m_TextBack) m_TextBack->text = "";
    m_ChatHistory.push_back(reply);
    engine::Ref<ChatAgent> self(this);
    auto play = [self](std::shared_ptr<engine::AudioClip> clip, const std::string& text) {
        if (self) self->PlayVoice(std::move(clip), text);
    };
    // The text appears only when the speech service calls back with the clip. Without a service it
    // is typed straight away with no sound.
    if (m_ChatSettings.m_TextToSpeech) m_ChatSettings.m_TextToSpeech->Speak(reply, play, 0);
    else PlayVoice(nullptr, reply);
}

void ChatAgent::PlayVoice(std::shared_ptr<engine::AudioClip> clip, const std::string& response) {
    if (m_AudioSource && clip && clip->length() > 0.0f) {
        m_AudioSource->clip = clip;
        m_AudioSource->Play();
    }
    // Stops the previous reply's typing; otherwise two coroutines would write to the same text
    // field in turns.
    if (typing_) StopCoroutine(typing_);
    typing_ = StartCoroutine(SetTextPerWord(response));
}

// One more character every m_WordWaitTime seconds; the pace does not follow the speech.
engine::Routine ChatAgent::SetTextPerWord(std::string msg) {
    const std::string text = StringUtil::removeEmoText(msg);
    m_WriteState = true;
    std::size_t shown = 0;
    while (shown < text.size()) {
        // Whole UTF-8 characters.
        ++shown;
        while (shown < text.size() && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) ++shown;
        if (m_TextBack) m_TextBack->text = text.substr(0, shown);
        engine::WaitForSeconds wait{m_WordWaitTime};
        co_await wait;
    }
    m_WriteState = false;
}

void ChatAgent::StartRecord() {
    if (m_RecordTips) m_RecordTips->text = "正在录音中...";
    if (m_VoiceInputs) m_VoiceInputs->StartRecordAudio();
}

void ChatAgent::StopRecord() {
    if (m_RecordTips) m_RecordTips->text = "录音结束，正在识别...";
    engine::Ref<ChatAgent> self(this);
    if (m_VoiceInputs)
        m_VoiceInputs->StopRecordAudio([self](std::shared_ptr<engine::AudioClip> clip) {
            if (self) self->AcceptClip(std::move(clip));
        });
}

void ChatAgent::AcceptClip(std::shared_ptr<engine::AudioClip> clip) {
    engine::Ref<ChatAgent> self(this);
    if (m_ChatSettings.m_SpeechToText)
        m_ChatSettings.m_SpeechToText->SpeechToText(std::move(clip), [self](const std::string& msg) {
            if (self) self->DealingTextCallback(msg);
        });
}

void ChatAgent::AcceptData(const std::vector<std::uint8_t>& data) {
    engine::Ref<ChatAgent> self(this);
    if (m_ChatSettings.m_SpeechToText)
        m_ChatSettings.m_SpeechToText->SpeechToText(data, [self](const std::string& msg) {
            if (self) self->DealingTextCallback(msg);
        });
}

void ChatAgent::DealingTextCallback(const std::string& msg) {
    if (m_RecordTips) m_RecordTips->text = msg;
    // Restarts the 3 seconds, so a timer from an earlier message cannot wipe this one too soon.
    if (tipsTimer_) StopCoroutine(tipsTimer_);
    tipsTimer_ = StartCoroutine(SetTextVisible());
    if (m_AutoSend) SendData(msg);
    else if (m_InputWord) m_InputWord->SetText(msg);
}

engine::Routine ChatAgent::SetTextVisible() {
    engine::WaitForSeconds wait{3.0f};
    co_await wait;
    if (m_RecordTips) m_RecordTips->text = "";
}

void ChatAgent::OpenAndGetHistory() {
    if (m_ChatPanel) m_ChatPanel->SetActive(false);
    if (m_HistoryPanel) m_HistoryPanel->SetActive(true);
    // Bubbles from the last opening go first, or the history would be shown twice.
    for (auto& box : m_TempChatBox)
        if (box) engine::Object::Destroy(box.get());
    m_TempChatBox.clear();
    StartCoroutine(ShowHistoryBubbles());
}

engine::Routine ChatAgent::ShowHistoryBubbles() {
    co_await engine::NextFrame{};
    for (std::size_t i = 0; i < m_ChatHistory.size(); ++i) {
        // The sender is read from the position alone: entries 0, 2, 4 are shown as the user's and
        // 1, 3, 5 as replies. Anything added to m_ChatHistory has to keep that alternation.
        engine::GameObject* prefab = (i % 2 == 1) ? m_RobotChatPrefab.get() : m_PostChatPrefab.get();
        if (!prefab || !m_rootTrans) continue;
        engine::GameObject* bubble = engine::Object::Instantiate(prefab, m_rootTrans.get());
        bubble->SetActive(true);
        if (auto* chat = bubble->GetComponent<ChatPrefab>()) chat->SetText(m_ChatHistory[i]);
        m_TempChatBox.emplace_back(bubble);
    }
    // The scroll position is set after the new bubbles have had their layout; 0 is the bottom,
    // where the latest entry is.
    co_await engine::WaitForEndOfFrame{};
    if (m_ScroTectObject) m_ScroTectObject->SetVerticalNormalizedPosition(0.0f);
}

void ChatAgent::BackChatMode() {
    if (m_ChatPanel) m_ChatPanel->SetActive(true);
    if (m_HistoryPanel) m_HistoryPanel->SetActive(false);
}

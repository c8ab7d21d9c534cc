#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/ChatHistoryItem.h"
#include "chat/ChatHistoryListPanelScript.h"
#include "chat/ChatDramaPanel.h"
#include "chat/DialogueLogger.h"
#include "chat/KivoLLM.h"
#include "chat/LLM.h"
#include "chat/StageServices.h"
#include "chat/STT.h"
#include "chat/StoryEvents.h"
#include "chat/TTS.h"
#include "chat/VoiceInputs.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/MonoBehaviour.h"
#include "engine/RawImage.h"
#include "engine/Routine.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "shell/MessageDialog.h"

using GroupChatItem = KivoLLM::GroupChatItem;

// The three service components of the chat hub, set in the scene.
struct ChatSetting {
    engine::Ref<LLM> m_ChatModel;
    engine::Ref<TTS> m_TextToSpeech;
    engine::Ref<STT> m_SpeechToText;
};

// One bubble of the older in-hub history view.
class ChatPrefab : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> m_Text;
    void SetText(const std::string& msg) {
        if (m_Text) m_Text->text = msg;
    }
};

// The chat hub: every way of talking to the current character enters here. It keeps the turn
// state, the visible history and the chat widgets it drives, sends the turn to the language model
// and plays the reply: history entry, speech, typed bubble, end of the turn.
class ChatSample : public engine::MonoBehaviour {
public:
    using ClipCallback = TTS::ClipCallback;
    using ClipTextCallback = TTS::ClipTextCallback;
    using ReplyCallback = std::function<void(const std::string&, int)>;

    // Scene references and settings.
    ChatSetting m_ChatSettings;
    engine::Ref<engine::InputField> m_InputWord;
    engine::Ref<engine::Text> m_TextBack;
    engine::Ref<engine::Button> m_CommitMsgBtn;
    engine::Ref<engine::AudioSource> m_AudioSource;
    bool m_IsVoiceMode = true;
    bool m_AutoSend = true;
    engine::Ref<engine::Button> m_VoiceInputBotton;
    engine::Ref<VoiceInputs> m_VoiceInputs;
    engine::Ref<ChatHistoryListPanelScript> chatHistoryPanelScript;
    engine::Ref<engine::Text> _talkMessage;
    engine::Ref<engine::RawImage> _visionChatRawImage;
    engine::Ref<DanceTriggleWordList> danceListPanelScript;
    engine::Ref<BuiltInPerformer> npcDance;
    engine::Ref<DialogueLogger> dialogueLogger;  // may be absent

    // Older in-hub history view.
    engine::Ref<engine::GameObject> m_ChatPanel;
    engine::Ref<engine::GameObject> m_HistoryPanel;
    engine::Ref<engine::Transform> m_rootTrans;
    engine::Ref<engine::GameObject> m_PostChatPrefab;
    engine::Ref<engine::GameObject> m_RobotChatPrefab;
    engine::Ref<engine::ScrollRect> m_ScroTectObject;
    std::vector<engine::Ref<engine::GameObject>> m_TempChatBox;

    // Turn state.
    bool isChatting = false;
    bool _isTypingWords = false;
    bool _isTypeWordsSkip = false;
    bool isAutoDramaCallback = false;
    std::vector<std::shared_ptr<ChatHistoryItem>> m_ChatHistory;
    float chatPanelDisappearTimer = 0.0f;
    int _npcActStatus = 0;

    // Live-room queue: items of the live room (and the operator's tests), highest level first,
    // worked off one at a time.
    struct QueueItem {
        std::string speaktext;  // said before the model's answer
        std::string chattext;   // sent to the model as the user's message
        int level = 0;          // higher first
        QueueItem(std::string speak, std::string chat, int lvl)
            : speaktext(std::move(speak)), chattext(std::move(chat)), level(lvl) {}
    };
    static constexpr std::size_t kMaxQueuedItems = 20;
    std::deque<QueueItem> queue;
    bool isExecuting = false;

    // Typed display.
    float m_WordWaitTime = 0.1f;
    bool m_WriteState = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    // The drama panel has one holder, the language-model client (m_ChatSettings.m_ChatModel): this
    // call hands it over and the hub reads it back from there, so a panel set at any time is the
    // one both use. With no panel, no client or outside a drama the drama id is -1.
    void SetDramaChatPanelScript(std::shared_ptr<ChatDramaPanel> panel);

    // Story events.
    std::vector<LLM::SendData> m_EventHistoryList;
    std::optional<CreateEventResponseData> currentCreateEventResponseData;
    engine::Ref<engine::GameObject> _eventPanel;
    engine::Ref<SelectDialog> _eventMsgDialog;
    engine::Ref<LoadingViewScript> _LoadingView;
    engine::Ref<EventChatListPanelScript> _eventChatListPanelScript;
    engine::Ref<EventOptionPanelScript> _eventOptionPanelScript;
    engine::Ref<MessageDialog> _messageDialog;
    engine::Ref<EventTriggle> _eventTriggle;
    std::shared_ptr<ChatModeSwitch> _chatMode;
    void CreateEvent();
    void ChatEvent(const std::string& query);
    std::shared_ptr<ChatDramaPanel> dramaChatPanelScript() const;
    int dramaId() const;

    // Wiring.
    void UpdateChatPanel(engine::InputField* inputWord, engine::Text* textBack, engine::Button* commitMsgBtn);

    // Turn state.
    void startChat();
    void endChat();
    void SetAnimator(const std::string& para, int value);
    void OnInputFieldChange(const std::string& text);

    // Sending.
    void SendData();
    void SendData(const std::string& postWord);
    void SendDataVision(const std::string& postWord, const std::string& imageVision);
    void SendInteractChat(const std::string& userAct, int type);
    void chatNPC(const std::string& msg, ReplyCallback callback);
    void chatNPCManual(const std::string& chattext);

    // Speech input.
    void StartRecord();
    void StopRecord();
    void AcceptClip(std::shared_ptr<engine::AudioClip> clip);
    void VadSTT(const std::string& wavFilePath);
    void DealingTextCallback(const std::string& msg);
    void AcceptData(const std::vector<std::uint8_t>& data);
    void SetTextVisible(engine::Text* textbox);

    // History and memory.
    void clearChatHistoryAndMem();
    void clearShortMem();
    std::vector<std::shared_ptr<ChatHistoryItem>>& GetChatHistoryList() { return m_ChatHistory; }
    void RecallChatHistory(const ChatHistoryItem* item);
    void UpdateNPC(engine::GameObject* npc);
    void SetNpcActStatus(int status) { _npcActStatus = status; }
    void SetTalkMessage(const std::string& message);
    void OpenAndGetHistory();
    void BackChatMode();

    // Live-room queue.
    void enqueueChatQueue(const std::string& speaktext, const std::string& chattext, int level);
    void execute();
    void speakAndChatNPC(const std::string& speaktext, const std::string& chattext, int level);
    void nextChat();
    std::deque<QueueItem>& getChatQueue() { return queue; }

    // Reply handling.
    void CallBack(const std::string& response, int isGroup);
    void CallBack(const std::string& response);
    void CallBackEx(const std::string& response, ClipTextCallback callback);

    // Playback.
    void PlayVoice(std::shared_ptr<engine::AudioClip> clip, const std::string& response);
    void PlayVoice(std::shared_ptr<engine::AudioClip> clip, const std::string& response, std::function<void()> callback);
    void PlayVoiceEx(std::shared_ptr<engine::AudioClip> clip, const std::string& response, std::function<void()> callback);
    void PlayVoiceNoType(std::shared_ptr<engine::AudioClip> clip);

    // Speech for other features.
    void SpeakText(const std::string& response, ClipTextCallback callback);
    void SpeakText(const std::string& response, ClipTextCallback callback, const std::string& tempFileNameNoSuffix);
    void SpeakTextTest(int voiceid, ClipCallback callback);
    void SpeakTextManual(const std::string& response);
    bool requestAudioClip(const std::string& uri, ClipCallback callback);
    // A lasting copy of a speech file, named after the character and the file's MD5; "" when
    // there is nothing to copy or the copy failed.
    std::string getAudioClipFilePath(const std::string& tempFilePath);

    // Typed display.
    void StartTypeWords(const std::string& msg);
    void StartTypeWords(const std::string& msg, float duration);
    void StartTypeWords(const std::string& msg, const std::string& preMsg, bool end);
    void StartTypeWords(const std::string& msg, const std::string& preMsg, float duration, bool end);

    // True when replies are spoken rather than only typed.
    bool IsVoiceReply() const;

private:
    engine::Routine RequestCreateEvent();
    engine::Routine RequestChatEvent(std::string query, std::function<void(const std::string&)> callback);
    engine::Routine CommentOnEvent(std::string text);
    void EventStepFailed(const std::string& query);
    void ShowLoading(const std::string& text);
    void HideLoading();
    // The scene text and options shown last, offered again when a step fails.
    std::string lastEventText_;
    std::vector<std::string> lastEventOptions_;

    engine::Routine PostSTT(std::string audioFilePath, std::string format);
    engine::Routine SetTextPerWord(std::string msg, std::string preMsg, float duration, bool end);
    engine::Routine PlayGroupChatSequentially(std::vector<GroupChatItem> items);
    engine::Routine AudioPlayFinished(float time, std::function<void()> callback);
    engine::Routine LoadAudioClip(std::string uri, ClipCallback callback);
    engine::Routine HideTextLater(engine::Ref<engine::Text> textbox);
    engine::Routine ShowHistoryBubbles();
    engine::Routine NextChatWhenShown();

    void QueueReply(const std::string& speaktext, const std::string& answer, bool withAnswer);
    bool m_IsQueueTurn = false;  // the running turn is a queue item's

    void ReplyArrived(const std::string& response, int isGroup, bool allowGroup);
    void BeginTurn(const std::string& text, bool addToHistory);
    void RefreshHistoryPanel();
    void SetBubble(const std::string& text);
    void SetCommitButtonText(const std::string& text);
    void ClearChatBox();
    ReplyCallback TextReplyCallback();
    ClipTextCallback PlayVoiceCallback();
    void PlayClipOn(engine::AudioSource* source, const std::shared_ptr<engine::AudioClip>& clip);
};

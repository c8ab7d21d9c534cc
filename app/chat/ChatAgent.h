/*
 * Declares the agent that joins text and voice input, the chat model, speech output and a history
 * panel. The services come in through m_ChatSettings, and the widgets are references that the code
 * tests before use.
 */
#pragma once
// The older chat agent: the hub's wiring without turn state, drama, groups or queue. Nothing in
// the app refers to it and no scene holds it.

#include <memory>
#include <string>
#include <vector>

#include "chat/ChatSample.h"

class ChatAgent : public engine::MonoBehaviour {
public:
    // Set in Awake and cleared in OnDestroy, so it is null outside that span.
    static inline ChatAgent* Instance = nullptr;

    ChatSetting m_ChatSettings;
    engine::Ref<engine::GameObject> m_ChatPanel;
    engine::Ref<engine::InputField> m_InputWord;
    engine::Ref<engine::Text> m_TextBack;
    engine::Ref<engine::AudioSource> m_AudioSource;
    engine::Ref<engine::Button> m_CommitMsgBtn;
    bool m_AutoSend = true;
    engine::Ref<engine::Button> m_VoiceInputBotton;
    engine::Ref<VoiceInputs> m_VoiceInputs;
    // True while a reply is being typed out.
    bool m_WriteState = false;
    // The bubbles now in the history panel, kept so that the next opening can destroy them.
    std::vector<engine::Ref<engine::GameObject>> m_TempChatBox;
    engine::Ref<engine::GameObject> m_HistoryPanel;
    engine::Ref<engine::Transform> m_rootTrans;
    engine::Ref<engine::GameObject> m_PostChatPrefab;
    engine::Ref<engine::GameObject> m_RobotChatPrefab;
    engine::Ref<engine::ScrollRect> m_ScroTectObject;
    engine::Ref<engine::Text> m_RecordTips;
    // Seconds per character: at 0.2 a reply of 10 characters takes about 2 seconds.
    float m_WordWaitTime = 0.2f;
    std::vector<std::string> m_ChatHistory;

    void Awake() override;
    void OnDestroy() override;

    void SendData();
    void SendData(const std::string& postWord);
    void CallBack(const std::string& response, int isGroup);
    void PlayVoice(std::shared_ptr<engine::AudioClip> clip, const std::string& response);

    void StartRecord();
    void StopRecord();
    void AcceptClip(std::shared_ptr<engine::AudioClip> clip);
    void AcceptData(const std::vector<std::uint8_t>& data);
    void DealingTextCallback(const std::string& msg);

    void OpenAndGetHistory();
    void BackChatMode();

private:
    // Takes the text by value, because the coroutine goes on after the caller's string is gone.
    engine::Routine SetTextPerWord(std::string msg);
    engine::Routine SetTextVisible();
    engine::Routine ShowHistoryBubbles();
    // Kept so that a new reply can stop the typing of the one before.
    engine::Coroutine typing_;
    engine::Coroutine tipsTimer_;
};

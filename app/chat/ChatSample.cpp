/*
 * Runs the chat: it sends the user's words to the language model, shows and speaks the reply, and
 * keeps the history. A send calls startChat, the reply enters through ReplyArrived or CallBackEx,
 * and the typed display calls endChat after its last character. Speech input is uploaded by
 * PostSTT and, with auto-send on, joins the same send path. Live-room items wait in a queue that
 * yields to the user's own turn. isChatting guards the turn, m_IsQueueTurn marks a turn started by
 * the queue, and isExecuting marks a queue item in work.
 */
#include "chat/ChatSample.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "chat/AudioScript.h"
#include "chat/ChatNpcServices.h"
#include "chat/ChatPanelScipt.h"
#include "chat/DialogueLogger.h"
#include "chat/VadPlugin.h"
#include "engine/Application.h"
#include "engine/Base64.h"
#include "engine/Debug.h"
#include "engine/EventTrigger.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Services.h"
#include "engine/Time.h"
#include "engine/Toast.h"
#include "engine/Transform.h"
#include "engine/WebRequest.h"
#include "shell/Response.h"
#include "shell/GlobalConstants.h"
#include "shell/ImageUtil.h"
#include "shell/JsonUtil.h"
#include "shell/MD5Util.h"
#include "shell/ParloraSettings.h"
#include "shell/ServerRequest.h"
#include "shell/StringUtil.h"

using engine::AudioClip;
using engine::Debug;
namespace fs = std::filesystem;

namespace {

const char* kBusyToast = "稍等片刻，上个提问还没完成";
// Rich-text tags around a speaker's name. In group playback they are part of preMsg, which is put
// in the bubble whole instead of character by character.
const char* kNameColorOpen = "<color=#E7C457><b>";
const char* kNameColorClose = "</b></color>：";

ChatNpcServices& Npcs() { return engine::Services::Get<ChatNpcServices>(); }

// White space as the original trimmed it: ASCII, no-break and ideographic spaces.
std::string Trim(const std::string& s) {
    // Reports the byte width in len, since a blank may take one byte, two (U+00A0 is C2 A0) or
    // three (U+3000 is E3 80 80).
    auto isSpaceAt = [&](std::size_t i, std::size_t& len) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) { len = 1; return true; }
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) { len = 2; return true; }
        if (c == 0xE3 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
            static_cast<unsigned char>(s[i + 2]) == 0x80) { len = 3; return true; }
        return false;
    };
    std::size_t begin = 0, len = 0;
    while (begin < s.size() && isSpaceAt(begin, len)) begin += len;
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last character.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        // For "a" followed by E3 80 80, start walks back from byte 3 to byte 1, len is 3 and 1 + 3
        // equals end, so end becomes 1. The sum check rejects a blank that does not reach exactly
        // to end.
        if (!isSpaceAt(start, len) || start + len != end) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

// The characters of a UTF-8 text (code points), for typing one at a time.
std::vector<std::string> Characters(const std::string& s) {
    // The lead byte gives the length: E4 is at least E0, so three bytes are taken together. A
    // stray continuation byte counts as one character, and a sequence cut off at the end is
    // clamped to the bytes left, so the loop always advances and stays inside the text.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = 1;
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        len = std::min(len, s.size() - i);
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

std::string FormatSeconds(float seconds) {
    std::ostringstream out;
    out << seconds;
    return out.str();
}

engine::Transform* Parent(engine::Component* c) { return c ? c->transform()->parent() : nullptr; }
engine::Transform* GrandParent(engine::Component* c) {
    engine::Transform* p = Parent(c);
    return p ? p->parent() : nullptr;
}

}  // namespace

// ---- creation and wiring ----

void ChatSample::Awake() {
    // The hub's own push-to-talk button records while it is held.
    if (m_VoiceInputBotton && !m_VoiceInputBotton->GetComponent<engine::EventTrigger>()) {
        auto* trigger = m_VoiceInputBotton->gameObject()->AddComponent<engine::EventTrigger>();
        engine::Ref<ChatSample> self(this);
        engine::EventTrigger::Entry down{engine::EventTriggerType::PointerDown, {}};
        down.callback.AddListener([self] { if (self) self->StartRecord(); });
        engine::EventTrigger::Entry up{engine::EventTriggerType::PointerUp, {}};
        up.callback.AddListener([self] { if (self) self->StopRecord(); });
        trigger->triggers.push_back(std::move(down));
        trigger->triggers.push_back(std::move(up));
    }
}

void ChatSample::Start() {}

void ChatSample::SetDramaChatPanelScript(std::shared_ptr<ChatDramaPanel> panel) {
    if (!m_ChatSettings.m_ChatModel) {
        Debug::LogError("ChatSample: no language-model client to hold the drama panel");
        return;
    }
    m_ChatSettings.m_ChatModel->SetDramaChatPanelScript(std::move(panel));
}

std::shared_ptr<ChatDramaPanel> ChatSample::dramaChatPanelScript() const {
    if (!m_ChatSettings.m_ChatModel) return nullptr;
    return std::dynamic_pointer_cast<ChatDramaPanel>(m_ChatSettings.m_ChatModel->dramaChatPanel());
}

// -1 stands for no drama, also when a panel is held but not present; the send methods pass the
// result on to the model.
int ChatSample::dramaId() const {
    if (!m_ChatSettings.m_ChatModel) return -1;
    const auto& panel = m_ChatSettings.m_ChatModel->dramaChatPanel();
    return panel && panel->present() ? panel->dramaId() : -1;
}

// Moves the hub to another panel. The bubble's text is read before the references change, and the
// old widgets lose their listeners first, so a panel handed in twice does not send twice per
// click. RemoveAllListeners also drops handlers that others added to these events. Null widgets
// are accepted, and the old text is carried into the new bubble.
void ChatSample::UpdateChatPanel(engine::InputField* inputWord, engine::Text* textBack, engine::Button* commitMsgBtn) {
    std::string oldText = m_TextBack ? m_TextBack->text : "";
    if (m_CommitMsgBtn) m_CommitMsgBtn->onClick.RemoveAllListeners();
    if (m_InputWord) {
        m_InputWord->onEndEdit.RemoveAllListeners();
        m_InputWord->onValueChanged.RemoveAllListeners();
    }
    m_InputWord = inputWord;
    m_TextBack = textBack;
    m_CommitMsgBtn = commitMsgBtn;
    engine::Ref<ChatSample> self(this);
    if (m_CommitMsgBtn) m_CommitMsgBtn->onClick.AddListener([self] { if (self) self->SendData(); });
    if (m_InputWord) {
        m_InputWord->onEndEdit.AddListener([self](const std::string&) { if (self) self->SendData(); });
        m_InputWord->onValueChanged.AddListener([self](const std::string& text) {
            if (self) self->OnInputFieldChange(text);
        });
    }
    SetBubble(oldText);
}

// ---- turn state ----

void ChatSample::startChat() {
    // From here on a second user send is refused. The voice detector pauses as well, and endChat
    // undoes both, so each path of a turn has to lead there.
    isChatting = true;
    if (VadPlugin::isVading) VadPlugin::Pause();
    SetAnimator("state", 1);
}

void ChatSample::endChat() {
    // Both flags fall together, which releases NextChatWhenShown and lets Update start a waiting
    // queue item. The skip request is dropped below as well, so it cannot speed up the next reply.
    isChatting = false;
    m_IsQueueTurn = false;
    if (VadPlugin::isVading) VadPlugin::Resume();
    _isTypingWords = false;
    SetCommitButtonText("发送");
    _isTypeWordsSkip = false;
    Npcs().setChattingNPCEmo(0);
    SetAnimator("state", 0);
}

void ChatSample::SetAnimator(const std::string& para, int value) {
    // The hub writes state 1 when a turn starts, 5 when ReplyArrived runs, 2 when the input
    // changes between turns and 0 at the end. Without a current character the call does nothing.
    if (engine::GameObject* npc = Npcs().chattingNPC()) Npcs().SetNPCAnimator(npc, para, value);
}

void ChatSample::OnInputFieldChange(const std::string& /*text*/) {
    if (!isChatting) SetAnimator("state", 2);
}

void ChatSample::SetBubble(const std::string& text) {
    if (m_TextBack) m_TextBack->text = text;
}

void ChatSample::SetCommitButtonText(const std::string& text) {
    if (!m_CommitMsgBtn) return;
    if (engine::Transform* child = m_CommitMsgBtn->transform()->Find("Text"))
        if (auto* label = child->gameObject()->GetComponent<engine::Text>()) label->text = text;
}

void ChatSample::RefreshHistoryPanel() {
    if (chatHistoryPanelScript) chatHistoryPanelScript->RefreshChatHistory();
}

// ---- sending ----

ChatSample::ReplyCallback ChatSample::TextReplyCallback() {
    engine::Ref<ChatSample> self(this);
    return [self](const std::string& response, int isGroup) {
        if (self) self->CallBack(response, isGroup);
    };
}

void ChatSample::BeginTurn(const std::string& text, bool addToHistory) {
    startChat();
    if (addToHistory) m_ChatHistory.push_back(std::make_shared<ChatHistoryItem>(ChatHistoryItem::NewUserItem(text)));
    RefreshHistoryPanel();
    if (m_InputWord) m_InputWord->SetText("");
    SetBubble(".....");
}


void ChatSample::SendData() {
    if (isChatting) {
        // During clip-timed typing a press asks for speed instead of a new turn: SetTextPerWord
        // reads the flag before each character and cuts the wait to 0.01 seconds. While the reply
        // is still awaited, only the toast appears.
        if (_isTypingWords) _isTypeWordsSkip = true;
        else engine::Toast::Show(kBusyToast);
        return;
    }
    std::string text = m_InputWord ? m_InputWord->text() : "";
    if (text.empty()) return;
    BeginTurn(text, true);
    // With the flag false, ReplyArrived hands the reply to the drama panel's OnChatCallback, so
    // text sent from the input field takes part in a running drama.
    isAutoDramaCallback = false;
    if (m_ChatSettings.m_ChatModel)
        m_ChatSettings.m_ChatModel->PostMsg(text, dramaId(), TextReplyCallback());
}

void ChatSample::SendData(const std::string& postWord) {
    if (isChatting) {
        engine::Toast::Show(kBusyToast);
        return;
    }
    if (postWord.empty()) return;
    BeginTurn(postWord, true);
    // With a drama running, a reply to text handed in through this overload only refreshes the
    // drama's progress.
    if (dramaId() >= 0) isAutoDramaCallback = true;
    if (m_ChatSettings.m_ChatModel)
        m_ChatSettings.m_ChatModel->PostMsg(postWord, dramaId(), TextReplyCallback());
}

void ChatSample::SendDataVision(const std::string& postWord, const std::string& imageVision) {
    if (isChatting) {
        engine::Toast::Show(kBusyToast);
        return;
    }
    if (postWord.empty()) return;
    BeginTurn(postWord, true);
    if (dramaId() >= 0) isAutoDramaCallback = true;
    // The vision reply carries no group flag, so it goes to the CallBack overload that does not
    // look for a group.
    engine::Ref<ChatSample> self(this);
    if (m_ChatSettings.m_ChatModel)
        m_ChatSettings.m_ChatModel->PostMsgVision(postWord, imageVision, dramaId(), 0,
                                                  [self](const std::string& response) {
                                                      if (self) self->CallBack(response);
                                                  });
}

// An act is wrapped in parentheses, so "wave" is stored and sent as "(wave)"; an empty act is
// posted as it is and leaves no history item. A busy hub drops the act without a toast.
void ChatSample::SendInteractChat(const std::string& userAct, int type) {
    if (isChatting) return;
    startChat();
    std::string act = userAct;
    if (!userAct.empty()) {
        act = "(" + userAct + ")";
        m_ChatHistory.push_back(std::make_shared<ChatHistoryItem>(ChatHistoryItem::NewUserItem(act)));
    }
    RefreshHistoryPanel();
    if (m_InputWord) m_InputWord->SetText("");
    SetBubble(".....");
    // Sent outside the drama: its reply counts no round.
    isAutoDramaCallback = dramaId() >= 0;
    if (m_ChatSettings.m_ChatModel) m_ChatSettings.m_ChatModel->PostMsg(act, -1, type, TextReplyCallback());
}

// Starts a turn without a busy check and without a user history item, so callers decide whether
// the hub is free. The reply goes to the given callback instead of ReplyArrived, and that callback
// has to bring the turn to endChat.
void ChatSample::chatNPC(const std::string& msg, ReplyCallback callback) {
    if (msg.empty()) return;
    startChat();
    if (m_ChatSettings.m_ChatModel)
        m_ChatSettings.m_ChatModel->PostMsg(msg, dramaId(), std::move(callback));
    if (m_InputWord) m_InputWord->SetText("");
    SetBubble(".....");
    SetAnimator("state", 1);
}

void ChatSample::chatNPCManual(const std::string& chattext) {
    engine::Ref<ChatSample> self(this);
    chatNPC(chattext, [self](const std::string& answer, int /*isGroup*/) {
        if (!self) return;
        // CallBackEx runs this lambda only when speech was requested. A null clip means the answer
        // is typed at the default pace, and the typing still ends the turn.
        self->CallBackEx(answer, [self, answer](std::shared_ptr<AudioClip> clip, const std::string& text) {
            if (!self) return;
            if (!clip) self->StartTypeWords(answer);
            else self->PlayVoiceEx(clip, text, [] {});
        });
    });
}

// ---- speech input ----

void ChatSample::StartRecord() {
    if (m_InputWord) m_InputWord->SetText("开始录音...");
    SetBubble("");
    if (m_VoiceInputs) m_VoiceInputs->StartRecordAudio();
}

void ChatSample::StopRecord() {
    if (m_InputWord) m_InputWord->SetText("录音结束，正在识别...");
    engine::Ref<ChatSample> self(this);
    if (m_VoiceInputs)
        m_VoiceInputs->StopRecordAudio([self](std::shared_ptr<AudioClip> clip) {
            if (self) self->AcceptClip(std::move(clip));
        });
}

// Turns a recording into an MP3 and passes it to PostSTT, which deletes the file when done.
// Failures are gathered in one string, shown both in the input field and as a toast.
void ChatSample::AcceptClip(std::shared_ptr<AudioClip> clip) {
    // A Windows file time: 100 ns intervals since 1601-01-01 UTC.
    using namespace std::chrono;
    // Nanoseconds divided by 100 are file-time ticks, and the constant added next is the distance
    // from 1601 to 1970. One second after the 1970 epoch thus gives 10000000 + 116444736000000000
    // = 116444736010000000.
    auto sinceEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    long long fileTime = sinceEpoch + 116444736000000000LL;
    std::string baseName = "voice-" + std::to_string(fileTime);
    std::string folder = engine::Application::persistentDataPath();
    std::string wavPath = folder + "/" + baseName + ".wav";
    std::string mp3Path = folder + "/" + baseName + ".mp3";
    // No recording (no microphone) or a file that cannot be written ends like a failed upload.
    std::string failure = clip ? "" : "No recording";
    if (clip) {
        try {
            AudioScript::SaveWavFile(clip, wavPath);
            AudioScript::WaveToMP3(wavPath, mp3Path, AudioScript::sSTTAudioBitRate);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    std::error_code ec;
    // The WAV is only an intermediate and goes whether or not the conversion worked. The
    // error_code overload keeps a missing file from throwing.
    fs::remove(wavPath, ec);
    if (!failure.empty()) {
        fs::remove(mp3Path, ec);
        std::string text = "语音识别失败: " + failure;
        if (m_InputWord) m_InputWord->SetText(text);
        engine::Toast::Show(text);
        return;
    }
    StartCoroutine(PostSTT(mp3Path, "mp3"));
}

// PostSTT deletes the file after the upload, so a caller must not count on the path afterwards.
void ChatSample::VadSTT(const std::string& wavFilePath) { StartCoroutine(PostSTT(wavFilePath, "wav")); }

// The parameters are taken by value because the coroutine goes on after the caller's strings may
// be gone. The file is read whole and closed before the first suspension.
engine::Routine ChatSample::PostSTT(std::string audioFilePath, std::string format) {
    std::string bytes;
    {
        std::ifstream in(audioFilePath, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<engine::MultipartFormSection> form;
    form.push_back(engine::MultipartFormSection::File("file", bytes, fs::path(audioFilePath).filename().string(),
                                                      "application/octet-stream"));
    form.push_back(engine::MultipartFormSection::Field("format", format));
    auto request = ServerRequest::PostMultipart(ParloraSettings::STT_RECOGNIZE_URL, std::move(form));
    co_await request.Send();
    auto show = [this](const std::string& text) {
        if (m_InputWord) m_InputWord->SetText(text);
        engine::Toast::Show(text);
    };
    if (!request.Succeeded()) {
        show("语音识别失败: " + request.error());
    } else {
        auto reply = engine::json::Read<Response>(request.text());
        // Code 200 with an empty message means that no speech was recognised; the user is told and
        // nothing is sent.
        if (reply && reply->code == 200 && reply->message.empty()) {
            show("抱歉！未能检测到任何声音，请检查设备");
        } else if (reply && reply->code == 200) {
            if (VadPlugin::isVading && _talkMessage) _talkMessage->text = reply->message;
            DealingTextCallback(reply->message);
        } else {
            show("语音识别失败。原因：" + (reply ? reply->message : std::string()));
        }
    }
    // Reached from each branch above, failed uploads included, so the recording does not stay on
    // disk.
    std::error_code ec;
    fs::remove(audioFilePath, ec);
}

void ChatSample::DealingTextCallback(const std::string& msg) {
    if (m_InputWord) m_InputWord->SetText(msg);
    if (m_AutoSend) {
        // An active _visionChatRawImage travels with the words as Base64 JPEG; if no JPEG could be
        // made, the words go alone.
        if (_visionChatRawImage && _visionChatRawImage->gameObject()->activeInHierarchy()) {
            auto jpeg = ImageUtil::GetJPEGFromRawImage(_visionChatRawImage.get());
            if (!jpeg.empty()) SendDataVision(msg, engine::Base64::Encode(jpeg));
            else SendData(msg);
        } else {
            SendData(msg);
        }
    }
    // Written again because a started turn empties the field in BeginTurn; this way the recognised
    // words stay readable.
    if (m_InputWord) m_InputWord->SetText(msg);
}

void ChatSample::AcceptData(const std::vector<std::uint8_t>& data) {
    if (!m_ChatSettings.m_SpeechToText) return;
    engine::Ref<ChatSample> self(this);
    m_ChatSettings.m_SpeechToText->SpeechToText(data, [self](const std::string& text) {
        if (self) self->DealingTextCallback(text);
    });
}

void ChatSample::SetTextVisible(engine::Text* textbox) { StartCoroutine(HideTextLater(textbox)); }

// Takes a Ref rather than the caller's plain pointer, as the text box may be destroyed within the
// 3 seconds.
engine::Routine ChatSample::HideTextLater(engine::Ref<engine::Text> textbox) {
    co_await engine::WaitForSeconds{3.0f};
    if (textbox) textbox->text = "";
}

// ---- history and memory ----

void ChatSample::clearChatHistoryAndMem() {
    m_ChatHistory.clear();
    RefreshHistoryPanel();
    clearShortMem();
}

void ChatSample::clearShortMem() {
    if (m_ChatSettings.m_ChatModel) m_ChatSettings.m_ChatModel->clearChatShortMem();
}

// Cuts the history back to just before the given item and rebuilds the model's short memory to
// match. The item is found by address, so two entries with equal text are told apart; null, or an
// entry no longer in the list, gives a toast and changes nothing.
void ChatSample::RecallChatHistory(const ChatHistoryItem* item) {
    auto it = std::find_if(m_ChatHistory.begin(), m_ChatHistory.end(),
                           [item](const std::shared_ptr<ChatHistoryItem>& e) { return e.get() == item; });
    if (!item || it == m_ChatHistory.end()) {
        engine::Toast::Show("对话回溯失败...");
        return;
    }
    // The index is taken before the erase, which invalidates the iterator.
    auto index = std::distance(m_ChatHistory.begin(), it);
    m_ChatHistory.erase(it, m_ChatHistory.end());
    Debug::Log("已移除从该项开始及其后的所有对话历史,index=" + std::to_string(index));
    if (LLM* model = m_ChatSettings.m_ChatModel.get()) {
        model->clearChatShortMem();
        int n = static_cast<int>(m_ChatHistory.size());
        // Only the newest m_HistoryKeepCount items return to memory, oldest first: with 10 items
        // left and a count of 4, i runs from 6 to 9; with 3 left, max lifts -1 to 0 and all three
        // go in.
        for (int i = std::max(0, n - model->m_HistoryKeepCount); i < n; ++i) model->pushChatShortMem(*m_ChatHistory[i]);
    }
    if (!m_ChatHistory.empty()) SetBubble(m_ChatHistory.back()->content);
}

void ChatSample::UpdateNPC(engine::GameObject* npc) {
    if (!engine::IsAlive(npc)) return;
    if (npcDance) npcDance->UpdateNPC(npc);
    // Null when the object has no audio source; PlayClipOn then plays nothing, but the text is
    // still typed.
    m_AudioSource = npc->GetComponent<engine::AudioSource>();
    std::string actPath = Npcs().chattingNPCActPath();
    if (actPath.empty()) Npcs().UpdateNPCDefaultAnimator(npc);
    else Npcs().UpdateNPCAnimator(npc, actPath);
}

void ChatSample::SetTalkMessage(const std::string& message) {
    if (VadPlugin::isVading && _talkMessage) _talkMessage->text = message;
}

void ChatSample::ClearChatBox() {
    for (auto& box : m_TempChatBox)
        if (box) engine::Object::Destroy(box.get());
    m_TempChatBox.clear();
}

void ChatSample::OpenAndGetHistory() {
    if (m_ChatPanel) m_ChatPanel->SetActive(false);
    if (m_HistoryPanel) m_HistoryPanel->SetActive(true);
    ClearChatBox();
    StartCoroutine(ShowHistoryBubbles());
}

engine::Routine ChatSample::ShowHistoryBubbles() {
    co_await engine::NextFrame{};
    for (std::size_t i = 0; i < m_ChatHistory.size(); ++i) {
        engine::GameObject* prefab = (i % 2 == 1) ? m_RobotChatPrefab.get() : m_PostChatPrefab.get();
        if (!prefab || !m_rootTrans) continue;
        engine::GameObject* bubble = engine::Object::Instantiate(prefab, m_rootTrans.get());
        if (auto* chat = bubble->GetComponent<ChatPrefab>()) chat->SetText(m_ChatHistory[i]->content);
        m_TempChatBox.emplace_back(bubble);
    }
    // Scrolling waits for the end of the frame, so the new bubbles are in place when the position
    // is set.
    co_await engine::WaitForEndOfFrame{};
    if (m_ScroTectObject) m_ScroTectObject->SetVerticalNormalizedPosition(0.0f);
}

void ChatSample::BackChatMode() {
    if (m_ChatPanel) m_ChatPanel->SetActive(true);
    if (m_HistoryPanel) m_HistoryPanel->SetActive(false);
}

// ---- live-room queue ----

void ChatSample::enqueueChatQueue(const std::string& speaktext, const std::string& chattext, int level) {
    // A full queue turns away the new item, even one of a high level, and only logs it.
    if (queue.size() >= kMaxQueuedItems) {
        Debug::Log("enqueueChatQueue > 20");
        return;
    }
    // After the last item of the same or a higher level: a stable order by level.
    auto at = std::find_if(queue.begin(), queue.end(), [level](const QueueItem& i) { return i.level < level; });
    // With levels 5, 5, 3 queued, a new 5 goes in before the 3, and a new 2 goes last because
    // find_if returns end().
    queue.insert(at, QueueItem(speaktext, chattext, level));
    if (!isExecuting) execute();
}

// Takes the front item if nothing stands in the way. A song or the user's own turn returns early
// with the item still queued, and Update tries again later. A turn started by the queue itself
// does not block, so one item can follow another.
void ChatSample::execute() {
    if (queue.empty()) return;
    if (npcDance && npcDance->isSinging) return;
    // The user's own turn goes first; Update starts the item once it has ended.
    if (isChatting && !m_IsQueueTurn) return;
    // Set before speakAndChatNPC, because a blank item calls nextChat inside it, which clears the
    // flag and runs execute again.
    isExecuting = true;
    QueueItem item = queue.front();
    queue.pop_front();
    speakAndChatNPC(item.speaktext, item.chattext, item.level);
}

void ChatSample::speakAndChatNPC(const std::string& speaktext, const std::string& chattext, int /*level*/) {
    if (chattext.empty()) {
        // Nothing to ask: say the speak text alone, or go on to the next item.
        if (Trim(speaktext).empty()) return nextChat();
        startChat();
        // Marks the turn just opened as the queue's own; execute and NextChatWhenShown both test
        // this.
        m_IsQueueTurn = true;
        QueueReply(speaktext, "", false);
        return;
    }
    engine::Ref<ChatSample> self(this);
    std::string speak = speaktext;
    chatNPC(chattext, [self, speak](const std::string& answer, int /*isGroup*/) {
        if (self) self->QueueReply(speak, answer, true);
    });
    m_IsQueueTurn = true;
}

// Joins the prepared line and the model's answer into one utterance, "A" and "B" giving "A。B".
// Without an answer the prepared line stands alone, and the dialogue log gets an entry only when
// both a line and an answer flag are there.
void ChatSample::QueueReply(const std::string& speaktext, const std::string& answer, bool withAnswer) {
    std::string joined = !withAnswer ? speaktext : speaktext.empty() ? answer : speaktext + "。" + answer;
    if (withAnswer && !speaktext.empty() && dialogueLogger) dialogueLogger->AddDialogue(speaktext, answer);
    // Mirrors the tests in CallBackEx: only when both hold does it request speech and keep the
    // callback. Otherwise the callback is dropped and NextChatWhenShown has to advance the queue.
    // If the two places drifted apart, the queue could stall or advance twice.
    const bool spoken = IsVoiceReply() && !Trim(joined).empty();
    engine::Ref<ChatSample> self(this);
    CallBackEx(joined, [self, answer](std::shared_ptr<AudioClip> clip, const std::string& text) {
        if (!self) return;
        if (self->danceListPanelScript && !answer.empty()) self->danceListPanelScript->CheckTriggleWord(answer);
        if (!clip || clip->length() <= 0.0f) {
            self->StartTypeWords(answer.empty() ? text : answer);
            self->nextChat();
            return;
        }
        self->PlayVoiceEx(clip, text, [self] {
            if (self) self->nextChat();
        });
    });
    // Typed only (or nothing to say): the next item follows once the display has ended the turn.
    if (!spoken) StartCoroutine(NextChatWhenShown());
}

engine::Routine ChatSample::NextChatWhenShown() {
    // endChat clears both flags, so the wait is over when the typed text is complete, and at once
    // if an empty reply has already ended the turn.
    engine::WaitWhile typing{[this] { return isChatting && m_IsQueueTurn; }};
    co_await typing;
    nextChat();
}

void ChatSample::nextChat() {
    // Cleared first, so that the flag is false if execute finds the queue empty or blocked, and
    // Update or the next enqueue can start again.
    isExecuting = false;
    execute();
}

// ---- desk-pet bubble ----

void ChatSample::Update() {
    // Items held back by the user's own turn or a song start once it is over.
    if (!isExecuting && !queue.empty() && !isChatting) execute();

    engine::Transform* bubble = GrandParent(m_TextBack.get());
    // In desk-pet mode the bubble vanishes after 10 seconds without a turn. A running turn and
    // each typed character set the timer back to zero, and SetTextPerWord makes the bubble visible
    // again.
    if (StageModeFlags::s_isDeskPetMode && bubble && !isChatting) {
        chatPanelDisappearTimer += engine::Time::deltaTime();
        if (chatPanelDisappearTimer >= 10.0f) bubble->gameObject()->SetActive(false);
    } else {
        chatPanelDisappearTimer = 0.0f;
    }
}

// ---- reply handling ----

bool ChatSample::IsVoiceReply() const {
    // Speech needs the hub's voice mode, a speech client and the panel's voice switch together.
    // The reply handlers rely on this test when they use m_TextToSpeech without a null check of
    // their own.
    return m_IsVoiceMode && m_ChatSettings.m_TextToSpeech && ChatPanelScipt::isChatVoiceEnable;
}

ChatSample::ClipTextCallback ChatSample::PlayVoiceCallback() {
    engine::Ref<ChatSample> self(this);
    return [self](std::shared_ptr<AudioClip> clip, const std::string& text) {
        if (self) self->PlayVoice(std::move(clip), text);
    };
}

void ChatSample::CallBack(const std::string& response, int isGroup) { ReplyArrived(response, isGroup, true); }

void ChatSample::CallBack(const std::string& response) { ReplyArrived(response, 0, false); }

// Common path of both CallBack overloads. The drama panel is told first, then the text is trimmed,
// stored and shown. Without speech it is typed at the default pace; with speech the display waits
// for the clip, so text and voice start together. An empty reply must still end the turn: directly
// here, or inside StartTypeWords when speech is off.
void ChatSample::ReplyArrived(const std::string& response, int isGroup, bool allowGroup) {
    if (auto panel = dramaChatPanelScript(); panel && panel->present()) {
        if (panel->dramaId() >= 0 && !isAutoDramaCallback) panel->OnChatCallback(response);
        else panel->refreshProgress();
    }
    SetAnimator("state", 5);
    std::string text = Trim(response);
    SetBubble("");
    std::optional<std::vector<GroupChatItem>> group;
    // A group reply is a JSON array; an item with name A and content hi becomes the coloured name,
    // "：hi" and a line break. If the array cannot be read, the text ends up empty and the turn
    // closes without speech.
    if (allowGroup && isGroup == 1) {
        group = JsonUtil::FromJsonArray<GroupChatItem>(text);
        std::string joined;
        if (group)
            for (const auto& item : *group) joined += kNameColorOpen + item.name + kNameColorClose + item.content + "\n";
        text = joined;
    }
    m_ChatHistory.push_back(std::make_shared<ChatHistoryItem>(ChatHistoryItem::NewAssistantItem(text)));
    RefreshHistoryPanel();
    if (!IsVoiceReply()) {
        StartTypeWords(text);
        return;
    }
    if (danceListPanelScript) danceListPanelScript->CheckTriggleWord(text);
    if (text.empty()) {
        endChat();
        return;
    }
    if (group && !group->empty()) {
        // The routine takes its own copy of the items, as the local group is gone once this method
        // returns.
        StartCoroutine(PlayGroupChatSequentially(*group));
        return;
    }
    m_ChatSettings.m_TextToSpeech->Speak(text, PlayVoiceCallback(), ParloraSettings::NAME_LAST_AUDDIO_TEMP, 0);
}

// For callers that handle the clip themselves. The callback runs only if speech is requested: with
// speech off the text is typed here, and an empty text ends the turn, both without calling back.
// Drama and group handling are left out.
void ChatSample::CallBackEx(const std::string& response, ClipTextCallback callback) {
    std::string text = Trim(response);
    SetBubble("");
    m_ChatHistory.push_back(std::make_shared<ChatHistoryItem>(ChatHistoryItem::NewAssistantItem(text)));
    RefreshHistoryPanel();
    if (!IsVoiceReply()) {
        StartTypeWords(text);
        return;
    }
    if (text.empty()) {
        endChat();
        return;
    }
    m_ChatSettings.m_TextToSpeech->Speak(text, std::move(callback), ParloraSettings::NAME_LAST_AUDDIO_TEMP, 0);
}

// ---- playback ----

void ChatSample::PlayClipOn(engine::AudioSource* source, const std::shared_ptr<AudioClip>& clip) {
    // A missing source only silences the clip. The clip itself must not be null, since its length
    // is logged either way; the callers test it first.
    if (source) {
        source->clip = clip;
        source->Play();
    }
    Debug::Log("音频时长：" + FormatSeconds(clip->length()));
}

void ChatSample::PlayVoice(std::shared_ptr<AudioClip> clip, const std::string& response) {
    PlayVoice(std::move(clip), response, nullptr);
}

void ChatSample::PlayVoice(std::shared_ptr<AudioClip> clip, const std::string& response, std::function<void()> callback) {
    if (!clip || clip->length() <= 0.0f) {
        StartTypeWords(response);
        if (callback) callback();
        return;
    }
    PlayClipOn(m_AudioSource.get(), clip);
    float length = clip->length();
    // The typing is spread over the clip's length and ends the turn; the callback is timed
    // separately by AudioPlayFinished, for the same length.
    StartTypeWords(response, length);
    StartCoroutine(AudioPlayFinished(length, std::move(callback)));
}

void ChatSample::PlayVoiceEx(std::shared_ptr<AudioClip> clip, const std::string& response, std::function<void()> callback) {
    // Unlike PlayVoice, this types nothing for an unusable clip and goes straight to the callback.
    if (!clip || clip->length() <= 0.0f) {
        if (callback) callback();
        return;
    }
    PlayVoice(std::move(clip), response, std::move(callback));
}

void ChatSample::PlayVoiceNoType(std::shared_ptr<AudioClip> clip) {
    if (!clip || clip->length() <= 0.0f) return;
    PlayClipOn(m_AudioSource.get(), clip);
}

engine::Routine ChatSample::AudioPlayFinished(float time, std::function<void()> callback) {
    // Waits for the clip's stated length instead of asking the audio source, so stopping playback
    // does not bring the callback forward.
    co_await engine::WaitForSeconds{time};
    if (callback) callback();
}

// ---- speech for other features ----

void ChatSample::SpeakText(const std::string& response, ClipTextCallback callback) {
    // Only requests speech: history, bubble and turn flags stay as they are, and the callback
    // decides what happens with the clip.
    if (m_ChatSettings.m_TextToSpeech) m_ChatSettings.m_TextToSpeech->Speak(Trim(response), std::move(callback), 0);
}

void ChatSample::SpeakText(const std::string& response, ClipTextCallback callback, const std::string& tempFileNameNoSuffix) {
    if (m_ChatSettings.m_TextToSpeech)
        m_ChatSettings.m_TextToSpeech->Speak(Trim(response), std::move(callback), tempFileNameNoSuffix, 0);
}

void ChatSample::SpeakTextTest(int voiceid, ClipCallback callback) {
    Debug::Log("SpeakTextTest voiceid=" + std::to_string(voiceid));
    if (m_ChatSettings.m_TextToSpeech) m_ChatSettings.m_TextToSpeech->SpeakTest(voiceid, std::move(callback));
}

void ChatSample::SpeakTextManual(const std::string& response) {
    if (m_ChatSettings.m_TextToSpeech) m_ChatSettings.m_TextToSpeech->Speak(Trim(response), PlayVoiceCallback(), 0);
}

// True means that loading has begun, not that it worked; the callback gets the clip later, or null
// on failure. An empty address gives the toast and false, with no callback.
bool ChatSample::requestAudioClip(const std::string& uri, ClipCallback callback) {
    if (uri.empty()) {
        engine::Toast::Show("错误，音频URI为空");
        return false;
    }
    StartCoroutine(LoadAudioClip(uri, std::move(callback)));
    return true;
}

engine::Routine ChatSample::LoadAudioClip(std::string uri, ClipCallback callback) {
    std::shared_ptr<AudioClip> clip;
    std::string error;
    bool transferred = false;
    const std::string filePrefix = "file://";
    // A ".wav" file is WAV, anything else MPEG.
    const std::string path = uri.substr(0, uri.find_first_of("?#"));
    // Query and fragment are cut off for this test alone: "a/b.wav?x=1" is judged as "a/b.wav" and
    // decoded as WAV, while the full uri is still the one opened.
    const engine::AudioType type = StringUtil::isExtension(path, ".wav") ? engine::AudioType::WAV : engine::AudioType::MPEG;
    if (uri.rfind(filePrefix, 0) == 0) {
        // Gives the file branch a suspension too, so its callback does not run inside the call to
        // requestAudioClip.
        co_await engine::NextFrame{};
        std::ifstream in(uri.substr(filePrefix.size()), std::ios::binary);
        if (in) {
            std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            transferred = true;
            clip = AudioClip::Decode(bytes, type);
        } else {
            error = "Cannot open file " + uri;
        }
    } else {
        auto request = engine::WebRequest::Get(uri);
        request.SetTimeout(10);
        co_await request.Send();
        if (request.Succeeded()) {
            transferred = true;
            clip = AudioClip::Decode(request.data(), type);
        } else {
            error = request.error();
        }
    }
    if (transferred && clip) {
        Debug::Log("成功加载音频： " + uri);
    } else if (transferred) {
        Debug::LogError("音频加载失败，返回的AudioClip为空");
    } else {
        Debug::LogError("请求音频失败: " + error);
    }
    // Called after success and after each kind of failure, with a null clip if loading or decoding
    // failed.
    if (callback) callback(clip);
}

// Keeps a copy of a temporary clip beside it, named from the character's name, the file's hash and
// the old extension, and returns that path, or an empty string on failure. Equal content from the
// same character gives the same name, so an existing target is reused without copying.
std::string ChatSample::getAudioClipFilePath(const std::string& tempFilePath) {
    std::error_code ec;
    if (tempFilePath.empty() || !fs::exists(tempFilePath, ec)) return "";
    // Cleaned byte by byte below, so "A/B" becomes "A_B"; multi-byte UTF-8 characters stay whole
    // because their bytes are all 80 hex or above.
    std::string npcName;
    if (engine::GameObject* npc = Npcs().chattingNPC())
        if (auto property = Npcs().GetNpcProperty(npc)) npcName = property->name;
    // The name is one plain segment of the file name: no separators, no "." or "..".
    for (char& c : npcName)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    if (npcName == "." || npcName == "..") npcName = "_";
    fs::path source(tempFilePath);
    std::string md5;
    try {
        md5 = MD5Util::GetFileMD5(tempFilePath);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("拷贝文件失败: ") + e.what());
        return "";
    }
    std::string newName = npcName + "-" + md5 + source.extension().string();
    if (source.parent_path().empty()) return "";
    fs::path target = source.parent_path() / newName;
    if (!fs::exists(target, ec)) {
        fs::copy_file(source, target, ec);
        if (ec) {
            Debug::LogError("拷贝文件失败: " + ec.message());
            return "";
        }
    }
    return target.string();
}

// ---- typed display ----

void ChatSample::StartTypeWords(const std::string& msg) { StartTypeWords(msg, "", true); }

void ChatSample::StartTypeWords(const std::string& msg, float duration) { StartTypeWords(msg, "", duration, true); }

void ChatSample::StartTypeWords(const std::string& msg, const std::string& preMsg, bool end) {
    if (msg.empty()) {
        // An empty text has no last character to end the turn, so it is ended here; with end false
        // the turn state is left alone.
        if (end) endChat();
        return;
    }
    m_WriteState = true;
    // 100 characters take 5 seconds. The count is made before SetTextPerWord runs removeEmoText:
    // if that takes out 10 of the 100, the remaining 90 share the same 5 seconds.
    float duration = static_cast<float>(Characters(msg).size()) * 0.05f;
    StartCoroutine(SetTextPerWord(msg, preMsg, duration, end));
}

void ChatSample::StartTypeWords(const std::string& msg, const std::string& preMsg, float duration, bool end) {
    if (msg.empty()) {
        if (end) endChat();
        return;
    }
    // Marks clip-timed typing, so that a press on the send button now requests the fast pace.
    _isTypingWords = true;
    SetCommitButtonText("加速对话");
    m_WriteState = true;
    StartCoroutine(SetTextPerWord(msg, preMsg, duration, end));
}

engine::Routine ChatSample::SetTextPerWord(std::string msg, std::string preMsg, float duration, bool end) {
    std::vector<std::string> chars = Characters(StringUtil::removeEmoText(msg));
    const int count = static_cast<int>(chars.size());
    // A text can become empty only now, after removeEmoText and past the check in StartTypeWords,
    // so the turn has to be ended here too. The test also keeps count from being zero in the
    // division below.
    if (count == 0) {
        m_WriteState = false;
        if (end) endChat();
        co_return;
    }
    if (StageModeFlags::s_isDeskPetMode && m_TextBack) {
        engine::Transform* parent = Parent(m_TextBack.get());
        engine::Transform* bubble = GrandParent(m_TextBack.get());
        if (parent && bubble) {
            bubble->gameObject()->SetActive(true);
            auto* textRect = m_TextBack->GetComponent<engine::RectTransform>();
            auto* parentRect = parent->gameObject()->GetComponent<engine::RectTransform>();
            auto* bubbleRect = bubble->gameObject()->GetComponent<engine::RectTransform>();
            if (textRect && parentRect && bubbleRect && m_TextBack->fontSize > 0) {
                int fontSize = m_TextBack->fontSize;
                // Fits the bubble to the text: a width of 200 at font size 20 holds 10 characters
                // per line, so 25 characters need 2 full lines and a third. With a padding of 20
                // the height is 20 * 3 + 20 + 5 = 85. The lower bound of 1 prevents a division by
                // zero in a very narrow box.
                int perLine = std::max(1, static_cast<int>(textRect->rect().width / fontSize));
                int lines = count / perLine + (count % perLine != 0 ? 1 : 0);
                float padding = parentRect->offsetMin().y - parentRect->offsetMax().y;
                float height = static_cast<float>(fontSize * lines + static_cast<int>(padding) + 5);
                bubbleRect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, height);
            }
        }
    }
    int shown = 0;
    std::string typed;
    for (;;) {
        // Chosen anew for each character, so a skip takes effect in the middle of a text. 20
        // characters over a 4-second clip wait 0.2 seconds each; without a duration m_WordWaitTime
        // applies.
        float wait = _isTypeWordsSkip ? 0.01f : duration > 0.0f ? duration / count : m_WordWaitTime;
        co_await engine::WaitForSeconds{wait};
        typed += chars[shown];
        ++shown;
        SetBubble(preMsg + typed);
        if (VadPlugin::isVading && _talkMessage) _talkMessage->text = preMsg + typed;
        chatPanelDisappearTimer = 0.0f;
        m_WriteState = shown < count;
        if (!m_WriteState) {
            if (end) endChat();
            co_return;
        }
    }
}

// ---- group playback ----

engine::Routine ChatSample::PlayGroupChatSequentially(std::vector<GroupChatItem> items) {
    // Collects the names and lines already spoken. Each new line is typed behind it, so earlier
    // speakers stay in the bubble while the next one talks.
    std::string prefix;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const GroupChatItem& item = items[i];
        prefix += kNameColorOpen + item.name + kNameColorClose;
        engine::GameObject* speaker = nullptr;
        int voiceId = -1;
        // The first live extra character whose name equals the item's becomes the speaker and
        // takes on its expression. Without a match speaker stays null and the line is still
        // spoken.
        for (engine::GameObject* npc : Npcs().exChatingNpcs()) {
            if (!engine::IsAlive(npc)) continue;
            auto property = Npcs().GetNpcProperty(npc);
            if (!property) continue;
            Debug::Log("PlayGroupChatSequentially " + property->name + ",groupChatArray[index].name=" + item.name);
            if (property->name == item.name) {
                speaker = npc;
                voiceId = property->npcId;
                Npcs().setTargetNPCEmo(npc, item.emo);
                break;
            }
        }
        // Shared with the callback, which may come after this routine was stopped.
        struct Result {
            bool done = false;
            std::shared_ptr<AudioClip> clip;
            std::string text;
        };
        auto result = std::make_shared<Result>();
        if (m_ChatSettings.m_TextToSpeech) {
            m_ChatSettings.m_TextToSpeech->Speak(
                item.content,
                [result](std::shared_ptr<AudioClip> c, const std::string& t) {
                    result->clip = std::move(c);
                    result->text = t;
                    result->done = true;
                },
                ParloraSettings::NAME_LAST_AUDDIO_TEMP, voiceId);
        } else {
            result->text = item.content;
            result->done = true;
        }
        // A named awaiter with a plain pointer: the compiler must not copy or destroy a shared
        // pointer as a temporary of the co_await expression.
        Result* pending = result.get();
        engine::WaitUntil untilSpoken{[pending] { return pending->done; }};
        co_await untilSpoken;
        std::shared_ptr<AudioClip> clip = result->clip;
        std::string text = result->text;
        // Only the last item ends the turn, so isChatting stays set between speakers.
        bool last = i + 1 == items.size();
        if (!clip || clip->length() <= 0.0f) {
            StartTypeWords(text, prefix, last);
            prefix += text + "\n";
            continue;
        }
        // Tested again because the character may have been destroyed while speech was pending;
        // m_AudioSource then takes over, as it does for a name without a match.
        engine::AudioSource* source = engine::IsAlive(speaker) ? speaker->GetComponent<engine::AudioSource>() : nullptr;
        if (!source) source = m_AudioSource.get();
        PlayClipOn(source, clip);
        float length = clip->length();
        StartTypeWords(text, prefix, length, last);
        prefix += text + "\n";
        // Holds back the next speaker until this clip's length has passed; the typing runs beside
        // it as its own coroutine.
        co_await engine::WaitForSeconds{length};
    }
}

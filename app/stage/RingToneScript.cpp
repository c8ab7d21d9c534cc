/*
 * Works on two voice files whose paths are held by ParloraSettings: the last spoken reply and the
 * last custom sentence. Playing goes through PlayFile to the chat object, which loads the clip and
 * speaks it. Keeping a file or setting it as a phone sound first goes through KeptCopy, whose
 * empty result means there is nothing to use. Setting a sound then passes the permission check and
 * a confirmation before SetRingtone calls the platform helper.
 */
#include "stage/RingToneScript.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/RingtoneHelper.h"
#include "engine/Services.h"
#include "engine/Toast.h"
#include "engine/Window.h"
#include "shell/ParloraSettings.h"

using engine::Debug;

namespace {

bool FileThere(const std::string& path) { return !path.empty() && engine::File::Exists(path); }

std::string FileUri(const std::string& path) { return path.rfind("file://", 0) == 0 ? path : "file://" + path; }

}  // namespace

void RingToneScript::Awake() {
    // getenv returns null when HOME is not set, and building a string from null is undefined,
    // hence the test; the folder is then left empty.
    const char* home = std::getenv("HOME");
    _musicFolderPath = home ? std::string(home) + "/Music" : "";
}

void RingToneScript::Start() {
    engine::Ref<RingToneScript> self(this);
    // Shows the button and ties it to a handler that runs only while the panel's Ref is still set.
    // Buttons left unassigned are skipped, so a layout may omit some of them.
    auto on = [self](engine::Ref<engine::Button>& button, std::function<void(RingToneScript&)> fn) {
        if (!button) return;
        button->gameObject()->SetActive(true);
        button->onClick.AddListener([self, fn] { if (self) fn(*self.get()); });
    };
    on(_lastAudioReplayBtn, [](RingToneScript& r) { r.PlayLastAudio(); });
    on(_lastAudioDownBtn, [](RingToneScript& r) {
        if (!r.selectDialog) return;
        // The dialog answers later, when the reference r may no longer be valid, so the callback
        // keeps a Ref and tests it.
        engine::Ref<RingToneScript> ref(&r);
        r.selectDialog->Show("是否下载当前语音到本地？", [ref] { if (ref) ref->KeepLastAudio(); }, nullptr);
    });
    on(_customAudioPlayBtn, [](RingToneScript& r) { r.PlayCustomAudio(); });
    on(_customAudioDownBtn, [](RingToneScript& r) { r.KeepCustomAudio(); });
    // Builds the handler for one voice and one sound type. The voice path is read inside the
    // handler, at the click, so a path changed after Start is still picked up.
    auto sound = [&](engine::Ref<engine::Button>& button, bool custom, int type) {
        on(button, [custom, type](RingToneScript& r) {
            const std::string& voice = custom ? ParloraSettings::sCustomAudioTempPath : ParloraSettings::sLastAudioTempPath;
            r.ShowRingtoneDialog(r.KeptCopy(voice), type);
        });
    };
    sound(_lastAudioRingtoneBtn, false, TYPE_RINGTONE);
    sound(_lastAudioAlarmBtn, false, TYPE_ALARM);
    sound(_lastAudioNotifyBtn, false, TYPE_NOTIFY);
    sound(_customAudioRingtoneBtn, true, TYPE_RINGTONE);
    sound(_customAudioAlarmBtn, true, TYPE_ALARM);
    sound(_customAudioNotifyBtn, true, TYPE_NOTIFY);
    if (_lastOpenFolderBtn) _lastOpenFolderBtn->gameObject()->SetActive(false);
    if (_customOpenFolderBtn) _customOpenFolderBtn->gameObject()->SetActive(false);
}

void RingToneScript::PlayFile(const std::string& path) {
    if (!chatSample) return;
    // The clip arrives through a callback, so the chat object is held by its own Ref and tested
    // again there; the panel itself is not needed any more.
    engine::Ref<ChatSample> hub = chatSample;
    chatSample->requestAudioClip(FileUri(path), [hub](std::shared_ptr<engine::AudioClip> clip) {
        if (hub) hub->PlayVoiceNoType(clip);
    });
}

void RingToneScript::PlayLastAudio() {
    if (!FileThere(ParloraSettings::sLastAudioTempPath)) {
        engine::Toast::Show("当前未有对话语音，请至少对话过一次...");
        return;
    }
    PlayFile(ParloraSettings::sLastAudioTempPath);
}

void RingToneScript::PlayCustomAudio() {
    const std::string text = _customInputField ? _customInputField->text() : "";
    if (text.empty()) {
        engine::Toast::Show("请输入自定义语音内容");
        return;
    }
    // Tested before the loading view is shown: without a chat object no callback would come to
    // hide it again.
    if (!chatSample) return;
    if (_loadingView) _loadingView->Show("生成中，请等待...");
    engine::Ref<RingToneScript> self(this);
    chatSample->SpeakText(
        text,
        [self](std::shared_ptr<engine::AudioClip> clip, const std::string&) {
            if (!self) return;
            const std::string& path = ParloraSettings::sCustomAudioTempPath;
            Debug::Log("sCustomAudioTempPath:" + path);
            // A failed synthesis leaves the previous sentence's file: it is not played again.
            if (clip && FileThere(path)) self->PlayFile(path);
            else engine::Toast::Show("当前未有自定义语音，请至少输入过一次自定义内容...");
            // Reached after success and failure alike, so the loading view does not stay up when
            // no clip was made.
            if (self->_loadingView) self->_loadingView->Hide();
        },
        "customaudiotemp");
}

std::string RingToneScript::KeptCopy(const std::string& path) {
    return chatSample ? chatSample->getAudioClipFilePath(path) : "";
}

// Shared by both keep buttons. Hiding the dialog closes the question asked for the last reply; the
// custom sentence is kept without a question.
void RingToneScript::KeepCopy(const std::string& path) {
    if (selectDialog) selectDialog->Hide();
    const std::string kept = KeptCopy(path);
    if (kept.empty()) engine::Toast::Show("语音文件暂未生成...");
    else engine::Toast::Show("已下载语音文件到：" + kept);
}

void RingToneScript::KeepLastAudio() { KeepCopy(ParloraSettings::sLastAudioTempPath); }
void RingToneScript::KeepCustomAudio() { KeepCopy(ParloraSettings::sCustomAudioTempPath); }

// Gives the word put into the confirmation question; TYPE_ALARM and unknown values both fall to
// the default.
std::string RingToneScript::Label(int type) {
    switch (type) {
        case TYPE_RINGTONE: return "来电";
        case TYPE_NOTIFY: return "提示";
        default: return "闹钟";
    }
}

// Checks in order: a file, the permission, then the user's consent. An empty path stops before the
// platform is asked anything.
void RingToneScript::ShowRingtoneDialog(const std::string& filePath, int type) {
    if (filePath.empty()) {
        engine::Toast::Show("语音文件不存在，请检查是否未对话...");
        return;
    }
    bool allowed = false;
    try {
        allowed = CheckPermission();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Ringtone permission check failed: ") + e.what());
        return;
    }
    // The request does not wait for an answer and nothing here resumes afterwards, so the user has
    // to press the sound button again once the permission is granted.
    if (!allowed) {
        RequestWriteSettingsPermission();
        return;
    }
    if (!selectDialog) return;
    engine::Ref<RingToneScript> self(this);
    // filePath and type are captured by value because the answer comes after this method has
    // returned.
    selectDialog->Show("是否设置语音为 " + Label(type) + " 铃声", [self, filePath, type] {
        if (!self) return;
        if (self->selectDialog) self->selectDialog->Hide();
        self->SetRingtone(filePath, type);
    }, nullptr);
}

// The helper can fail in two ways, by throwing or by returning false. Both are only logged; the
// success message needs a true result.
void RingToneScript::SetRingtone(const std::string& filePath, int type) {
    bool set = false;
    try {
        set = engine::Services::Get<engine::IRingtoneHelper>().setRingtone(kActivity, type, filePath);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Ringtone not set: ") + e.what());
        return;
    }
    if (set) engine::Toast::Show("设置成功");
    else Debug::LogWarning("Ringtone not set: " + filePath);
}

bool RingToneScript::CheckPermission() {
    return engine::Services::Get<engine::IRingtoneHelper>().hasSettingWritePermission(kActivity);
}

void RingToneScript::RequestWriteSettingsPermission() {
    try {
        engine::Services::Get<engine::IRingtoneHelper>().requestWriteSettingsPermission(kActivity);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Ringtone permission request failed: ") + e.what());
    }
}

void RingToneScript::CopyString(const std::string& text) {
    engine::Window::SetClipboardText(text);
    engine::Toast::Show("复制目录地址成功\n" + text);
}

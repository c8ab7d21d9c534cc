/*
 * Declares the panel with its two parallel sets of buttons, one for the last reply and one for the
 * custom sentence. Both sets end in the same private helpers and differ only in the file path they
 * pass.
 */
#pragma once
// The ringtone panel: plays, keeps and sets as a phone sound the last spoken reply or a custom
// sentence synthesised in the character's voice.
#include <string>

#include "chat/ChatSample.h"
#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/MonoBehaviour.h"
#include "shell/LoadingViewScript.h"
#include "shell/SelectDialog.h"

class RingToneScript : public engine::MonoBehaviour {
public:
    // These values go unchanged to the platform helper as the sound type, so renumbering them
    // means changing the helper as well.
    static constexpr int TYPE_ALARM = 0;
    static constexpr int TYPE_RINGTONE = 1;
    static constexpr int TYPE_NOTIFY = 2;
    // Passed to the ringtone helper with the permission check, the permission request and the
    // setting itself.
    static inline const std::string kActivity = "currentActivity";

    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<engine::Button> _lastAudioReplayBtn, _lastAudioDownBtn, _lastAudioRingtoneBtn, _lastAudioAlarmBtn,
        _lastAudioNotifyBtn, _lastOpenFolderBtn;
    engine::Ref<engine::Button> _customAudioPlayBtn, _customAudioDownBtn, _customAudioRingtoneBtn, _customAudioAlarmBtn,
        _customAudioNotifyBtn, _customOpenFolderBtn;
    engine::Ref<engine::InputField> _customInputField;
    engine::Ref<ChatSample> chatSample;
    engine::Ref<LoadingViewScript> _loadingView;
    std::string _musicFolderPath;

    void Awake() override;
    void Start() override;

    void PlayLastAudio();
    void PlayCustomAudio();
    void KeepLastAudio();
    void KeepCustomAudio();
    // Expects the path of a kept copy; an empty one ends in a message instead of a question.
    void ShowRingtoneDialog(const std::string& filePath, int type);
    void SetRingtone(const std::string& filePath, int type);
    bool CheckPermission();
    void RequestWriteSettingsPermission();
    void CopyString(const std::string& text);
    void OpenFolder(const std::string&) {}
    static std::string Label(int type);

private:
    void PlayFile(const std::string& path);
    // Returns an empty string when there is no chat object, which callers treat as a missing file.
    std::string KeptCopy(const std::string& path);
    void KeepCopy(const std::string& path);
};

#include "chat/VoiceInputs.h"

#include "chat/AudioScript.h"
#include "engine/Microphone.h"

void VoiceInputs::StartRecordAudio() {
    recording = engine::Microphone::Start("", false, m_RecordingLength,
                                          AudioScript::getIntBitRate(AudioScript::sSTTAudioBitRate));
}

void VoiceInputs::StopRecordAudio(std::function<void(std::shared_ptr<engine::AudioClip>)> callback) {
    engine::Microphone::End("");
    if (callback) callback(recording);
}

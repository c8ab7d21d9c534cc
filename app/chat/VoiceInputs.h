#pragma once

#include <functional>
#include <memory>

#include "chat/SignalManager.h"
#include "engine/AudioClip.h"
#include "engine/MonoBehaviour.h"

// The microphone recorder of push-to-talk: the default microphone, no loop, `m_RecordingLength`
// seconds at the push-to-talk rate (AudioScript::sSTTAudioBitRate).
class VoiceInputs : public engine::MonoBehaviour {
public:
    int m_RecordingLength = 30;
    std::shared_ptr<engine::AudioClip> recording;
    engine::Ref<SignalManager> signalManager;  // not used by the recorder

    virtual void StartRecordAudio();
    // Stops the microphone and calls back with the recording (null when none was made). The clip
    // keeps its full length; the part after the stop is silent.
    virtual void StopRecordAudio(std::function<void(std::shared_ptr<engine::AudioClip>)> callback);
};

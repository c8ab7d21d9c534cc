#pragma once

#include <functional>
#include <memory>

#include "engine/AudioClip.h"
#include "engine/MonoBehaviour.h"

// The microphone recorder as the chat hub drives it. The base records nothing; the push-to-talk
// recorder derives from it.
class VoiceInputs : public engine::MonoBehaviour {
public:
    int m_RecordingLength = 30;
    std::shared_ptr<engine::AudioClip> recording;

    virtual void StartRecordAudio() {}
    // Calls back with the recording when one was made.
    virtual void StopRecordAudio(std::function<void(std::shared_ptr<engine::AudioClip>)> /*callback*/) {}
};

#pragma once

#include "chat/Audio2LipScript.h"
#include "chat/VoiceInputs.h"
#include "engine/Text.h"

// A test bench for the viseme lip sync: hold R (or the record button) to record from the
// microphone, release to play the recording back on this object's audio source, and watch the
// visemes as bars of "*".
class AudioToLipSample : public Audio2LipScript {
public:
    engine::Ref<VoiceInputs> m_VoiceInputs;
    engine::Ref<engine::Text> m_LogText;

    void Update() override;
    void StartRecord();
    void StopRecord();
};

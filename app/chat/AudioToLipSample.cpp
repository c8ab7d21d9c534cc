/*
 * Records while R is held, plays the clip on the audio source that the base class listens to, and
 * so drives the lip shapes and the text bars from the same analyser frame.
 */
#include "chat/AudioToLipSample.h"

#include "engine/Input.h"

void AudioToLipSample::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::R)) StartRecord();
    if (engine::Input::GetKeyUp(engine::KeyCode::R)) StopRecord();
    if (m_LogText) {
        // Works on a copy, so the lock is not held while the text is built.
        engine::VisemeAnalyser::Frame current = Frame();
        std::string text;
        for (int i = 0; i < engine::VisemeAnalyser::kVisemeCount; ++i) {
            if (i > 0) text += "\n";
            text += engine::VisemeAnalyser::kVisemeNames[static_cast<std::size_t>(i)];
            // A weight of 0.5 draws 25 stars; a negative one is raised to 0, since a negative
            // count would become a huge string length.
            text += ":" + std::string(static_cast<std::size_t>(std::max(0, static_cast<int>(current.Visemes[static_cast<std::size_t>(i)] * 50))), '*');
        }
        m_LogText->text = text;
    }
    // This Update replaces the base one, so the shapes have to be set here.
    SetBlenderShapes();
}

void AudioToLipSample::StartRecord() {
    if (m_VoiceInputs) m_VoiceInputs->StartRecordAudio();
}

void AudioToLipSample::StopRecord() {
    if (!m_VoiceInputs) return;
    engine::Ref<AudioToLipSample> self(this);
    m_VoiceInputs->StopRecordAudio([self](std::shared_ptr<engine::AudioClip> clip) {
        if (!self || !clip || !self->m_AudioSource) return;
        self->m_AudioSource->clip = clip;
        self->m_AudioSource->Play();
    });
}

#pragma once

#include <mutex>
#include <span>
#include <string>

#include "engine/AudioSource.h"
#include "engine/MonoBehaviour.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/VisemeAnalyser.h"

// Blend-shape indices of the five vowel shapes.
struct VisemeBlenderShapeIndexMap {
    int A = 0;
    int I = 0;
    int U = 0;
    int E = 0;
    int O = 0;
};

// Viseme lip sync: the viseme analyser listens to the audio source of this object on the audio
// thread; each frame the five vowel shapes take the visemes' weights.
class Audio2LipScript : public engine::MonoBehaviour {
public:
    static constexpr int kNoShape = 999;

    engine::VisemeAnalyser::Provider provider = engine::VisemeAnalyser::Provider::Enhanced;
    bool enableAcceleration = true;
    unsigned int Context = 0;
    float gain = 1.0f;  // not applied to the samples
    engine::Ref<engine::AudioSource> m_AudioSource;
    engine::Ref<engine::SkinnedMeshRenderer> meshRenderer;
    float blendWeightMultiplier = 100.0f;
    VisemeBlenderShapeIndexMap m_VisemeIndex;
    engine::VisemeAnalyser::Frame frame;

    Audio2LipScript() = default;
    Audio2LipScript(const Audio2LipScript& other);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The latest analyser frame (a copy taken under the lock).
    engine::VisemeAnalyser::Frame Frame() const;
    // The audio-thread entry: the analyser fills `frame` from one block, under the lock.
    void ProcessAudioSamplesRaw(std::span<const float> data, int channels);
    void SetBlenderShapes();
    int GetBlenderShapeIndexByName(const std::string& _name) const;

protected:
    void CreateContext();
    void ReleaseContext();

    mutable std::mutex m_Lock;
    engine::AudioOutputHook m_Hook;
};

#pragma once

#include <memory>
#include <span>

#include "engine/AudioClip.h"
#include "engine/MonoBehaviour.h"

namespace engine {

// Plays a clip on the engine's clock (real time on the program, virtual time in tests).
// With the audio device open (engine/AudioDevice.h) the mixer plays it; either way the play position, the playing state and the samples the
// source would output right now are kept exactly.
class AudioSource : public MonoBehaviour {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    float spatialBlend = 0.0f;

    void Play();
    void Stop();
    void Pause();
    void UnPause();

    bool isPlaying() const;
    // Play position in seconds; 0 once a clip has finished.
    float time() const;
    void SetTime(float seconds);
    int timeSamples() const;

    // The most recent output samples of `channel` (oldest first), scaled by the volume; silence
    // while nothing plays.
    void GetOutputData(std::span<float> samples, int channel) const;

    // Changes on every Play, Stop, UnPause and SetTime: a mixer that follows the source takes
    // its position again from time() then.
    unsigned playGeneration() const { return generation_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    double Now() const;
    // Position in seconds from the start of the clip (not wrapped for loops).
    double RawPosition() const;
    bool Finished(double pos) const;

    unsigned generation_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    double startPos_ = 0.0;   // position when play (or unpause) began
    double startedAt_ = 0.0;  // engine clock at that moment
};

}  // namespace engine

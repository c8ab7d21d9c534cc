#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/MonoBehaviour.h"

namespace engine {

namespace detail {
struct OutputHookSlot;
}

// A hook on an audio source's output, removed when this handle is reset or destroyed (which
// waits for a call under way, so nothing runs the hook afterwards). Move-only.
class AudioOutputHook {
public:
    AudioOutputHook() = default;
    explicit AudioOutputHook(std::shared_ptr<detail::OutputHookSlot> slot) : slot_(std::move(slot)) {}
    AudioOutputHook(AudioOutputHook&&) noexcept = default;
    AudioOutputHook& operator=(AudioOutputHook&& other) noexcept;
    AudioOutputHook(const AudioOutputHook&) = delete;
    AudioOutputHook& operator=(const AudioOutputHook&) = delete;
    ~AudioOutputHook() { Reset(); }
    void Reset();
    explicit operator bool() const { return slot_ != nullptr; }

private:
    std::shared_ptr<detail::OutputHookSlot> slot_;
};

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
    // Called with each block of this source's output (interleaved samples, `channels` per frame,
    // scaled by the volume) before it is played, on the audio thread, never on the main thread;
    // it may change the samples. Headless, the engine's audio thread takes the blocks each frame
    // from what the source played since the last frame.
    using OutputBlockFn = std::function<void(std::span<float> block, int channels)>;
    [[nodiscard]] AudioOutputHook AddOutputBlockHook(OutputBlockFn fn);

    // For a mixer that plays the sources itself: its blocks go to the hooks on its own thread,
    // and the headless audio thread stops taking blocks (true) or starts again (false).
    void RunOutputBlockHooks(std::span<float> block, int channels) const;
    static void SetOutputDrivenByMixer(bool mixer);
    // Blocks that reached the headless audio thread have all been through their hooks.
    static void WaitForOutputHooks();

    void OnEnable() override;
    void OnDisable() override;

private:
    double Now() const;
    // Position in seconds from the start of the clip (not wrapped for loops).
    double RawPosition() const;
    bool Finished(double pos) const;

    unsigned generation_ = 0;
    // Hooks are not copied with the source.
    struct Hooks {
        Hooks() = default;
        Hooks(const Hooks&) {}
        Hooks& operator=(const Hooks&) { return *this; }
        std::vector<std::weak_ptr<detail::OutputHookSlot>> slots;
        long long deliveredFrames = 0;  // frames of the clip already handed to the hooks
    } hooks_;
    friend struct OutputDriver;

    bool playing_ = false;
    bool paused_ = false;
    double startPos_ = 0.0;   // position when play (or unpause) began
    double startedAt_ = 0.0;  // engine clock at that moment
};

}  // namespace engine

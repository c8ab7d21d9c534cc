#pragma once
// The phone's voice-activity plugin: it listens to the microphone all the time, tells a scene
// object when speech starts and stops, and hands over a WAV recording of each utterance. Its
// messages go to the object and methods named by SetCallbackInfo (NativeMessage), each with one
// text argument: recording "1" / "0" when listening starts / ends, detection "1" (speech) / "0"
// (silence), result: the path of the utterance's WAV file.
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Services.h"

namespace engine {

class IVoiceActivity {
public:
    virtual ~IVoiceActivity() = default;
    // Makes the plugin's bridge; false when there is no plugin. Throws std::runtime_error when
    // the plugin is there but fails.
    virtual bool Connect() = 0;
    virtual void SetCallbackInfo(const std::string& objectName, const std::string& recordingMethod,
                                 const std::string& vadMethod, const std::string& resultMethod) = 0;
    virtual void StartRecord() = 0;
    virtual void StopRecord() = 0;
    // No utterance is reported between Pause and Resume.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // The folder the plugin writes its recordings in.
    virtual std::string RecordingFolder() = 0;
    class Listener;
    using Default = Listener;
};

// The stand-in: hears the engine's microphone (16 kHz, default device) once per frame and
// detects speech by the energy of 20 ms frames: a frame is voiced above `threshold` RMS;
// `onsetFrames` voiced frames in a row start an utterance (with `preRollSeconds` of audio before
// them), `hangoverSeconds` of unvoiced frames end it. Each utterance is written as a 16-bit mono
// 16 kHz WAV under "<persistent data>/vad". No microphone: listening hears nothing (logged).
class IVoiceActivity::Listener : public IVoiceActivity {
public:
    static constexpr int kRate = 16000;
    static constexpr int kFrame = 320;  // 20 ms

    float threshold = 0.02f;
    int onsetFrames = 3;
    double hangoverSeconds = 0.6;
    double preRollSeconds = 0.2;
    bool available = true;   // false: no plugin (Connect gives false)
    bool failing = false;    // true: Connect throws

    Listener();
    ~Listener() override;

    bool Connect() override;
    void SetCallbackInfo(const std::string& objectName, const std::string& recordingMethod,
                         const std::string& vadMethod, const std::string& resultMethod) override;
    void StartRecord() override;
    void StopRecord() override;
    void Pause() override;
    void Resume() override;
    std::string RecordingFolder() override;

    bool listening() const { return listening_; }
    bool paused() const { return paused_; }
    std::vector<std::string> calls;  // every call, by name

    // Hears what the microphone recorded since the last call (a frame hook calls it).
    void Listen();

private:
    void Send(const std::string& method, const std::string& argument);
    void Frame(const float* samples);
    void EndUtterance();
    void Reset();

    std::string object_, recordingMethod_, vadMethod_, resultMethod_;
    bool listening_ = false;
    bool paused_ = false;
    std::shared_ptr<AudioClip> clip_;
    int readPosition_ = 0;
    std::vector<float> pending_;     // samples not yet a whole frame
    std::vector<float> history_;     // recent frames before an onset (pre-roll)
    std::vector<float> utterance_;   // the utterance being heard
    int voicedRun_ = 0;
    int silentRun_ = 0;
    bool speaking_ = false;
    int count_ = 0;
    int hook_ = -1;
};

}  // namespace engine

#pragma once
// The phone's microphone: recording into an audio clip.
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Services.h"

namespace engine {

class IMicrophone {
public:
    virtual ~IMicrophone() = default;
    virtual std::vector<std::string> devices() = 0;
    // Starts recording into a new mono clip of `lengthSec` seconds at `frequency` Hz (the whole
    // clip silent until heard); with `loop` the recording wraps round the clip until ended. An
    // empty device name is the default device. Null (with an error logged) when there is no such
    // device or the values are unusable.
    virtual std::shared_ptr<AudioClip> Start(const std::string& deviceName, bool loop, int lengthSec, int frequency) = 0;
    // Stops recording; the clip keeps what was heard until now.
    virtual void End(const std::string& deviceName) = 0;
    virtual bool IsRecording(const std::string& deviceName) = 0;
    // The sample frame the recording writes next (0 when not recording).
    virtual int GetPosition(const std::string& deviceName) = 0;
    class Feed;
    using Default = Feed;
};

// The stand-in: a microphone that hears given audio. Each start plays the input from its
// beginning into the clip on the engine clock (Time::realtimeSinceStartup, virtual in tests),
// resampled to the clip's rate, then silence. Without an input there is no device. The clip is
// brought up to the clock every frame and whenever the recording is queried or ended. Main
// thread only.
class IMicrophone::Feed : public IMicrophone {
public:
    static constexpr const char* kDeviceName = "Microphone";

    Feed();
    ~Feed() override;

    // A decoded WAV or MP3 file, mixed to mono. False (the input unchanged) when it cannot be read.
    bool SetInputFile(const std::string& path, std::string* error = nullptr);
    // Mono samples at `frequency` Hz.
    void SetInput(std::vector<float> samples, int frequency);
    void ClearInput();

    std::vector<std::string> devices() override;
    std::shared_ptr<AudioClip> Start(const std::string& deviceName, bool loop, int lengthSec, int frequency) override;
    void End(const std::string& deviceName) override;
    bool IsRecording(const std::string& deviceName) override;
    int GetPosition(const std::string& deviceName) override;

    // Writes what was heard up to the engine clock into the recording clip.
    void Advance();

    struct StartRecord {
        std::string deviceName;
        bool loop;
        int lengthSec;
        int frequency;
    };
    std::vector<StartRecord> starts;  // every Start asked for
    int ends = 0;                     // every End asked for

private:
    bool Known(const std::string& deviceName) const;

    std::vector<float> input_;
    int inputRate_ = 0;
    std::vector<float> resampled_;  // input at the recording's rate
    std::shared_ptr<AudioClip> clip_;
    bool recording_ = false;
    bool loop_ = false;
    double startedAt_ = 0.0;
    long long written_ = 0;  // frames heard since the start
    int hook_ = -1;
};

class Microphone {
public:
    static std::vector<std::string> devices() { return Services::Get<IMicrophone>().devices(); }
    static std::shared_ptr<AudioClip> Start(const std::string& deviceName, bool loop, int lengthSec, int frequency) {
        return Services::Get<IMicrophone>().Start(deviceName, loop, lengthSec, frequency);
    }
    static void End(const std::string& deviceName) { Services::Get<IMicrophone>().End(deviceName); }
    static bool IsRecording(const std::string& deviceName) { return Services::Get<IMicrophone>().IsRecording(deviceName); }
    static int GetPosition(const std::string& deviceName) { return Services::Get<IMicrophone>().GetPosition(deviceName); }
};

// Resamples mono samples from one rate to another (band-limited; libsamplerate).
std::vector<float> ResampleMono(const std::vector<float>& samples, int fromRate, int toRate);

}  // namespace engine

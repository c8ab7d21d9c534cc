/*
 * Simulates a microphone by playing supplied samples into an AudioClip at the pace of real time.
 * SetInputFile or SetInput provides mono samples and their rate, Start converts them to the
 * requested rate and creates the clip, and Advance copies in whatever should have been heard since
 * the last call. Advance runs from an early frame hook and also inside End, IsRecording and
 * GetPosition, so those answers are current even between frames. While no input rate is set, no
 * device is listed and Start fails.
 */
#include "engine/Microphone.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/Time.h"

namespace engine {

// Returns an empty vector for empty input, a non-positive rate or a failed conversion; equal rates
// return a plain copy.
std::vector<float> ResampleMono(const std::vector<float>& samples, int fromRate, int toRate) {
    if (samples.empty() || fromRate <= 0 || toRate <= 0) return {};
    if (fromRate == toRate) return samples;
    const double ratio = static_cast<double>(toRate) / fromRate;
    // Room for the expected length plus 16 spare frames: 4800 samples from 48000 to 16000 Hz
    // reserve 1600 + 16. The vector is cut to the number of frames really produced afterwards.
    std::vector<float> out(static_cast<std::size_t>(std::ceil(samples.size() * ratio)) + 16);
    SRC_DATA data{};
    data.data_in = samples.data();
    data.input_frames = static_cast<long>(samples.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    if (int err = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1); err != 0) {
        Debug::LogError(std::string("Resampling failed: ") + src_strerror(err));
        return {};
    }
    out.resize(static_cast<std::size_t>(data.output_frames_gen));
    return out;
}

IMicrophone::Feed::Feed() {
    hook_ = Player::AddFrameHook([this] { Advance(); }, FramePhase::Early);
}

// The hook captures this, so it has to go before the object does.
IMicrophone::Feed::~Feed() { Player::RemoveFrameHook(hook_); }

// Picks the decoder by extension, ignoring case; any name not ending in .mp3 is read as WAV. Input
// is replaced only at the end, so a failure keeps the previous one. The error pointer may be null.
bool IMicrophone::Feed::SetInputFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "Cannot open " + path;
        return false;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    std::string lower = path;
    // Taking unsigned char matters: tolower is undefined for negative values, which plain char can
    // yield for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    bool mp3 = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".mp3") == 0;
    auto clip = mp3 ? AudioClip::DecodeMp3(bytes, &why) : AudioClip::DecodeWav(bytes, &why);
    if (!clip) {
        if (error) *error = why;
        return false;
    }
    std::vector<float> mono(static_cast<std::size_t>(clip->samples()));
    const auto& data = clip->data();
    const int channels = clip->channels();
    // Samples are interleaved, so frame i starts at i * channels. Averaging rather than summing
    // keeps the level in range: a stereo frame of 0.5 and -0.1 becomes 0.2.
    for (std::size_t i = 0; i < mono.size(); ++i) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) sum += data[i * channels + c];
        mono[i] = sum / channels;
    }
    SetInput(std::move(mono), clip->frequency());
    return true;
}

// A recording already under way keeps its own resampled copy; new input is heard from the next
// Start.
void IMicrophone::Feed::SetInput(std::vector<float> samples, int frequency) {
    input_ = std::move(samples);
    inputRate_ = frequency;
}

// The zero rate is what marks the device as absent, for devices() and Known() alike.
void IMicrophone::Feed::ClearInput() {
    input_.clear();
    inputRate_ = 0;
}

std::vector<std::string> IMicrophone::Feed::devices() {
    if (inputRate_ <= 0) return {};
    return {kDeviceName};
}

// An empty name stands for the default device.
bool IMicrophone::Feed::Known(const std::string& deviceName) const {
    return inputRate_ > 0 && (deviceName.empty() || deviceName == kDeviceName);
}

// Notes each call in starts, even one that is then refused with nullptr. A successful call
// replaces the current clip and restarts the clock; 10 seconds at 16000 Hz make a clip of 160000
// samples.
std::shared_ptr<AudioClip> IMicrophone::Feed::Start(const std::string& deviceName, bool loop, int lengthSec,
                                                     int frequency) {
    starts.push_back({deviceName, loop, lengthSec, frequency});
    if (!Known(deviceName)) {
        Debug::LogError("Microphone: no such device \"" + deviceName + "\"");
        return nullptr;
    }
    if (lengthSec <= 0 || frequency <= 0) {
        Debug::LogError("Microphone: length and frequency must be positive");
        return nullptr;
    }
    clip_ = AudioClip::Create("Microphone", lengthSec * frequency, 1, frequency);
    resampled_ = ResampleMono(input_, inputRate_, frequency);
    recording_ = true;
    loop_ = loop;
    startedAt_ = Time::realtimeSinceStartupAsDouble();
    written_ = 0;
    return clip_;
}

// Both heard and written_ count samples since Start without wrapping; only the clip offset is
// taken modulo the length. With a looping clip of 16000 samples, nothing written and 40000 heard,
// copying starts at sample 24000, at clip offset 8000.
void IMicrophone::Feed::Advance() {
    if (!recording_ || !clip_) return;
    const long long total = clip_->samples();
    long long heard = static_cast<long long>((Time::realtimeSinceStartupAsDouble() - startedAt_) * clip_->frequency());
    if (!loop_) heard = std::min(heard, total);
    if (heard > written_) {
        // At most one clip's length matters when the recording wraps.
        long long from = std::max(written_, heard - total);
        // Pre-filled with silence, so recording carries on quietly once the input runs out. A
        // looping recording wraps the clip, not the input.
        std::vector<float> block(static_cast<std::size_t>(heard - from), 0.0f);
        for (long long i = from; i < heard; ++i)
            if (i < static_cast<long long>(resampled_.size())) block[i - from] = resampled_[i];
        clip_->SetData(block, static_cast<int>(from % total));
        written_ = heard;
    }
    if (!loop_ && written_ >= total) recording_ = false;
}

void IMicrophone::Feed::End(const std::string& deviceName) {
    ++ends;
    if (!Known(deviceName)) return;
    // Brings the clip up to the present before stopping; otherwise the audio since the last frame
    // would be lost.
    Advance();
    recording_ = false;
}

bool IMicrophone::Feed::IsRecording(const std::string& deviceName) {
    if (!Known(deviceName)) return false;
    Advance();
    return recording_;
}

// Returns the next write offset, wrapped: 20000 samples into a looping clip of 16000 gives 4000.
// It is 0 once recording has stopped, including when a non-looping clip has just filled up.
int IMicrophone::Feed::GetPosition(const std::string& deviceName) {
    if (!Known(deviceName) || !clip_) return 0;
    Advance();
    if (!recording_) return 0;
    return static_cast<int>(written_ % clip_->samples());
}

}  // namespace engine

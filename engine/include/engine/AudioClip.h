#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Audio container types a clip can be made from (values as the engine numbers them).
enum class AudioType { UNKNOWN = 0, MPEG = 13, WAV = 20 };

// PCM audio held in memory: interleaved float samples in -1..1.
// Clips are shared assets; hold them through std::shared_ptr.
class AudioClip {
public:
    AudioClip(std::string name, int samples, int channels, int frequency);

    // A silent clip of `samples` frames per channel. Null for non-positive sizes.
    static std::shared_ptr<AudioClip> Create(const std::string& name, int samples, int channels,
                                             int frequency);

    // Decodes MP3 or WAV bytes. Returns null and fills `error` when the bytes hold no audio
    // of that type (or nothing decodable at all).
    static std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> bytes, AudioType type,
                                             std::string* error = nullptr,
                                             const std::string& name = "");
    static std::shared_ptr<AudioClip> DecodeMp3(std::span<const std::uint8_t> bytes,
                                                std::string* error = nullptr,
                                                const std::string& name = "");
    static std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes,
                                                std::string* error = nullptr,
                                                const std::string& name = "");

    std::string name;

    float length() const;  // seconds
    int samples() const { return samples_; }  // frames per channel
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }

    // Copies interleaved samples starting at frame `offsetSamples`, wrapping around the end
    // of the clip the way the engine does. False when the clip is empty.
    bool GetData(std::span<float> data, int offsetSamples) const;
    // Writes interleaved samples starting at frame `offsetSamples`; data past the end wraps.
    bool SetData(std::span<const float> data, int offsetSamples);

    const std::vector<float>& data() const { return data_; }

private:
    int samples_ = 0;
    int channels_ = 0;
    int frequency_ = 0;
    std::vector<float> data_;
};

}  // namespace engine

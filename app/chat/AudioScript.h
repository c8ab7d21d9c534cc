#pragma once

#include <memory>
#include <string>

#include "engine/AudioClip.h"

// WAV writing and WAV-to-MP3 conversion for push-to-talk recordings.
class AudioScript {
public:
    enum class AudioBitRate { ABR_8 = 0, ABR_16 = 1 };

    static inline AudioBitRate sSTTAudioBitRate = AudioBitRate::ABR_8;

    static int getIntBitRate(AudioBitRate bitRate) { return bitRate == AudioBitRate::ABR_8 ? 8000 : 16000; }
    // The LAME average-bit-rate preset in kbit/s.
    static int getLameBitRate(AudioBitRate bitRate) { return bitRate == AudioBitRate::ABR_8 ? 8 : 16; }

    // 16-bit PCM WAV of the whole clip (samples clamped to -1..1), replacing any file. File errors
    // throw std::runtime_error.
    static bool SaveWavFile(const std::shared_ptr<engine::AudioClip>& audioClip, const std::string& path);
    // Reads the WAV file and writes it as MP3 in its own channels and rate. Errors throw.
    static void WaveToMP3(const std::string& waveFileName, const std::string& mp3FileName, AudioBitRate bitRate) {
        WaveToMP3(waveFileName, mp3FileName, getLameBitRate(bitRate));
    }
    // The same with a LAME average-bit-rate preset given in kbit/s.
    static void WaveToMP3(const std::string& waveFileName, const std::string& mp3FileName, int presetKbps);
};

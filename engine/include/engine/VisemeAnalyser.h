#pragma once
// The phone's viseme analyser: turns blocks of speech audio into the weights of 15 mouth shapes.
// Safe from any thread; one context per analysed stream.
#include <array>
#include <span>
#include <string>

namespace engine {

class VisemeAnalyser {
public:
    static constexpr int kVisemeCount = 15;
    // The analyser's fixed order of visemes.
    static constexpr std::array<const char*, kVisemeCount> kVisemeNames = {
        "sil", "PP", "FF", "TH", "DD", "kk", "CH", "SS", "nn", "RR", "aa", "E", "ih", "oh", "ou"};

    enum class Provider { Original = 0, Enhanced = 1, EnhancedWithLaughter = 2 };
    enum Result { Success = 0, Unknown = -1, CannotCreateContext = -2, InvalidParameter = -3, InvalidContext = -4 };

    struct Frame {
        int frameNumber = 0;
        int frameDelay = 0;  // ms of audio the weights lag behind
        std::array<float, kVisemeCount> Visemes{};
        float laughterScore = 0.0f;
    };

    // A new context in `context` (never 0 on success). The first one initialises the analyser.
    // A sample rate of 0 is the analyser's default, 48000 Hz.
    static int CreateContext(unsigned& context, Provider provider, int sampleRate = 0, bool enableAcceleration = true);
    static int DestroyContext(unsigned context);
    // Success once the analyser is initialised.
    static int IsInitialized();
    // Analyses one block of samples (interleaved pairs when `stereo`) into `frame`.
    static int ProcessFrame(unsigned context, std::span<const float> samples, Frame& frame, bool stereo);
    // Contexts alive now.
    static int ContextCount();
};

}  // namespace engine

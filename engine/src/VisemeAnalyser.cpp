#include "engine/VisemeAnalyser.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace engine {

namespace {

struct Context {
    int sampleRate = 48000;
    std::array<float, VisemeAnalyser::kVisemeCount> smoothed{};
    int frames = 0;
};

struct State {
    std::mutex mutex;
    bool initialised = false;
    unsigned next = 1;
    std::map<unsigned, Context> contexts;
};

State& S() {
    static State state;
    return state;
}

// Triangular membership of x around a centre.
float Near(float x, float centre, float width) { return std::max(0.0f, 1.0f - std::abs(x - centre) / width); }

}  // namespace

int VisemeAnalyser::CreateContext(unsigned& context, Provider provider, int sampleRate, bool /*enableAcceleration*/) {
    if (sampleRate < 0 || static_cast<int>(provider) < 0 || static_cast<int>(provider) > 2) return InvalidParameter;
    std::lock_guard lock(S().mutex);
    S().initialised = true;
    context = S().next++;
    Context c;
    if (sampleRate > 0) c.sampleRate = sampleRate;
    S().contexts[context] = c;
    return Success;
}

int VisemeAnalyser::DestroyContext(unsigned context) {
    std::lock_guard lock(S().mutex);
    return S().contexts.erase(context) ? Success : InvalidContext;
}

int VisemeAnalyser::IsInitialized() {
    std::lock_guard lock(S().mutex);
    return S().initialised ? Success : Unknown;
}

int VisemeAnalyser::ContextCount() {
    std::lock_guard lock(S().mutex);
    return static_cast<int>(S().contexts.size());
}

// The analysis works from two measures of the block: its loudness (RMS) and its zero-crossing
// rate. Loudness decides how much of the weight leaves "sil": an RMS of 0.1 or more is full
// speech. The zero-crossing rate (crossings per second) splits the rest: voiced, low-rate sound
// goes to the vowels (ou, oh, aa, E, ih from low to high rate), noisy high-rate sound to the
// consonants (nn, RR, DD, kk, PP, TH, FF, CH, SS from low to high rate). The weights are
// smoothed over blocks and sum to 1.
int VisemeAnalyser::ProcessFrame(unsigned context, std::span<const float> samples, Frame& frame, bool stereo) {
    std::lock_guard lock(S().mutex);
    auto it = S().contexts.find(context);
    if (it == S().contexts.end()) return InvalidContext;
    Context& c = it->second;
    const std::size_t step = stereo ? 2 : 1;
    const std::size_t n = samples.size() / step;
    if (n == 0) return InvalidParameter;
    double energy = 0.0;
    int crossings = 0;
    float previous = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        float v = stereo ? 0.5f * (samples[2 * i] + samples[2 * i + 1]) : samples[i];
        energy += static_cast<double>(v) * v;
        if (i > 0 && ((v >= 0.0f) != (previous >= 0.0f))) ++crossings;
        previous = v;
    }
    const float level = std::clamp(static_cast<float>(std::sqrt(energy / n)) / 0.1f, 0.0f, 1.0f);
    const float rate = static_cast<float>(crossings) / static_cast<float>(n) * c.sampleRate;  // per second

    std::array<float, kVisemeCount> target{};
    target[0] = 1.0f - level;
    const float vowelShare = std::clamp(1.0f - (rate - 2000.0f) / 3000.0f, 0.0f, 1.0f);
    struct Band { int index; float centre; };
    const Band vowels[] = {{14, 300}, {13, 700}, {10, 1200}, {11, 1800}, {12, 2500}};
    const Band consonants[] = {{8, 800}, {9, 1500}, {4, 2500}, {5, 3200}, {1, 3800},
                               {3, 4500}, {2, 5500}, {6, 6500}, {7, 8000}};
    auto spread = [&](const auto& bands, float share, float width) {
        float sum = 0.0f;
        for (const Band& b : bands) sum += Near(rate, b.centre, width);
        if (sum <= 0.0f) {  // outside every band: the nearest end takes it all
            const Band& edge = rate < bands[0].centre ? bands[0] : bands[std::size(bands) - 1];
            target[edge.index] += share;
            return;
        }
        for (const Band& b : bands) target[b.index] += share * Near(rate, b.centre, width) / sum;
    };
    spread(vowels, level * vowelShare, 700.0f);
    spread(consonants, level * (1.0f - vowelShare), 1500.0f);

    const float keep = c.frames == 0 ? 0.0f : 0.5f;
    float total = 0.0f;
    for (int i = 0; i < kVisemeCount; ++i) {
        c.smoothed[i] = keep * c.smoothed[i] + (1.0f - keep) * target[i];
        total += c.smoothed[i];
    }
    for (int i = 0; i < kVisemeCount; ++i) frame.Visemes[i] = total > 0.0f ? c.smoothed[i] / total : (i == 0 ? 1.0f : 0.0f);
    frame.frameNumber = ++c.frames;
    frame.frameDelay = static_cast<int>(1000.0 * n / c.sampleRate);
    frame.laughterScore = 0.0f;
    return Success;
}

}  // namespace engine

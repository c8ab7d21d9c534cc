#include "engine/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

namespace engine {

namespace detail {
// Set by the audio device while it is open: told at once when a source starts, stops or moves.
void (*g_audioSourceChanged)(AudioSource*) = nullptr;
}  // namespace detail

namespace {
void Changed(AudioSource* s) {
    if (detail::g_audioSourceChanged) detail::g_audioSourceChanged(s);
}
}  // namespace

double AudioSource::Now() const { return Time::realtimeSinceStartupAsDouble(); }

double AudioSource::RawPosition() const {
    if (!playing_) return startPos_;
    if (paused_) return startPos_;
    return startPos_ + (Now() - startedAt_) * std::max(0.0f, pitch);
}

bool AudioSource::Finished(double pos) const {
    if (!clip || clip->length() <= 0.0f) return true;
    return !loop && pos >= clip->length();
}

void AudioSource::Play() {
    if (!clip) return;
    ++generation_;
    playing_ = true;
    paused_ = false;
    startPos_ = 0.0;
    startedAt_ = Now();
    Changed(this);
}

void AudioSource::Stop() {
    ++generation_;
    playing_ = false;
    paused_ = false;
    startPos_ = 0.0;
    Changed(this);
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    startPos_ = RawPosition();
    paused_ = true;
    ++generation_;
    Changed(this);
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    startedAt_ = Now();
    ++generation_;
    Changed(this);
}

bool AudioSource::isPlaying() const {
    return playing_ && !paused_ && !Finished(RawPosition());
}

float AudioSource::time() const {
    if (!clip || clip->length() <= 0.0f) return 0.0f;
    double pos = RawPosition();
    if (playing_ && Finished(pos)) return 0.0f;
    double len = clip->length();
    return static_cast<float>(loop ? std::fmod(pos, len) : std::min(pos, len));
}

void AudioSource::SetTime(float seconds) {
    ++generation_;
    double len = clip ? clip->length() : 0.0;
    startPos_ = std::clamp<double>(seconds, 0.0, len);
    startedAt_ = Now();
    Changed(this);
}

int AudioSource::timeSamples() const {
    if (!clip) return 0;
    return std::min(clip->samples(), static_cast<int>(time() * clip->frequency()));
}

void AudioSource::GetOutputData(std::span<float> samples, int channel) const {
    std::fill(samples.begin(), samples.end(), 0.0f);
    if (!isPlaying() || mute || !clip || channel < 0 || channel >= clip->channels()) return;
    const auto& data = clip->data();
    const int channels = clip->channels();
    const long long total = clip->samples();
    long long end = static_cast<long long>(RawPosition() * clip->frequency());  // frames played
    const long long n = static_cast<long long>(samples.size());
    for (long long i = 0; i < n; ++i) {
        long long frame = end - n + i;
        if (frame < 0) continue;
        if (loop) frame %= total;
        else if (frame >= total) continue;
        samples[static_cast<std::size_t>(i)] = data[static_cast<std::size_t>(frame * channels + channel)] * volume;
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine

/*
 * Mixes the playing audio sources into an SDL output stream. The main thread describes what should
 * sound as a list of voices; the SDL callback reads that list under the mixer's mutex and moves
 * each voice's position forward. Changes reach the list in two ways: a sync at the end of each
 * frame that rebuilds it, and a function pointer called when a source starts, moves or stops. If
 * no device can be opened, the reason is kept and Open returns false.
 */
#include "engine/AudioDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace engine {

namespace detail {
extern void (*g_audioSourceChanged)(AudioSource*);
}  // namespace detail

namespace {

// A snapshot of what the callback needs from one source, so mixing touches no scene object. The
// shared clip pointer keeps the samples alive even if the source lets go of them.
struct Voice {
    const AudioSource* source = nullptr;  // identity only; never dereferenced off the main thread
    unsigned generation = 0;
    std::shared_ptr<AudioClip> clip;
    double position = 0;  // clip frames
    float volume = 1, pitch = 1;
    bool loop = false, mute = false, done = false;
};

struct Mixer {
    // Guards voices. The two atomic counters can be read by the getters without waiting for a mix
    // to end.
    std::mutex mutex;
    std::vector<Voice> voices;
    SDL_AudioDeviceID device = 0;
    int frequency = 0, channels = 0;
    std::atomic<long long> frames{0};
    std::atomic<int> active{0};
    Player::HookId hook = -1;
    std::string failure;
    bool initialised = false;
};

Mixer& M() {
    static Mixer m;
    return m;
}

// Interpolates linearly between neighbouring frames: position 2.25 gives three quarters of frame 2
// and one quarter of frame 3. The caller must rule out a clip with no frames, because looping
// divides by the frame count.
float SampleAt(const AudioClip& clip, double position, int channel, bool loop) {
    const int total = clip.samples(), ch = clip.channels();
    const auto& data = clip.data();
    const long long i0 = static_cast<long long>(std::floor(position));
    const float frac = static_cast<float>(position - static_cast<double>(i0));
    auto at = [&](long long i) -> float {
        if (loop) i = ((i % total) + total) % total;
        else if (i < 0 || i >= total) return 0.0f;
        return data[static_cast<std::size_t>(i * ch + channel)];
    };
    const float a = at(i0);
    return frac == 0.0f ? a : a + (at(i0 + 1) - a) * frac;
}

void Callback(void*, Uint8* stream, int len) {
    Mixer& m = M();
    auto* out = reinterpret_cast<float*>(stream);
    const int outCh = m.channels;
    const int frames = len / static_cast<int>(sizeof(float)) / outCh;
    std::fill(out, out + frames * outCh, 0.0f);
    std::lock_guard lock(m.mutex);
    int active = 0;
    for (Voice& v : m.voices) {
        if (v.done || !v.clip || v.clip->samples() <= 0) continue;
        const AudioClip& clip = *v.clip;
        // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz device at pitch 1 moves by
        // 0.5. A negative pitch counts as 0 and holds the voice in place.
        const double step = static_cast<double>(clip.frequency()) / m.frequency * std::max(0.0f, v.pitch);
        const int clipCh = clip.channels();
        const double total = clip.samples();
        const float gain = v.mute ? 0.0f : v.volume;
        for (int f = 0; f < frames; ++f) {
            if (!v.loop && v.position >= total) {
                v.done = true;
                break;
            }
            // Zero gain skips only the mixing. The position still moves, so a voice that is
            // unmuted later is where it would have been.
            if (gain != 0.0f) {
                for (int c = 0; c < outCh; ++c) {
                    float s;
                    // Mono output averages the clip's channels. Otherwise output channels past the
                    // clip's last one repeat it, so a mono clip sounds on both sides of a stereo
                    // device.
                    if (outCh == 1 && clipCh > 1) {
                        s = 0;
                        for (int k = 0; k < clipCh; ++k) s += SampleAt(clip, v.position, k, v.loop);
                        s /= static_cast<float>(clipCh);
                    } else {
                        s = SampleAt(clip, v.position, std::min(c, clipCh - 1), v.loop);
                    }
                    out[f * outCh + c] += s * gain;
                }
            }
            v.position += step;
            // Uses fmod rather than one subtraction because a step can be longer than a very short
            // clip.
            if (v.loop && v.position >= total) v.position = std::fmod(v.position, total);
        }
        if (!v.done) ++active;
    }
    for (int i = 0; i < frames * outCh; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    m.active = active;
    m.frames += frames;
}

Voice VoiceOf(AudioSource& s) {
    Voice v;
    v.source = &s;
    v.generation = s.playGeneration();
    v.clip = s.clip;
    v.position = static_cast<double>(s.time()) * s.clip->frequency();
    v.volume = s.volume;
    v.pitch = s.pitch;
    v.loop = s.loop;
    v.mute = s.mute;
    return v;
}

// A source that starts, moves or stops is taken at once, not a frame later.
void SourceChanged(AudioSource* s) {
    Mixer& m = M();
    std::lock_guard lock(m.mutex);
    std::erase_if(m.voices, [&](const Voice& v) { return v.source == s; });
    if (s->isPlaying() && s->clip && s->isActiveAndEnabled()) m.voices.push_back(VoiceOf(*s));
}

// With neither the window nor the sound left, SDL is shut down whole (its D-Bus connection too).
void QuitAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_AUDIO) == 0) SDL_Quit();
}

}  // namespace

bool AudioDevice::Open(const AudioDeviceOptions& options) {
    Mixer& m = M();
    if (m.device) return true;
    m.failure.clear();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint("SDL_SHUTDOWN_DBUS_ON_QUIT", "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m.failure = SDL_GetError();
        Debug::Log("Audio: no sound device (" + m.failure + "); playing silently");
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = options.frequency;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(std::clamp(options.channels, 1, 8));
    want.samples = static_cast<Uint16>(std::clamp(options.bufferFrames, 64, 8192));
    want.callback = Callback;
    // The final 0 allows no changes to the requested format, so SDL converts where the hardware
    // differs and Callback can treat the stream as floats.
    m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m.device) {
        // Copied before QuitAudio, since shutting SDL down may replace its error text.
        m.failure = SDL_GetError();
        QuitAudio();
        Debug::Log("Audio: no sound device (" + m.failure + "); playing silently");
        return false;
    }
    m.frequency = have.freq;
    m.channels = have.channels;
    m.frames = 0;
    m.active = 0;
    m.hook = Player::AddFrameHook([] { Sync(); }, FramePhase::EndOfFrame);
    detail::g_audioSourceChanged = SourceChanged;
    // The device opens paused. Callback divides by the frequency and channel count, so both must
    // be stored before this starts it.
    SDL_PauseAudioDevice(m.device, 0);
    Debug::Log("Audio: " + std::to_string(m.frequency) + " Hz, " + std::to_string(m.channels) + " channels on " +
               (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
    return true;
}

void AudioDevice::Close() {
    Mixer& m = M();
    if (!m.device) return;
    Player::RemoveFrameHook(m.hook);
    detail::g_audioSourceChanged = nullptr;
    SDL_CloseAudioDevice(m.device);  // waits for the callback to end
    m.device = 0;
    // Needs no lock: the callback has ended, and the frame hook and source pointer were detached
    // before that.
    m.voices.clear();
    m.active = 0;
    QuitAudio();
}

bool AudioDevice::isOpen() { return M().device != 0; }
const std::string& AudioDevice::unavailableReason() { return M().failure; }
int AudioDevice::frequency() { return M().frequency; }
int AudioDevice::channels() { return M().channels; }
int AudioDevice::activeVoices() { return M().active; }
long long AudioDevice::framesMixed() { return M().frames; }

void AudioDevice::Sync() {
    Mixer& m = M();
    if (!m.device) return;
    // Declared before the lock, so the old voices swapped into it are destroyed after the mutex is
    // released and freeing a clip cannot hold up the callback.
    std::vector<Voice> next;
    std::lock_guard lock(m.mutex);
    for (Scene* scene : SceneManager::AllScenes()) {
        for (GameObject* go : scene->AllObjects()) {
            if (!go->activeInHierarchy()) continue;
            for (AudioSource* s : go->GetComponents<AudioSource>()) {
                if (!s->enabled() || !s->isPlaying() || !s->clip) continue;
                Voice v;
                auto it = std::find_if(m.voices.begin(), m.voices.end(), [&](const Voice& o) { return o.source == s; });
                // With the same generation and clip, the mixer's own position and done flag carry
                // over. Taking the position from the source's clock each frame would make the
                // sound jump.
                if (it != m.voices.end() && it->generation == s->playGeneration() && it->clip == s->clip) v = *it;
                else v = VoiceOf(*s);
                v.volume = s->volume;
                v.pitch = s->pitch;
                v.loop = s->loop;
                v.mute = s->mute;
                next.push_back(std::move(v));
            }
        }
    }
    m.voices.swap(next);
    int active = 0;
    for (const Voice& v : m.voices) active += v.done ? 0 : 1;
    m.active = active;
}

}  // namespace engine

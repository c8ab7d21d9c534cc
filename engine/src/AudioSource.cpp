/*
 * Keeps the playback state of a source and feeds its output to hooks. The position is not counted
 * by a mixer but worked out from the real-time clock, a start position and the pitch. Each control
 * method updates that state, raises the generation counter and then tells the audio device, if one
 * is listening. For hooks, a frame hook cuts the newly played frames into blocks and queues them,
 * and a worker thread passes them to the callbacks; a mixer can take over that role.
 */
#include "engine/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/Player.h"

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

// Position in seconds, neither wrapped nor clamped, so a looping source runs past the clip's
// length. Starting at 2.0 with pitch 0.5, three seconds later it is 3.5. While paused or stopped
// the clock plays no part.
double AudioSource::RawPosition() const {
    if (!playing_) return startPos_;
    if (paused_) return startPos_;
    return startPos_ + (Now() - startedAt_) * std::max(0.0f, pitch);
}

// A missing or empty clip counts as finished even when looping.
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
    // Called once the new state is complete, because the device reads isPlaying, time and the
    // generation during this call.
    Changed(this);
    hooks_.deliveredFrames = 0;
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
    // Must come before paused_ is set, since RawPosition then returns startPos_ and the time
    // played since the last start would be lost.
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

// playing_ stays true when a clip runs out, so the end is worked out here from the clock.
bool AudioSource::isPlaying() const {
    return playing_ && !paused_ && !Finished(RawPosition());
}

float AudioSource::time() const {
    if (!clip || clip->length() <= 0.0f) return 0.0f;
    double pos = RawPosition();
    if (playing_ && Finished(pos)) return 0.0f;
    double len = clip->length();
    // A looping source at 7 s in a 3 s clip reports 1 s.
    return static_cast<float>(loop ? std::fmod(pos, len) : std::min(pos, len));
}

void AudioSource::SetTime(float seconds) {
    ++generation_;
    double len = clip ? clip->length() : 0.0;
    startPos_ = std::clamp<double>(seconds, 0.0, len);
    startedAt_ = Now();
    Changed(this);
    // Moves the hooks' counter along with the seek. After a jump back they would otherwise get
    // nothing until playback passed the old point.
    if (clip) hooks_.deliveredFrames = static_cast<long long>(startPos_ * clip->frequency());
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
        // The buffer ends at the current position. With 4 samples wanted and 2 frames played, this
        // gives frames -2, -1, 0 and 1, and the first two stay silent.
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

// Stop resets the position, so enabling the source again does not resume it.
void AudioSource::OnDisable() { Stop(); }

}  // namespace engine

// ---- output-block hooks ----

namespace engine {

namespace detail {
// Shared by the hook's handle and the queued jobs, while the source keeps only a weak reference.
// The mutex is held during each call of fn.
struct OutputHookSlot {
    std::mutex mutex;
    AudioSource::OutputBlockFn fn;
};
}  // namespace detail

AudioOutputHook& AudioOutputHook::operator=(AudioOutputHook&& other) noexcept {
    if (this != &other) {
        Reset();
        slot_ = std::move(other.slot_);
    }
    return *this;
}

// Waits for a running callback to return. Queued jobs that still hold the slot then find fn empty
// and skip it. Must not be called from the hook's own callback, which already holds this mutex.
void AudioOutputHook::Reset() {
    if (!slot_) return;
    {
        std::lock_guard lock(slot_->mutex);
        slot_->fn = nullptr;
    }
    slot_.reset();
}

// The headless audio thread: each frame's new output of every hooked source, block by block.
struct OutputDriver {
    static constexpr int kBlockFrames = 1024;

    struct Job {
        std::vector<float> block;
        int channels = 1;
        std::vector<std::shared_ptr<detail::OutputHookSlot>> slots;
        std::unique_ptr<Player::ExternalWork> work;
    };

    std::mutex mutex;
    std::condition_variable cv, idle;
    std::deque<Job> jobs;
    // Marks a job taken off the queue but not yet finished; an empty queue alone does not mean the
    // callbacks are done.
    bool busy = false;
    bool stop = false;
    bool mixer = false;
    std::thread thread;
    std::vector<Ref<AudioSource>> sources;
    int hook = -1;

    static OutputDriver& Get() {
        static OutputDriver driver;
        return driver;
    }

    ~OutputDriver() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        cv.notify_all();
        if (thread.joinable()) thread.join();
    }

    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                cv.wait(lock, [&] { return stop || !jobs.empty(); });
                // Tested before the queue, so jobs still waiting at shutdown are dropped.
                if (stop) return;
                job = std::move(jobs.front());
                jobs.pop_front();
                busy = true;
            }
            // Callbacks run without the queue mutex, so a slow one does not stop Tick from adding
            // jobs.
            for (auto& slot : job.slots) {
                std::lock_guard lock(slot->mutex);
                if (slot->fn) slot->fn(job.block, job.channels);
            }
            Player::Post([] {});  // wakes a virtual-clock frame waiting for this work
            job.work.reset();
            {
                std::lock_guard lock(mutex);
                busy = false;
            }
            idle.notify_all();
        }
    }

    // The frame hook and the thread are created with the first source and shared by later ones.
    // Registering a source again has no effect.
    void Register(AudioSource* source) {
        if (hook < 0) hook = Player::AddFrameHook([this] { Tick(); }, FramePhase::EndOfFrame);
        for (auto& s : sources)
            if (s.get() == source) return;
        sources.emplace_back(source);
        if (!thread.joinable()) thread = std::thread([this] { Run(); });
    }

    void Tick() {
        std::erase_if(sources, [](const Ref<AudioSource>& s) { return !s; });
        if (mixer) return;
        for (auto& ref : sources) {
            AudioSource* source = ref.get();
            auto& hooks = source->hooks_;
            std::vector<std::shared_ptr<detail::OutputHookSlot>> slots;
            for (auto& weak : hooks.slots)
                if (auto slot = weak.lock()) slots.push_back(std::move(slot));
            std::erase_if(hooks.slots, [](const auto& w) { return w.expired(); });
            if (slots.empty() || !source->playing_ || source->paused_ || !source->clip) continue;
            const auto& clip = *source->clip;
            const int channels = clip.channels();
            const long long total = clip.samples();
            if (channels <= 0 || total <= 0) continue;
            // Counts frames since the start without wrapping at loops, which lets it be compared
            // with deliveredFrames; the wrap happens when samples are read.
            long long end = static_cast<long long>(source->RawPosition() * clip.frequency());
            if (!source->loop) end = std::min(end, total);
            long long from = std::max(hooks.deliveredFrames, end - clip.frequency());  // at most 1 s behind
            hooks.deliveredFrames = std::max(hooks.deliveredFrames, end);
            const auto& data = clip.data();
            // A muted source still delivers blocks, filled with zeros.
            const float gain = source->mute ? 0.0f : source->volume;
            while (from < end) {
                // 2400 new frames become blocks of 1024, 1024 and 352. They stay at the clip's own
                // rate and are not resampled for pitch.
                long long n = std::min<long long>(kBlockFrames, end - from);
                Job job;
                job.block.resize(static_cast<std::size_t>(n * channels));
                for (long long i = 0; i < n; ++i) {
                    long long frame = (from + i) % total;
                    for (int c = 0; c < channels; ++c)
                        job.block[static_cast<std::size_t>(i * channels + c)] =
                            data[static_cast<std::size_t>(frame * channels + c)] * gain;
                }
                job.channels = channels;
                job.slots = slots;
                job.work = std::make_unique<Player::ExternalWork>();
                {
                    std::lock_guard lock(mutex);
                    jobs.push_back(std::move(job));
                }
                cv.notify_one();
                from += n;
            }
        }
    }
};

AudioOutputHook AudioSource::AddOutputBlockHook(OutputBlockFn fn) {
    auto slot = std::make_shared<detail::OutputHookSlot>();
    slot->fn = std::move(fn);
    hooks_.slots.push_back(slot);
    // Starts at the current position, so a hook added in mid-play does not receive what has
    // already been played.
    hooks_.deliveredFrames = clip && playing_ ? static_cast<long long>(RawPosition() * clip->frequency()) : 0;
    OutputDriver::Get().Register(this);
    return AudioOutputHook(std::move(slot));
}

void AudioSource::RunOutputBlockHooks(std::span<float> block, int channels) const {
    for (auto& weak : hooks_.slots)
        if (auto slot = weak.lock()) {
            std::lock_guard lock(slot->mutex);
            if (slot->fn) slot->fn(block, channels);
        }
}

void AudioSource::SetOutputDrivenByMixer(bool mixer) { OutputDriver::Get().mixer = mixer; }

// Blocks until the queue is empty and no job is running. Calling it from a hook on the worker
// thread would never return, as busy stays set during the callback.
void AudioSource::WaitForOutputHooks() {
    auto& driver = OutputDriver::Get();
    std::unique_lock lock(driver.mutex);
    driver.idle.wait(lock, [&] { return driver.jobs.empty() && !driver.busy; });
}

}  // namespace engine

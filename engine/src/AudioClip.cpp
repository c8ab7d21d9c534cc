/*
 * Stores sound as interleaved float samples and decodes MP3 and WAV bytes held in memory into new
 * clips, through mpg123 and libsndfile. Decode picks the decoder by the given type, not by looking
 * at the bytes. Each decoder collects samples in a growing buffer, then makes a clip sized in
 * whole frames and copies them in. A failure returns null and writes its reason to the error
 * string when the caller passed one.
 */
#include "engine/AudioClip.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace engine {

// Negative arguments become 0. The size of data_ is computed from samples_ and channels_, so both
// must stay declared before it: members are initialised in declaration order.
AudioClip::AudioClip(std::string clipName, int samples, int channels, int frequency)
    : name(std::move(clipName)), samples_(std::max(0, samples)), channels_(std::max(0, channels)),
      frequency_(std::max(0, frequency)),
      data_(static_cast<std::size_t>(samples_) * static_cast<std::size_t>(channels_), 0.0f) {}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int samples, int channels,
                                             int frequency) {
    // Refuses what the constructor would clamp, so a clip made here has room for at least one
    // frame.
    if (samples <= 0 || channels <= 0 || frequency <= 0) return nullptr;
    return std::make_shared<AudioClip>(name, samples, channels, frequency);
}

float AudioClip::length() const {
    if (frequency_ <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(samples_) / frequency_);
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
    if (data_.empty() || channels_ <= 0) return false;
    const std::size_t total = data_.size();
    // The offset counts frames, while data_ is indexed by single samples, and it wraps at the end.
    // In a stereo clip of 4 frames (8 samples), offset 5 gives 10 % 8 = 2, the start of frame 1. A
    // negative offset reads from the start.
    std::size_t pos = (static_cast<std::size_t>(std::max(0, offsetSamples)) * channels_) % total;
    for (float& v : out) {
        v = data_[pos];
        // Wraps here too, so an output longer than the clip is filled by repeating it.
        if (++pos == total) pos = 0;
    }
    return true;
}

bool AudioClip::SetData(std::span<const float> in, int offsetSamples) {
    if (data_.empty() || channels_ <= 0) return false;
    const std::size_t total = data_.size();
    std::size_t pos = (static_cast<std::size_t>(std::max(0, offsetSamples)) * channels_) % total;
    for (float v : in) {
        data_[pos] = v;
        // Input longer than the room left goes on at the clip's start, overwriting what is there.
        if (++pos == total) pos = 0;
    }
    return true;
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const std::uint8_t> bytes, AudioType type,
                                             std::string* error, const std::string& name) {
    switch (type) {
        case AudioType::MPEG: return DecodeMp3(bytes, error, name);
        case AudioType::WAV: return DecodeWav(bytes, error, name);
        default:
            if (error) *error = "Unsupported audio type";
            return nullptr;
    }
}

namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Owns the decoder handle, so each early return in DecodeMp3 frees it.
struct Mpg123Handle {
    mpg123_handle* h = nullptr;
    ~Mpg123Handle() {
        if (h) {
            mpg123_close(h);
            mpg123_delete(h);
        }
    }
};

}  // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeMp3(std::span<const std::uint8_t> bytes,
                                                std::string* error, const std::string& name) {
    static std::once_flag initOnce;
    // The library's set-up has to come before the first handle; call_once also makes decodes on
    // several threads wait for it.
    std::call_once(initOnce, [] { mpg123_init(); });
    if (bytes.empty()) {
        SetError(error, "No audio data");
        return nullptr;
    }
    int err = MPG123_OK;
    Mpg123Handle mh{mpg123_new(nullptr, &err)};
    if (!mh.h) {
        SetError(error, std::string("Cannot create MP3 decoder: ") + mpg123_plain_strerror(err));
        return nullptr;
    }
    mpg123_param(mh.h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Decode to 16-bit at whatever rate and channel count the stream has.
    mpg123_format_none(mh.h);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    // The line above cleared the accepted formats; this allows each rate the library knows, mono
    // or stereo, in 16-bit only, which the int16_t copy below depends on.
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh.h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // All the input is fed in one go, so a later request for more data means the end of the
    // stream.
    if (mpg123_open_feed(mh.h) != MPG123_OK ||
        mpg123_feed(mh.h, bytes.data(), bytes.size()) != MPG123_OK) {
        SetError(error, std::string("Cannot read MP3 data: ") + mpg123_strerror(mh.h));
        return nullptr;
    }

    long rate = 0;
    int channels = 0;
    std::vector<std::int16_t> pcm;
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        std::size_t done = 0;
        int ret = mpg123_read(mh.h, buffer.data(), buffer.size(), &done);
        // Reported before samples of that format are delivered, so rate and channels are known by
        // the time any are stored.
        if (ret == MPG123_NEW_FORMAT) {
            long r = 0;
            int ch = 0, enc = 0;
            mpg123_getformat(mh.h, &r, &ch, &enc);
            if (channels != 0 && (ch != channels || r != rate)) break;  // keep the first format
            rate = r;
            channels = ch;
        }
        if (done > 0 && channels > 0) {
            // The decoder counts bytes: 4096 bytes are 2048 samples, or 1024 stereo frames.
            std::size_t n = done / sizeof(std::int16_t);
            std::size_t old = pcm.size();
            pcm.resize(old + n);
            std::memcpy(pcm.data() + old, buffer.data(), n * sizeof(std::int16_t));
        }
        if (ret == MPG123_OK || ret == MPG123_NEW_FORMAT) continue;
        if (ret == MPG123_NEED_MORE || ret == MPG123_DONE) break;
        // An error before any sample was decoded fails the whole call.
        if (pcm.empty()) {
            SetError(error, std::string("Cannot decode MP3 data: ") + mpg123_strerror(mh.h));
            return nullptr;
        }
        break;  // a damaged tail: keep what was decoded
    }
    if (channels <= 0 || rate <= 0 || pcm.size() < static_cast<std::size_t>(channels)) {
        SetError(error, "No MP3 audio frames found");
        return nullptr;
    }
    // Integer division drops an incomplete last frame, so the clip never holds more samples than
    // pcm and the loop below stays inside it.
    int frames = static_cast<int>(pcm.size() / channels);
    auto clip = std::make_shared<AudioClip>(name, frames, channels, static_cast<int>(rate));
    // Scales to -1..1: -32768 becomes -1.0 and 16384 becomes 0.5.
    for (std::size_t i = 0; i < clip->data_.size(); ++i) clip->data_[i] = pcm[i] / 32768.0f;
    return clip;
}

namespace {

// A read position over the caller's bytes, which it does not own; both must outlive the libsndfile
// handle.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return static_cast<MemoryFile*>(user)->bytes.size(); }
// Follows fseek's origins. In a file of 100 bytes, offset -10 from the end lands on 90. A target
// outside 0..size returns -1 and leaves the position alone; the size itself is allowed.
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? (sf_count_t)f->bytes.size() : 0;
    sf_count_t target = base + offset;
    if (target < 0 || target > static_cast<sf_count_t>(f->bytes.size())) return -1;
    f->pos = target;
    return f->pos;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t left = static_cast<sf_count_t>(f->bytes.size()) - f->pos;
    // Cut to what is left, so a read at the end returns 0, which the library takes as end of file.
    sf_count_t n = std::max<sf_count_t>(0, std::min(count, left));
    if (n > 0) std::memcpy(ptr, f->bytes.data() + f->pos, static_cast<std::size_t>(n));
    f->pos += n;
    return n;
}
// Fills the table's write slot; the file is opened for reading only.
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

}  // namespace

std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::span<const std::uint8_t> bytes,
                                                std::string* error, const std::string& name) {
    if (bytes.empty()) {
        SetError(error, "No audio data");
        return nullptr;
    }
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    // Zeroed because libsndfile expects an empty format field when opening for reading.
    SF_INFO info{};
    SNDFILE* snd = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!snd) {
        // With no handle to ask, a null argument fetches the error of the failed open.
        SetError(error, std::string("Cannot read WAV data: ") + sf_strerror(nullptr));
        return nullptr;
    }
    // libsndfile opens many other containers as well, so the type is checked; WAVEX is the
    // extensible form of WAV.
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV &&
        (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAVEX) {
        sf_close(snd);
        SetError(error, "Not a WAV file");
        return nullptr;
    }
    // The channel limit also bounds the block below: at most 16384 * 64 = 1,048,576 floats.
    if (info.channels <= 0 || info.channels > 64 || info.samplerate <= 0) {
        sf_close(snd);
        SetError(error, "WAV file holds no samples");
        return nullptr;
    }
    // Read in blocks rather than trusting the header's frame count with one allocation.
    std::vector<float> samples;
    std::vector<float> block(static_cast<std::size_t>(16384) * info.channels);
    const std::size_t maxSamples = static_cast<std::size_t>(1) << 31;
    for (;;) {
        sf_count_t got = sf_readf_float(snd, block.data(), 16384);
        if (got <= 0) break;
        // The read returns frames, so it is multiplied by the channels: 1000 stereo frames append
        // 2000 floats. The last block is usually short, and only its filled part is taken.
        samples.insert(samples.end(), block.begin(), block.begin() + got * info.channels);
        if (samples.size() >= maxSamples) break;
    }
    sf_close(snd);
    if (samples.empty()) {
        SetError(error, "WAV file holds no samples");
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(name, static_cast<int>(samples.size() / info.channels), info.channels,
                                            info.samplerate);
    // Copies as many samples as the clip's whole frames hold.
    clip->data_.assign(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(clip->data_.size()));
    return clip;
}

}  // namespace engine

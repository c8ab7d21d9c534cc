/*
 * Turns a recorded clip into a WAV file and a WAV file into MP3. SaveWavFile writes the 44-byte
 * header by hand and then the samples as 16-bit integers; WaveToMP3 reads such a file back through
 * libsndfile and encodes it with LAME in memory before it opens the output. The two share no state
 * and meet only through the file on disk.
 */
#include "chat/AudioScript.h"

#include <lame/lame.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

// Low byte first, as WAV requires, whatever the byte order of the machine.
void Put16(std::ofstream& out, std::uint16_t v) {
    char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}
void Put32(std::ofstream& out, std::uint32_t v) {
    char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    out.write(b, 4);
}

}  // namespace

bool AudioScript::SaveWavFile(const std::shared_ptr<engine::AudioClip>& audioClip, const std::string& path) {
    if (!audioClip) throw std::runtime_error("No audio clip to save");
    const auto& samples = audioClip->data();
    // Counts samples, not frames; at two bytes each the data takes 2 * n bytes.
    const std::uint32_t n = static_cast<std::uint32_t>(samples.size());
    const int channels = audioClip->channels(), rate = audioClip->frequency();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot write " + path);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so 44 - 8 = 36 plus the data: 8000 samples
    // give 16036.
    Put32(out, 36 + 2 * n);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(rate));
    // Bytes per second: mono at 16000 Hz gives 32000.
    Put32(out, static_cast<std::uint32_t>(channels * rate * 2));
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, 2 * n);
    std::vector<char> pcm(2 * static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Clamped to -1..1, scaled and truncated towards zero: a loud sample saturates instead
        // of wrapping round to the other sign.
        float x = std::isnan(samples[i]) ? 0.0f : std::clamp(samples[i], -1.0f, 1.0f);
        // 0.5 becomes 16383 and -0.5 becomes -16383, stored as 0xC001. The unsigned type makes the
        // shift below bring down a plain high byte.
        auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<int>(x * 32767.0f)));
        pcm[2 * i] = static_cast<char>(v & 0xff);
        pcm[2 * i + 1] = static_cast<char>(v >> 8);
    }
    out.write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
    out.close();
    // Tested after close, because buffered bytes may fail to reach the disk only then.
    if (!out) throw std::runtime_error("Cannot write " + path);
    return true;
}

void AudioScript::WaveToMP3(const std::string& waveFileName, const std::string& mp3FileName, int presetKbps) {
    SF_INFO info{};
    SNDFILE* wav = sf_open(waveFileName.c_str(), SFM_READ, &info);
    if (!wav) throw std::runtime_error(std::string("Cannot read WAV file: ") + sf_strerror(nullptr));
    std::vector<short> pcm(static_cast<std::size_t>(info.frames) * std::max(1, info.channels));
    sf_count_t frames = sf_readf_short(wav, pcm.data(), info.frames);
    sf_close(wav);

    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, info.channels);
    lame_set_in_samplerate(lame, info.samplerate);
    lame_set_preset(lame, presetKbps);
    if (info.channels == 1) lame_set_mode(lame, MONO);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("Cannot start the MP3 encoder");
    }
    // LAME's worst case for one encode call is 1.25 * frames + 7200 bytes; the second 7200 leaves
    // room for the flush. 16000 frames give 34400.
    std::vector<unsigned char> mp3(static_cast<std::size_t>(1.25 * frames + 7200) + 7200);
    // A mono file passes its one channel as both left and right, since the interleaved call
    // expects two samples per frame.
    int n = info.channels == 1
                ? lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(frames), mp3.data(), (int)mp3.size())
                : lame_encode_buffer_interleaved(lame, pcm.data(), static_cast<int>(frames), mp3.data(), (int)mp3.size());
    if (n < 0) {
        lame_close(lame);
        throw std::runtime_error("MP3 encoding failed");
    }
    // The encoder still holds back the last frames; they go right behind the n bytes already
    // written.
    int tail = lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
    if (tail > 0) n += tail;
    // The stream opens with an info frame kept free for the encoder's delay and padding: fill
    // it, so decoders give back exactly the recorded length.
    unsigned char tag[2880];
    // The tag is complete only after the flush, and has to be fetched before lame_close frees the
    // encoder.
    const std::size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= static_cast<std::size_t>(n)) std::copy(tag, tag + tagSize, mp3.begin());
    lame_close(lame);
    std::ofstream out(mp3FileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(mp3.data()), n);
    out.close();
    if (!out) throw std::runtime_error("Cannot write " + mp3FileName);
}

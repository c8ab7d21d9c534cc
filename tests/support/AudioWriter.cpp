#include "AudioWriter.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include "engine/SourceDir.h"

namespace {

std::vector<std::int16_t> Tone(double seconds, double hz, int sampleRate, int channels) {
    auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<std::int16_t> pcm(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        double v = 0.5 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / sampleRate);
        for (int c = 0; c < channels; ++c) pcm[i * channels + c] = static_cast<std::int16_t>(v * 32767);
    }
    return pcm;
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(v & 0xff);
    out.push_back(v >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xff);
}

}  // namespace

std::vector<std::uint8_t> EncodeToneMp3(double seconds, double hz, int sampleRate, int channels) {
    auto pcm = Tone(seconds, hz, sampleRate, channels);
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 7);
    lame_init_params(lame);
    int frames = static_cast<int>(pcm.size() / channels);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(1.25 * frames + 7200) + 7200);
    int n = channels == 1
                ? lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, out.data(), (int)out.size())
                : lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(), (int)out.size());
    if (n < 0) n = 0;
    int tail = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    if (tail > 0) n += tail;
    // The stream starts with a reserved info frame; filling it lets decoders drop the padding.
    unsigned char tag[2880];
    std::size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= static_cast<std::size_t>(n)) std::memcpy(out.data(), tag, tagSize);
    lame_close(lame);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::vector<std::uint8_t> EncodeToneWav(double seconds, double hz, int sampleRate, int channels) {
    auto pcm = Tone(seconds, hz, sampleRate, channels);
    std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    Put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    std::size_t at = out.size();
    out.resize(at + dataBytes);
    std::memcpy(out.data() + at, pcm.data(), dataBytes);
    return out;
}

std::optional<std::string> AudioFixture(const std::string& relativePath) {
    const char* env = std::getenv("PARLORA_FIXTURES");
    std::filesystem::path root = env && *env ? std::filesystem::path(env)
                                             : std::filesystem::path(PARLORA_SOURCE_DIR "/../shared/fixtures");
    auto path = root / relativePath;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    return path.string();
}

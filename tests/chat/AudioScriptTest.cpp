/*
 * Saves short and long clips as WAV files, checks the header fields and samples byte by byte, then
 * converts the long one to MP3 and decodes it to compare durations. The steps share one directory
 * named after the process id, and the second save replaces the first rec.wav.
 */
#include "chat/AudioScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {
std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(AudioScript, SaveWavFileWritesTheHeaderAndTruncatedSamples) {
    auto dir = fs::temp_directory_path() / ("parlora-wav-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto clip = engine::AudioClip::Create("rec", 4, 1, 8000);
    float samples[] = {1.0f, -1.0f, 0.5f, 0.0f};
    clip->SetData(samples, 0);
    auto path = (dir / "rec.wav").string();
    ASSERT_TRUE(AudioScript::SaveWavFile(clip, path));
    auto bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 44u + 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // memcpy reads at any offset without alignment trouble, but in host byte order, so the values
    // match WAV's little-endian fields on a little-endian machine.
    auto u32 = [&](int at) { std::uint32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
    auto i16 = [&](int at) { std::int16_t v; std::memcpy(&v, bytes.data() + at, 2); return v; };
    EXPECT_EQ(u32(4), 36u + 8u);
    EXPECT_EQ(u32(24), 8000u);
    // Bytes per second: 8000 samples * 1 channel * 2 bytes.
    EXPECT_EQ(u32(28), 16000u);
    EXPECT_EQ(u32(40), 8u);
    EXPECT_EQ(i16(44), 32767);
    EXPECT_EQ(i16(46), -32767);
    // Samples are scaled by 32767 and cut towards zero: 0.5 gives 16383.5 and is stored as 16383.
    EXPECT_EQ(i16(48), 16383);
    EXPECT_EQ(i16(50), 0);

    // A full 30 s recording at 8000 Hz mono converts to an MP3 of the same length.
    auto recording = engine::AudioClip::Create("rec", 30 * 8000, 1, 8000);
    ASSERT_TRUE(AudioScript::SaveWavFile(recording, path));
    EXPECT_EQ(fs::file_size(path), 44u + 480000u);
    auto mp3 = (dir / "rec.mp3").string();
    AudioScript::WaveToMP3(path, mp3, AudioScript::sSTTAudioBitRate);
    auto decoded = engine::AudioClip::DecodeMp3(ReadBytes(mp3));
    ASSERT_TRUE(decoded);
    EXPECT_NEAR(decoded->length(), 30.0f, 0.5f);  // encoder padding at the ends
    fs::remove_all(dir);
}

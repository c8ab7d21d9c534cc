#include "engine/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "AudioWriter.h"

using engine::AudioClip;
using engine::AudioType;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

float Peak(const AudioClip& clip) {
    float peak = 0;
    for (float v : clip.data()) peak = std::max(peak, std::fabs(v));
    return peak;
}

}  // namespace

TEST(AudioClip, DecodesGeneratedMp3ToneWithItsLengthAndFormat) {
    struct Case { double seconds; int rate; int channels; };
    for (Case c : {Case{1.0, 22050, 1}, Case{0.5, 44100, 2}}) {
        auto bytes = EncodeToneMp3(c.seconds, 440.0, c.rate, c.channels);
        std::string error;
        auto clip = AudioClip::Decode(bytes, AudioType::MPEG, &error, "tone");
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        // The info frame lets the decoder drop the encoder padding.
        EXPECT_NEAR(clip->length(), c.seconds, 0.03);
        EXPECT_EQ(clip->data().size(), static_cast<std::size_t>(clip->samples()) * c.channels);
        EXPECT_GT(Peak(*clip), 0.3f);  // a tone at half scale, not silence
        EXPECT_EQ(clip->name, "tone");
    }
}

TEST(AudioClip, DecodesWavExactly) {
    auto bytes = EncodeToneWav(0.25, 440.0, 16000, 2);
    auto clip = AudioClip::Decode(bytes, AudioType::WAV);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 4000);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 16000);
    EXPECT_FLOAT_EQ(clip->length(), 0.25f);
    EXPECT_NEAR(Peak(*clip), 0.5f, 0.01f);
}

TEST(AudioClip, DecodesTheRealVoiceFixture) {
    auto path = AudioFixture("audio/voice0000.mp3");
    if (!path) GTEST_SKIP() << "set PARLORA_FIXTURES to the shared fixtures folder";
    std::ifstream in(*path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    auto clip = AudioClip::DecodeMp3(bytes, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_GT(clip->length(), 0.2f);
    EXPECT_GT(Peak(*clip), 0.05f);
}

TEST(AudioClip, RejectsBytesThatAreNotAudioWithAnError) {
    auto wav = EncodeToneWav(0.1);
    std::vector<std::uint8_t> truncatedHeader(wav.begin(), wav.begin() + 20);
    struct Case { std::vector<std::uint8_t> bytes; AudioType type; };
    for (const Case& c : {Case{{}, AudioType::MPEG}, Case{{}, AudioType::WAV},
                          Case{Bytes(R"({"code":500,"message":"busy"})"), AudioType::MPEG},
                          Case{Bytes("not audio at all"), AudioType::WAV},
                          Case{truncatedHeader, AudioType::WAV},
                          Case{wav, AudioType::UNKNOWN}}) {
        std::string error;
        EXPECT_FALSE(AudioClip::Decode(c.bytes, c.type, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(AudioClip, KeepsTheDecodablePartOfATruncatedMp3) {
    auto bytes = EncodeToneMp3(1.0);
    bytes.resize(bytes.size() / 2);
    auto clip = AudioClip::DecodeMp3(bytes);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.5, 0.1);
}

TEST(AudioClip, GetAndSetDataWrapAroundTheEnd) {
    auto clip = AudioClip::Create("c", 4, 1, 8000);
    ASSERT_TRUE(clip);
    float in[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(clip->SetData(in, 1));  // 1 2 3 at 1..3, then 4 at 0, 5 at 1
    float out[6];
    ASSERT_TRUE(clip->GetData(out, 0));
    EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{4, 5, 2, 3, 4, 5}));
    EXPECT_FALSE(AudioClip::Create("empty", 0, 1, 8000));
}

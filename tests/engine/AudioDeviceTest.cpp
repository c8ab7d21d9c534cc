// Sources mixed into a real SDL audio device: its disk driver writes what it plays to a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "AudioWriter.h"
#include "TestApp.h"
#include "engine/AudioClip.h"
#include "engine/AudioDevice.h"
#include "engine/AudioSource.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

using namespace engine;

namespace {

std::shared_ptr<AudioClip> Tone(double hz, float amplitude, int frames, int rate) {
    auto clip = AudioClip::Create("tone", frames, 1, rate);
    std::vector<float> data(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) data[static_cast<std::size_t>(i)] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
    clip->SetData(data, 0);
    return clip;
}

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = std::filesystem::path(app.dataPath()) / "out.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        ::setenv("SDL_DISKAUDIODELAY", "1", 1);
    }
    void TearDown() override {
        AudioDevice::Close();
        ::unsetenv("SDL_AUDIODRIVER");
    }

    // Opens the device, runs `start` in a frame, waits until every voice has ended and returns
    // what the device wrote.
    std::vector<float> Record(int rate, const std::function<void()>& start) {
        if (!AudioDevice::Open({rate, 1, 1024})) {
            ADD_FAILURE() << "the disk audio driver does not open: " << AudioDevice::unavailableReason();
            return {};
        }
        EXPECT_EQ(AudioDevice::frequency(), rate);
        start();
        app.Step(1.0 / 60);
        const long long begun = AudioDevice::framesMixed();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((AudioDevice::activeVoices() > 0 || AudioDevice::framesMixed() < begun + 4096) &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(AudioDevice::activeVoices(), 0);
        AudioDevice::Close();
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<float> out(bytes.size() / sizeof(float));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
        return out;
    }

    AudioSource* Source(std::shared_ptr<AudioClip> clip) {
        auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        return s;
    }

    static long long FirstSound(const std::vector<float>& v) {
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] != 0.0f) return static_cast<long long>(i);
        return -1;
    }
    static long long LastSound(const std::vector<float>& v) {
        for (std::size_t i = v.size(); i-- > 0;)
            if (v[i] != 0.0f) return static_cast<long long>(i);
        return -1;
    }

    TestApp app;
    std::filesystem::path file;
};

TEST_F(AudioDeviceTest, VoiceFixtureComesOutAsTheDecodedClip) {
    auto path = AudioFixture("audio/voice0000.mp3");
    if (!path) GTEST_SKIP() << "set PARLORA_FIXTURES to the shared fixtures folder";
    std::ifstream in(*path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto clip = AudioClip::Decode(bytes, AudioType::MPEG);
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->channels(), 1);
    AudioSource* source = Source(clip);
    const auto out = Record(clip->frequency(), [&] { source->Play(); });
    const auto& want = clip->data();
    const long long o0 = FirstSound(out), c0 = FirstSound(want);
    ASSERT_GE(o0, 0);
    const long long offset = o0 - c0;
    ASSERT_GE(offset, 0);
    EXPECT_EQ(LastSound(out) - offset, LastSound(want));  // same length
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t i = 0; i < want.size() && offset + static_cast<long long>(i) < static_cast<long long>(out.size()); ++i) {
        const double x = want[i], y = out[static_cast<std::size_t>(offset) + i];
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    EXPECT_GT(xy / std::sqrt(xx * yy), 0.99);
}

TEST_F(AudioDeviceTest, TwoSourcesMixAndStoppedOrMutedOnesAreSilent) {
    constexpr int rate = 16000, frames = 4000;
    auto a = Tone(440, 0.3f, frames, rate), b = Tone(700, 0.2f, frames, rate);
    AudioSource* sa = Source(a);
    AudioSource* sb = Source(b);
    sb->volume = 0.5f;
    auto out = Record(rate, [&] {
        sa->Play();
        sb->Play();
    });
    const long long o0 = FirstSound(out);
    ASSERT_GE(o0, 0);
    double err = 0;
    for (int i = 0; i < frames; ++i)
        err = std::max<double>(err, std::abs(out[static_cast<std::size_t>(o0 - 1 + i)] - (a->data()[static_cast<std::size_t>(i)] + 0.5f * b->data()[static_cast<std::size_t>(i)])));
    EXPECT_LT(err, 1e-5);
    EXPECT_LE(LastSound(out) - o0, frames);

    // Muted, and played then stopped within the frame: nothing is heard.
    sa->mute = true;
    out = Record(rate, [&] {
        sa->Play();
        sb->Play();
        sb->Stop();
    });
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(FirstSound(out), -1);
}

}  // namespace

TEST(AudioDeviceOpen, ADeviceThatDoesNotOpenLeavesItSilentWithOneLine) {
    engine::LogCapture log;
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(AudioDevice::Open());
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(AudioDevice::isOpen());
    EXPECT_EQ(log.Count(LogType::Log), 1);
    EXPECT_TRUE(log.Contains("Audio: no sound device"));
    AudioDevice::Sync();  // nothing to do, nothing breaks
}

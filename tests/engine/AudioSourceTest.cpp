/*
 * Checks audio source playback against simulated time. Each test builds a Player before any
 * object, then calls RunFor to move the engine's clock, so play positions follow simulated
 * seconds. The clips are ramps whose sample values equal their index, which lets the data read
 * from the source be compared with the play position.
 */
#include "engine/AudioSource.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"

using namespace engine;

namespace {

// A clip whose sample i has the value i, so output positions can be read back.
std::shared_ptr<AudioClip> Ramp(int frequency, int seconds) {
    // One channel makes samples() the full data size: Ramp(1000, 2) holds 2000 values, 0 to 1999.
    auto clip = AudioClip::Create("ramp", frequency * seconds, 1, frequency);
    std::vector<float> data(clip->samples());
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i);
    clip->SetData(data, 0);
    return clip;
}

}  // namespace

TEST(AudioSource, PlaysOnTheEngineClockAndStopsAtTheEnd) {
    Player player;
    auto* source = GameObject::Create("Npc")->AddComponent<AudioSource>();
    source->clip = Ramp(1000, 2);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    player.RunFor(0.5);
    EXPECT_NEAR(source->time(), 0.5f, 0.02f);
    source->Pause();
    player.RunFor(1.0);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 0.02f);
    source->UnPause();
    // The paused second adds nothing, so this run goes from 0.5 s to 1.5 s. The next 0.6 s would
    // reach 2.1 s, past the 2 s clip, so the source stops and its time returns to 0.
    player.RunFor(1.0);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 1.5f, 0.04f);
    player.RunFor(0.6);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST(AudioSource, OutputDataIsTheMostRecentSamplesScaledByVolume) {
    Player player;
    auto* source = GameObject::Create("Npc")->AddComponent<AudioSource>();
    source->clip = Ramp(1000, 2);
    std::vector<float> out(4, -1.0f);
    source->GetOutputData(out, 0);
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));  // silent while nothing plays

    source->volume = 0.5f;
    source->Play();
    player.RunFor(1.0);
    int played = static_cast<int>(source->time() * 1000);
    source->GetOutputData(out, 0);
    // The oldest sample comes first. With played at 1000 the expected values run from 498 to
    // 499.5, and the tolerance of 1.0 allows two samples of drift at half volume.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], 0.5f * (played - 4 + i), 0.5f * 2);
    EXPECT_LT(out[0], out[3]);

    source->mute = true;
    source->GetOutputData(out, 0);
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));
}

TEST(AudioSource, LoopsAndStopsWhenItsObjectIsDeactivated) {
    Player player;
    auto* go = GameObject::Create("Npc");
    auto* source = go->AddComponent<AudioSource>();
    source->clip = Ramp(1000, 1);
    source->loop = true;
    source->Play();
    player.RunFor(1.5);
    EXPECT_TRUE(source->isPlaying());
    // 1.5 s into a looping 1 s clip leaves 0.5 s.
    EXPECT_NEAR(source->time(), 0.5f, 0.04f);
    go->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
}

/*
 * Drives a Player by hand, frame by frame, to check when posted calls and frame hooks run and how
 * far the clock moves. Post and the hook functions are static and act on the living Player, so the
 * tests create one first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Player.h"
#include "engine/Time.h"

using namespace engine;

TEST(Player, PostFromAnotherThreadRunsOnTheMainThreadInTheNextFrame) {
    Player player;
    std::thread::id ranOn;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        Player::Post([&] { ranOn = std::this_thread::get_id(); });
        posted = true;
    });
    // Joining first makes the callback's wait for Step certain and orders the accesses to ranOn.
    worker.join();
    ASSERT_TRUE(posted);
    EXPECT_EQ(ranOn, std::thread::id());  // nothing runs between frames
    player.Step(0.02);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Player, FrameHooksRunEveryFrameUntilRemovedAndClockAdvances) {
    Player player;
    int input = 0, end = 0;
    auto a = Player::AddFrameHook([&] { ++input; }, FramePhase::Input);
    auto b = Player::AddFrameHook([&] { ++end; }, FramePhase::EndOfFrame);
    player.RunFor(0.5);  // 30 frames of 1/60 s
    EXPECT_EQ(input, 30);
    EXPECT_EQ(end, 30);
    Player::RemoveFrameHook(a);
    Player::RemoveFrameHook(b);
    player.Step(0.02);
    EXPECT_EQ(input, 30);
    // 30 frames from RunFor plus one Step make 31, and 0.5 + 0.02 s make 0.52.
    EXPECT_EQ(Time::frameCount(), 31);
    EXPECT_NEAR(Time::time(), 0.52, 1e-5);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.52, 1e-5);  // virtual too
    // A condition that stays false makes RunUntil give up after 0.1 s and return false.
    EXPECT_FALSE(player.RunUntil([] { return false; }, 0.1));
}

TEST(Player, PostAfterThePlayerIsGoneIsDropped) {
    { Player player; }
    EXPECT_FALSE(Player::Post([] {}));
}

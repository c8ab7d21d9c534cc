/*
 * Checks how the application's frame rate and the player's own option combine into the loop's
 * frame interval, and that quality settings read back as set. SetTargetFrameRate takes effect on a
 * running player, so the interval is read again after each call.
 */
#include <engine/Application.h>
#include <engine/Player.h>
#include <engine/QualitySettings.h>

#include <gtest/gtest.h>

#include "TestApp.h"

using engine::Application;
using engine::QualitySettings;

TEST(FrameRate, TheLoopFollowsTheApplicationRateElseThePlatformDefault) {
    engine::PlayerOptions options;
    options.targetFrameRate = 60;
    TestApp app(options);
    // -1 means no rate has been set, so the interval comes from the option's 60.
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_DOUBLE_EQ(app.player().targetFrameInterval(), 1.0 / 60);

    Application::SetTargetFrameRate(24);
    EXPECT_EQ(Application::targetFrameRate(), 24);
    EXPECT_DOUBLE_EQ(app.player().targetFrameInterval(), 1.0 / 24);

    // Zero and negative rates all clear the setting and read back as -1, whatever was passed.
    for (int unset : {-1, 0, -5}) {
        Application::SetTargetFrameRate(unset);
        EXPECT_EQ(Application::targetFrameRate(), -1);
        EXPECT_DOUBLE_EQ(app.player().targetFrameInterval(), 1.0 / 60);
    }
}

TEST(FrameRate, NoLimitWhenNeitherSetsOne) {
    engine::PlayerOptions options;
    options.targetFrameRate = 0;
    TestApp app(options);
    // An interval of 0 means the loop does not wait between frames.
    EXPECT_EQ(app.player().targetFrameInterval(), 0.0);
    Application::SetTargetFrameRate(120);
    EXPECT_DOUBLE_EQ(app.player().targetFrameInterval(), 1.0 / 120);
}

TEST(Quality, LevelAndExpensiveFlagAreRecorded) {
    TestApp app;
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    QualitySettings::SetQualityLevel(2, false);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_FALSE(QualitySettings::lastApplyExpensiveChanges());
    QualitySettings::SetQualityLevel(1, true);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_TRUE(QualitySettings::lastApplyExpensiveChanges());
}

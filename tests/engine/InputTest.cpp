/*
 * Feeds simulated mouse, key and touch input and reads it back frame by frame. A fed event becomes
 * visible only with the next app.Step, so the expectations follow a step.
 */
#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/Input.h"

using namespace engine;

TEST(Input, KeysAndButtonsGoDownForOneFrame) {
    TestApp app;
    Input::PressMouseButton(0);
    EXPECT_FALSE(Input::GetMouseButton(0));  // not before the next frame
    app.Step(0.02);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    app.Step(0.02);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::ReleaseMouseButton(0);
    Input::PressKey(KeyCode::D);
    app.Step(0.02);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);

    // This first move sets a known position, so the next one gives a delta of (10, -10).
    Input::MoveMouse({100, 50, 0});
    app.Step(0.02);
    Input::MoveMouse({110, 40, 0});
    Input::Scroll({0, 2});
    app.Step(0.02);
    // The axes scale by a tenth: 10 units of movement read as 1, and a scroll of 2 reads as 0.2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    app.Step(0.02);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
}

TEST(Input, TouchPhasesAcrossFrames) {
    TestApp app;
    Input::BeginTouch(3, {10, 10});
    app.Step(0.02);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    app.Step(0.02);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::MoveTouch(3, {15, 12});
    app.Step(0.02);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta is taken against the previous frame: (15 - 10, 12 - 10).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 2));
    // An ended touch is still listed for one frame, then dropped.
    Input::EndTouch(3);
    app.Step(0.02);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    app.Step(0.02);
    EXPECT_EQ(Input::touchCount(), 0);
}

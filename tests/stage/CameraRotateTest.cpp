/*
 * Feeds simulated touches, mouse moves and scrolling to the camera scripts frame by frame and
 * compares angles, distance and position with values worked out by hand. CameraRotate circles the
 * chatting character, at a height given by the static orbit centre, and has three states: orbit,
 * free look and fixed. Its tests share a Rig that resets the statics on both sides, since desk pet
 * mode, the walking flag and the centre would otherwise leak into the next test. The last tests
 * cover the first-person camera, a trigger that pushes the camera and a script that alternates two
 * animations, each with a TestApp of its own.
 */
#include "stage/CameraRotate.h"

#include <gtest/gtest.h>

#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "chat/StageServices.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "stage/DeskPetMouseController.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::Vector2;
using engine::Vector3;

constexpr double kDt = 0.1;

// With withNpc false the chatting character stays unset after the reset, which is the case of an
// orbit without anything to circle.
struct Rig {
    TestApp app;
    GameObject* npc = nullptr;
    CameraRotate* orbit = nullptr;

    explicit Rig(bool withNpc = true) {
        GlobalNPCScript::ResetStatics();
        StageModeFlags::s_isDeskPetMode = false;
        CameraRotate::sCameraRotateCenter = 1.3f;
        if (withNpc) {
            npc = GameObject::Create("Npc");
            npc->transform()->SetPosition({1, 0, 2});
            GlobalNPCScript::chattingNPC = npc;
        }
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->SetPosition({0, 1.3f, -3});
        // Pitch 10 and yaw 20 differ so that a swap of the two start angles would be noticed.
        cam->transform()->SetEulerAngles({10, 20, 0});
        cam->AddComponent<engine::Camera>();
        orbit = cam->AddComponent<CameraRotate>();
        app.Step(kDt);
    }
    ~Rig() {
        GlobalNPCScript::ResetStatics();
        StageModeFlags::s_isDeskPetMode = false;
        CameraRotate::sCameraRotateCenter = 1.3f;
    }
    Vector3 camPos() const { return orbit->transform()->position(); }
    // One finger down, then moved by `delta` over one frame.
    void Drag(int finger, Vector2 from, Vector2 delta) {
        // The touch begins in a frame of its own, so the whole delta falls into the next one. The
        // finger stays down afterwards; call Lift before starting another gesture with the same
        // finger.
        Input::BeginTouch(finger, from);
        app.Step(kDt);
        Input::MoveTouch(finger, from + delta);
        app.Step(kDt);
    }
    // Runs one frame for the end of the touch and another after it, so the next gesture starts
    // fresh.
    void Lift(int finger) {
        Input::EndTouch(finger);
        app.Step(kDt);
        app.Step(kDt);
    }
};

// Compares each component with a tolerance, because positions computed through rotations carry
// rounding errors.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

}  // namespace

TEST(CameraRotate, PerspectiveFlagsExcludeEachOtherAndStartFromTheCameraAngles) {
    Rig rig;
    // The names follow the drag direction, not the rotation axis: xAngle is the yaw (20) and
    // yAngle the pitch (10).
    EXPECT_NEAR(rig.orbit->xAngle, 20.0f, 1e-3f);
    EXPECT_NEAR(rig.orbit->yAngle, 10.0f, 1e-3f);
    rig.orbit->setFreeEnable(true);
    EXPECT_FALSE(rig.orbit->_isRotateEnable);
    // Turning rotation off does not clear free look; the camera counts as fixed only once both
    // flags are off.
    rig.orbit->setRotateEnable(false);  // free look stays
    EXPECT_TRUE(rig.orbit->_isFreeEnable);
    EXPECT_FALSE(rig.orbit->isCameraFix());
    rig.orbit->setRotateEnable(true);
    EXPECT_FALSE(rig.orbit->_isFreeEnable);
    rig.orbit->setRotateEnable(false);
    EXPECT_TRUE(rig.orbit->isCameraFix());
}

// Drag, right button and wheel are all tried, since each could reach for the missing character.
TEST(CameraRotate, WithoutACharacterNoGestureMovesTheCamera) {
    Rig rig(false);
    const Vector3 before = rig.camPos();
    rig.Drag(0, {1500, 500}, {40, 30});
    rig.Lift(0);
    Input::PressMouseButton(1);
    Input::MoveMouse({300, 300, 0});
    rig.app.Step(kDt);
    Input::Scroll({0, 3});
    rig.app.Step(kDt);
    ExpectNear(rig.camPos(), before);
    EXPECT_NEAR(rig.orbit->xAngle, 20.0f, 1e-3f);
}

TEST(CameraRotate, OneFingerTurnsTheOrbitAndPlacesTheCameraWithPitchClamped) {
    Rig rig;
    // Finger y moves by 4 and x by 10 in a frame of 0.1 s: yaw gains 0.1 * 10 * 5 * 2 = 10 and
    // pitch loses 4.
    rig.Drag(0, {1500, 500}, {10, 4});
    // xAngle += dt * dx * 5 * 2, yAngle -= dt * dy * 5 * 2
    EXPECT_NEAR(rig.orbit->xAngle, 20.0f + 10.0f, 1e-3f);
    EXPECT_NEAR(rig.orbit->yAngle, 10.0f - 4.0f, 1e-3f);
    const engine::Quaternion r = engine::Quaternion::Euler(rig.orbit->yAngle, rig.orbit->xAngle, 0);
    // The camera stands 5 units behind the character along the view direction and is then raised
    // by the orbit centre of 1.3.
    ExpectNear(rig.camPos(), Vector3(1, 0, 2) + r * Vector3(0, 0, -5) + Vector3(0, 1.3f, 0));
    Input::MoveTouch(0, {1510, 900});  // far up: pitch stops at -80
    rig.app.Step(kDt);
    EXPECT_FLOAT_EQ(rig.orbit->yAngle, -80.0f);
    // x stays at 1510, so only the pitch changes; a jump of -1800 pixels would add 1800 degrees
    // and is cut to 80.
    Input::MoveTouch(0, {1510, -900});
    rig.app.Step(kDt);
    EXPECT_FLOAT_EQ(rig.orbit->yAngle, 80.0f);
}

// Two fingers moving the same way shift the centre, kept within 0 to 2; moving apart or together
// changes the distance, kept within 1 to 10.
TEST(CameraRotate, TwoFingersTogetherMoveTheCentreAndAPinchTheDistanceWithinTheirLimits) {
    struct Case {
        Vector2 moveA, moveB;
        float startCentre;
        float centre, distance;
    };
    // First row: 5 * 5 * 0.1 * 0.03 = 0.075, so the centre goes from 1.3 to 1.225. Fourth row: the
    // fingers part by 4 pixels, 0.1 * 4 * 5 * 0.5 = 1, so the distance goes from 5 to 4. Large
    // moves then hit each limit.
    const Case cases[] = {
        {{0, 5}, {0, 5}, 1.3f, 1.3f - 5 * 5 * 0.1f * 0.03f, 5.0f},  // up together: lower
        {{0, 300}, {0, 300}, 1.3f, 0.0f, 5.0f},
        {{0, -5}, {0, -5}, 5.0f, 2.0f, 5.0f},                       // set elsewhere: clamped
        {{-2, 0}, {2, 0}, 1.3f, 1.3f, 5.0f - 0.1f * 4 * 5 * 0.5f},  // spread: closer
        {{-200, 0}, {200, 0}, 1.3f, 1.3f, 1.0f},
        {{200, 0}, {-200, 0}, 1.3f, 1.3f, 10.0f},
        {{0, 1}, {0, 1}, 1.3f, 1.3f, 5.0f},                         // 1 px: a pinch of zero
    };
    for (const Case& c : cases) {
        // A new Rig for every row, so that each starts at distance 5 with its own touches.
        Rig rig;
        // Has to come after the Rig, whose constructor sets the centre to 1.3.
        CameraRotate::sCameraRotateCenter = c.startCentre;
        Input::BeginTouch(0, {800, 500});
        Input::BeginTouch(1, {1200, 500});
        rig.app.Step(kDt);
        Input::MoveTouch(0, Vector2(800, 500) + c.moveA);
        Input::MoveTouch(1, Vector2(1200, 500) + c.moveB);
        rig.app.Step(kDt);
        EXPECT_NEAR(CameraRotate::sCameraRotateCenter, c.centre, 1e-4f) << c.moveA.x << "," << c.moveA.y;
        EXPECT_NEAR(rig.orbit->distance, c.distance, 1e-4f) << c.moveA.x << "," << c.moveA.y;
    }
}

// During a walk the left half of the screen is left to other input, and a second finger must not
// zoom.
TEST(CameraRotate, WhileTheCharacterWalksOnlyTheRightHalfTurnsAndPinchesDoNothing) {
    Rig rig;
    GlobalNPCScript::isNpcMoving = true;
    rig.Drag(0, {500, 500}, {30, 0});  // left half
    EXPECT_NEAR(rig.orbit->xAngle, 20.0f, 1e-3f);
    rig.Lift(0);
    // Both fingers start on the right half. Finger 0 then crosses to the left and finger 1 moves
    // 100 pixels further right, so only finger 1 adds yaw: 0.1 * 100 * 10 = 100 degrees.
    Input::BeginTouch(0, {1000, 500});
    Input::BeginTouch(1, {1400, 500});
    rig.app.Step(kDt);
    Input::MoveTouch(0, {900, 500});
    Input::MoveTouch(1, {1500, 500});
    rig.app.Step(kDt);
    EXPECT_FLOAT_EQ(rig.orbit->distance, 5.0f);
    EXPECT_NEAR(rig.orbit->xAngle, 20.0f + 0.1f * 100 * 10, 1e-3f);  // only the finger now on the right half
}

TEST(CameraRotate, GesturesOnHitUIOrAScrollListAreLeftToThemButAPlainButtonStillTurns) {
    Rig rig;
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::RectTransform>();
    GameObject* element = GameObject::Create("Element", canvas->transform());
    element->AddComponent<engine::RectTransform>();
    element->AddComponent<engine::Image>();  // 100 x 100 at the screen centre
    // Tells whether a drag starting on the element turned the camera. Exact comparison is enough,
    // as an ignored drag leaves the angle untouched.
    auto dragOnElement = [&] {
        const float before = rig.orbit->xAngle;
        rig.Drag(0, {960, 540}, {10, 0});
        rig.Lift(0);
        return rig.orbit->xAngle != before;
    };
    element->AddComponent<engine::Button>();
    EXPECT_TRUE(dragOnElement());
    element->tag = "HitUI";
    EXPECT_FALSE(dragOnElement());
    // The tag is taken off first, so the refusal that follows can come only from the scroll view
    // on the parent.
    element->tag = "Untagged";
    canvas->AddComponent<engine::ScrollRect>();  // a parent is a scroll view
    EXPECT_FALSE(dragOnElement());
}

TEST(CameraRotate, MouseTurnsAndZoomsTheOrbitAndALeftHoldMovesOnlyTheOrbitCentre) {
    Rig rig;
    Input::MoveMouse({500, 500, 0});
    rig.app.Step(kDt);
    Input::PressMouseButton(1);
    // Twenty pixels right give Mouse X 2 and ten down give Mouse Y -1. At 5 degrees per unit the
    // yaw goes from 20 to 30 and the pitch from 10 to 15; the frame time plays no part.
    Input::MoveMouse({520, 490, 0});  // Mouse X 2, Mouse Y -1
    rig.app.Step(kDt);
    EXPECT_NEAR(rig.orbit->xAngle, 30.0f, 1e-3f);
    EXPECT_NEAR(rig.orbit->yAngle, 15.0f, 1e-3f);
    Input::ReleaseMouseButton(1);
    Input::Scroll({0, 4});  // ScrollWheel 0.4
    rig.app.Step(kDt);
    // The wheel value 0.4 takes 2 off the distance, from 5 to 3.
    EXPECT_NEAR(rig.orbit->distance, 3.0f, 1e-3f);

    Input::PressMouseButton(0);
    // The press gets a frame before the mouse moves, so the move happens during a hold.
    rig.app.Step(kDt);
    Input::MoveMouse({520, 500, 0});  // Mouse Y +1: centre down by 0.05
    rig.app.Step(kDt);
    EXPECT_NEAR(CameraRotate::sCameraRotateCenter, 1.25f, 1e-4f);
    for (bool free : {true, false}) {
        if (free) rig.orbit->setFreeEnable(true);
        else rig.orbit->setRotateEnable(false);
        // A place far outside the orbit, which has radius 3 around the character, so any placement
        // by the orbit would show.
        rig.orbit->transform()->SetPosition({9, 9, 9});
        Input::MoveMouse({520, 520, 0});
        rig.app.Step(kDt);
        ExpectNear(rig.camPos(), {9, 9, 9});
        EXPECT_NEAR(CameraRotate::sCameraRotateCenter, 1.25f, 1e-4f);
    }
}

TEST(CameraRotate, FreeLookTurnsInPlaceAndFixedIgnoresInput) {
    Rig rig;
    rig.orbit->setFreeEnable(true);
    const Vector3 before = rig.camPos();
    rig.Drag(0, {1500, 500}, {10, 0});
    ExpectNear(rig.camPos(), before);
    // The drag adds 10 to the starting yaw of 20, with the same factor as in orbit, but the camera
    // stays where it is.
    EXPECT_NEAR(rig.orbit->transform()->eulerAngles().y, 30.0f, 1e-2f);
    rig.Lift(0);
    rig.orbit->setFreeEnable(false);
    // Both flags are off now, which is the fixed state; the second drag must leave the yaw at 30.
    rig.orbit->setRotateEnable(false);
    rig.Drag(0, {1500, 500}, {10, 0});
    EXPECT_NEAR(rig.orbit->xAngle, 30.0f, 1e-3f);
}

// A scroll counts here under two conditions: the pointer is over the character's collider and the
// portrait canvas is shown. Each is missing once while the other holds.
TEST(CameraRotate, InDeskPetModeOnlyGesturesOverTheCharacterCount) {
    Rig rig;
    auto* body = rig.npc->AddComponent<engine::BoxCollider>();
    body->size = {1, 2, 1};
    rig.npc->tag = "NPC";
    auto* pet = GameObject::Create("DeskPet")->AddComponent<DeskPetMouseController>();
    GameObject* portrait = GameObject::Create("ChatCanvasPortrait");
    portrait->SetActive(false);
    rig.orbit->deskPetMouseController = pet;
    rig.orbit->chatCanvasPortrait = portrait;
    rig.orbit->setRotateEnable(true);
    // The screen point below is computed from the camera's current pose, so the camera is put on
    // its orbit first.
    rig.orbit->UpdateCameraPosition();
    StageModeFlags::s_isDeskPetMode = true;
    engine::Camera* cam = rig.orbit->GetComponent<engine::Camera>();
    Vector3 onNpc = cam->WorldToScreenPoint({1, 1, 2});
    Input::MoveMouse(onNpc);
    rig.app.Step(kDt);
    Input::Scroll({0, 4});  // portrait canvas hidden: nothing
    rig.app.Step(kDt);
    EXPECT_FLOAT_EQ(rig.orbit->distance, 5.0f);
    portrait->SetActive(true);
    Input::Scroll({0, 4});
    rig.app.Step(kDt);
    // With the canvas shown, the same scroll now takes 0.4 * 5 = 2 off the distance.
    EXPECT_NEAR(rig.orbit->distance, 3.0f, 1e-3f);
    Input::MoveMouse({5, 5, 0});  // off the character
    rig.app.Step(kDt);
    Input::Scroll({0, 4});
    rig.app.Step(kDt);
    EXPECT_NEAR(rig.orbit->distance, 3.0f, 1e-3f);
}

// Without a touch the camera copies the body's place and yaw; while a finger is down it turns on
// its own angles and does not follow.
TEST(FirstPersonCamera, FollowsTheBodyWithoutTouchesAndTurnsWithPitchClamped) {
    TestApp app;
    engine::LogCapture log;
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetPosition({2, 0, 1});
    body->transform()->SetEulerAngles({0, 45, 0});
    auto* first = GameObject::Create("Cam")->AddComponent<FirstPersonCamera>();
    first->playerBody = body->transform();
    first->cameraOffset = {0, 1.6f, 0};
    app.Step(kDt);
    ExpectNear(first->transform()->position(), {2, 1.6f, 1});
    EXPECT_NEAR(first->transform()->eulerAngles().y, 45.0f, 1e-2f);
    EXPECT_GE(log.Count("FirstPersonCamera 鼠标未按下"), 1);
    Input::BeginTouch(0, {500, 500});
    app.Step(kDt);
    Input::MoveTouch(0, {520, 300});  // dy -200: pitch +100 → 90
    app.Step(kDt);
    EXPECT_FLOAT_EQ(first->xRotation, 90.0f);
    // Twenty pixels give 10 degrees, so the look yaw counts from 0 and not from the body's 45.
    EXPECT_FLOAT_EQ(first->yRotation, 10.0f);
    body->transform()->SetPosition({5, 0, 5});
    app.Step(kDt);
    ExpectNear(first->transform()->position(), {2, 1.6f, 1});  // not while a finger is down
    Input::EndTouch(0);
    app.Step(kDt);
    app.Step(kDt);
    // After the release the pitch returns to level and the camera catches up with the body, which
    // moved in the meantime.
    EXPECT_FLOAT_EQ(first->xRotation, 0.0f);
    ExpectNear(first->transform()->position(), {5, 1.6f, 5});
}

TEST(CameraCollision, ATargetEnteringTheTriggerPushesTheCameraOncePerEntry) {
    TestApp app;
    GameObject* cam = GameObject::Create("Cam");
    cam->transform()->SetPosition({0, 0, -0.5f});
    auto* trigger = cam->AddComponent<engine::SphereCollider>();
    trigger->radius = 0.5f;
    trigger->isTrigger = true;
    auto* push = cam->AddComponent<CameraCollision>();
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({0, 0, 5});
    target->AddComponent<engine::SphereCollider>()->radius = 0.5f;
    push->target = target->transform();
    app.Step(0.02);
    ExpectNear(cam->transform()->position(), {0, 0, -0.5f});
    // The centres are now 0.5 apart, less than the two radii together (1), so the spheres overlap.
    target->transform()->SetPosition({0, 0, 0});  // enters
    app.Step(0.02);
    // toward 0 + (0,0,-1) * 1 by moveSpeed * dt = 0.1
    ExpectNear(cam->transform()->position(), {0, 0, -0.55f});
    app.Step(0.02);
    app.Step(0.02);
    ExpectNear(cam->transform()->position(), {0, 0, -0.55f});  // staying inside: no more
    // The target has to leave before it can enter again; the second entry pushes from -0.55
    // towards the same goal, so z falls further.
    target->transform()->SetPosition({0, 0, 5});
    app.Step(0.02);
    target->transform()->SetPosition({0, 0, 0});
    app.Step(0.02);
    EXPECT_LT(cam->transform()->position().z, -0.55f);
}

TEST(CameraScript, AlternatesItsTwoMotionsEveryInterval) {
    TestApp app;
    GameObject* cam = GameObject::Create("Cam");
    cam->AddComponent<engine::Animator>();
    auto* script = cam->AddComponent<CameraScript>();
    script->animationInterval = 1.0f;
    // The extra 0.05 s keeps each check clear of the moment of switching, at 1, 2 and 3 seconds.
    app.RunFor(1.05);
    EXPECT_EQ(script->animationName, "CameraMotion2");
    app.RunFor(1.0);
    EXPECT_EQ(script->animationName, "CameraMotion1");
    // A name that is neither of the two leads to CameraMotion1 at the next switch, so the
    // alternation recovers from it.
    script->animationName = "Other";
    app.RunFor(1.0);
    EXPECT_EQ(script->animationName, "CameraMotion1");
}

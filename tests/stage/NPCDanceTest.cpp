/*
 * Puts a humanoid, a camera, a microphone and a counting queue on a small stage, starts dance
 * numbers there and checks what they change and that their end puts it all back. A test creates
 * the app first, then sets the media folder, builds the stage and runs one frame before it calls
 * dance(). From there the app's clock drives the motion, the music and the scheduled end. Poses
 * and positions taken beforehand are the reference for the state after an end.
 */
#include "stage/NPCDance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../motion/PlayerTestSupport.h"
#include "ModelFixtures.h"
#include "TestApp.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "stage/DanceMedia.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Takes the place of the chat hub behind chatSample. The tests read executions to see how often
// the end of a number has called the queue.
struct Queue : engine::MonoBehaviour {
    bool isExecuting = false;
    int executions = 0;
    void execute() { ++executions; }
};

struct Stage {
    player_test::HandBuiltModel model;
    NPCDance* dance = nullptr;
    engine::Camera* camera = nullptr;
    GameObject* microphone = nullptr;
    Queue* hub = nullptr;
};

// The performer faces +X (turned 90), as the default stand expects.
Stage MakeStage() {
    Stage s;
    s.model = player_test::MakeHumanoid();
    // Position and turn are both away from zero, so an end that merely reset the figure to the
    // origin would fail the checks.
    s.model.root->transform()->SetPositionAndRotation({1.0f, 0.0f, 2.0f}, Quaternion::Euler({0, 90, 0}));
    s.model.root->AddComponent<engine::AudioSource>();
    s.microphone = GameObject::Create("Microphone", s.model.root->transform());
    // Hidden at first, since a vocal number has to show it and its end to hide it again. As a
    // child of the model root it is also part of the pose snapshot.
    s.microphone->SetActive(false);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform()->SetPosition({0, 1.3f, 3});
    s.camera = cam->AddComponent<engine::Camera>();
    auto* camAnimator = cam->AddComponent<engine::Animator>();
    s.dance = GameObject::Create("NPCDance")->AddComponent<NPCDance>();
    s.dance->audioSource = s.dance->gameObject()->AddComponent<engine::AudioSource>();
    s.dance->npcModel = s.model.root;
    s.dance->animator = s.model.animator;
    s.dance->cameraAnimator = camAnimator;
    s.dance->microphone = s.microphone;
    s.hub = GameObject::Create("ChatAgent")->AddComponent<Queue>();
    s.dance->chatSample = std::make_shared<LiveChatQueueRef<Queue>>(engine::Ref<Queue>(s.hub));
    return s;
}

// The folder is set through a static call and would outlive the test. The destructor also runs
// when a failed ASSERT returns early.
struct MediaFolder {
    explicit MediaFolder(const std::string& f) { DanceMedia::SetFolder(f); }
    ~MediaFolder() { DanceMedia::SetFolder(""); }
};

// Snapshot of local position and rotation for a whole hierarchy. Scale is not recorded, and
// children added later are not compared. The plain pointers must still be valid when ExpectSame
// runs.
struct Pose {
    std::vector<std::pair<engine::Transform*, std::pair<Vector3, Quaternion>>> bones;
    static Pose Of(GameObject* root) {
        Pose p;
        std::vector<engine::Transform*> stack{root->transform()};
        while (!stack.empty()) {
            auto* t = stack.back();
            stack.pop_back();
            p.bones.push_back({t, {t->localPosition(), t->localRotation()}});
            for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
        }
        return p;
    }
    void ExpectSame(const std::string& what) const {
        for (const auto& [t, pr] : bones) {
            EXPECT_LT((t->localPosition() - pr.first).magnitude(), 1e-4f) << what << " " << t->gameObject()->name;
            EXPECT_LT(player_test::AngleBetween(t->localRotation(), pr.second), 0.01f) << what << " " << t->gameObject()->name;
        }
    }
};

std::string ControllerName(engine::Animator* a) {
    return a->runtimeAnimatorController() ? a->runtimeAnimatorController()->name : "";
}

}  // namespace

// Every number: its controllers, clips, volumes, microphone and end, then the stand exactly as before.
TEST(NPCDance, EveryNumberLoadsItsEntriesAndItsEndRestoresTheStand) {
    PARLORA_REQUIRE_FIXTURE(media, "motions/wavefile/wavefile_short.mp3");
    TestApp app;
    MediaFolder folder(testsupport::FixturePath("motions/wavefile"));
    Stage s = MakeStage();
    app.Step(1.0 / 60);
    struct Row {
        int type;
        const char* act;
        const char* cam;
        bool vocal;
        float depthShift;  // along the start facing (+X)
        float turn;        // degrees about the vertical
    };
    // Example for type 4: the start (1, 0, 2) shifted by -1 along +X gives (0, 0, 2), and the yaw
    // 90 + 225 gives 315. Type 8 goes to (-1, 0, 2) with yaw 270.
    const Row rows[] = {
        {1, "Act_JLJT", "Cam_JLJT", false, 0, 0},        {2, "Act_BEAT", "Cam_JLJT", false, 0, -90},
        {3, "Act_PHONY", "", false, -1, 0},              {4, "Act_HYCX", "", false, -1, 225},
        {5, "Act_QIANZHAN", "", false, -1, 0},           {6, "Act_WDFXN", "", false, -1, 0},
        {7, "Act_LAXH", "", false, -1, 0},               {8, "Act_HSNDXRZKA", "", false, -2, 180},
        {9, "Act_RA105D", "", false, -1, 0},             {10, "Act_Sing", "", true, 0, 0},
        {11, "Act_Sing", "", true, 0, 0},                {12, "Act_Sing", "", true, 0, 0},
        {13, "Act_Sing", "", true, 0, 0},
    };
    // Taken once, after the first frame, and used for all rows. Whatever one end fails to put back
    // is measured against this pose and never becomes the new reference.
    const Pose start = Pose::Of(s.model.root);
    const Pose cameraStart = Pose::Of(s.camera->gameObject());
    const Vector3 startPos = s.model.root->transform()->position();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        s.hub->executions = 0;
        s.dance->dance(r.type);
        EXPECT_TRUE(s.dance->isDancing);
        EXPECT_EQ(s.dance->isSinging, r.vocal);
        EXPECT_EQ(ControllerName(s.model.animator), r.act);
        EXPECT_EQ(ControllerName(s.dance->cameraAnimator.get()), r.cam);
        ASSERT_NE(s.dance->audioSource->clip, nullptr);
        EXPECT_TRUE(s.dance->audioSource->isPlaying());
        EXPECT_FLOAT_EQ(s.dance->audioSource->volume, r.vocal ? 0.6f : 0.2f);
        EXPECT_EQ(s.microphone->activeSelf(), r.vocal);
        auto* voice = s.model.root->GetComponent<engine::AudioSource>();
        EXPECT_EQ(voice->clip != nullptr, r.vocal);
        EXPECT_FLOAT_EQ(voice->volume, r.vocal ? 0.6f : 1.0f);
        ASSERT_TRUE(s.dance->endPending());
        // No frame runs between dance() and this line, so the current time is still the start
        // time. A type 2 number started at 5 s has to end at 75 s, whatever the length of its
        // clip.
        const double expectedEnd = engine::Time::timeAsDouble() + (r.type == 2 ? 70.0 : s.dance->audioSource->clip->length());
        EXPECT_NEAR(s.dance->endTime(), expectedEnd, 1e-3);
        // Placement: a shift along the facing it had, then the turn.
        const Vector3 expectedPos = startPos + Vector3(1, 0, 0) * r.depthShift;
        EXPECT_LT((s.model.root->transform()->position() - expectedPos).magnitude(), 1e-4f);
        EXPECT_LT(player_test::AngleBetween(s.model.root->transform()->rotation(), Quaternion::Euler({0, 90 + r.turn, 0})), 0.01f);
        ASSERT_NE(s.dance->motionPlayer(), nullptr);
        EXPECT_EQ(s.dance->cameraPlayer() != nullptr, r.cam[0] != '\0');
        // Waiting for playback and then running half a second gives the figure time to leave its
        // pose, so the end has something to undo. The player is fetched anew on each poll because
        // it may be null.
        app.RunUntil([&] { return s.dance->motionPlayer() && s.dance->motionPlayer()->IsPlaying; }, 10);
        app.RunFor(0.5);
        // Ends the number by hand instead of sitting out the music. The scheduled end must be
        // dropped with it, or it could fire into the next row's number.
        s.dance->AudioPlayFinished();
        EXPECT_FALSE(s.dance->isDancing || s.dance->isSinging);
        EXPECT_FALSE(s.dance->endPending());
        EXPECT_EQ(s.hub->executions, 1);
        EXPECT_EQ(ControllerName(s.model.animator), "Act_Default");
        EXPECT_TRUE(s.model.animator->enabled());
        EXPECT_EQ(s.dance->motionPlayer(), nullptr);
        EXPECT_FALSE(s.microphone->activeSelf());
        start.ExpectSame("after");
        cameraStart.ExpectSame("camera after");
    }
}

// The motion moves the bones and the camera; the end comes by itself after the music, or after
// 70 s for DJ_BEAT, and cuts the music.
TEST(NPCDance, NumbersMoveTheFigureAndEndByThemselves) {
    PARLORA_REQUIRE_FIXTURE(media, "motions/wavefile/wavefile_v2.vmd");
    TestApp app;
    MediaFolder folder(testsupport::FixturePath("motions/wavefile"));
    Stage s = MakeStage();
    app.Step(1.0 / 60);
    const Vector3 cameraStart = s.camera->transform()->position();
    engine::Transform* arm = s.model.bone("左腕");
    const Quaternion armStart = arm->localRotation();
    s.dance->dance(NPCDance::JLJT);
    const double length = s.dance->audioSource->clip->length();
    app.RunFor(3.0);
    EXPECT_GT(player_test::AngleBetween(arm->localRotation(), armStart), 1.0f);
    EXPECT_GT((s.camera->transform()->position() - cameraStart).magnitude(), 0.01f);
    // With 3 s already run, this stops 0.2 s short of the end, and the next 0.4 s go 0.2 s past
    // it. For a 10 s clip the checks fall at 9.8 s and 10.2 s.
    app.RunFor(length - 3.0 - 0.2);
    EXPECT_TRUE(s.dance->isDancing);
    app.RunFor(0.4);
    EXPECT_FALSE(s.dance->isDancing);
    EXPECT_FALSE(s.dance->audioSource->isPlaying());

    s.dance->dance(NPCDance::DJ_BEAT);
    app.RunFor(69.8);
    EXPECT_TRUE(s.dance->isDancing);
    app.RunFor(0.4);
    EXPECT_FALSE(s.dance->isDancing);
}

// A start while a number runs replaces it: one end pending, and the stand comes back exactly.
// Retargeting ends the old performer's number first; a null one changes nothing.
TEST(NPCDance, ReplacingAndRetargetingReturnToTheStand) {
    PARLORA_REQUIRE_FIXTURE(media, "motions/wavefile/wavefile_v2.vmd");
    TestApp app;
    MediaFolder folder(testsupport::FixturePath("motions/wavefile"));
    Stage s = MakeStage();
    app.Step(1.0 / 60);
    const Vector3 startPos = s.model.root->transform()->position();
    s.dance->dance(NPCDance::PHONY);
    app.RunFor(1.0);
    s.dance->dance(NPCDance::HYCX);
    // The shift of the second number alone. Had the shift of the first been kept, the two would
    // add up to -2.
    EXPECT_FLOAT_EQ(s.dance->lastZPosition, -1.0f);
    const double end = s.dance->endTime();
    // The first number had already run for 1 s, so this passes its end but not the end of the
    // second. With two 10 s clips the ends are due at 10 s and 11 s, and the check falls at 10.5
    // s.
    app.RunFor(s.dance->audioSource->clip->length() - 0.5);
    EXPECT_TRUE(s.dance->isDancing);  // the first number's end did not cut the second
    app.RunFor(engine::Time::timeAsDouble() < end ? end - engine::Time::timeAsDouble() + 0.1 : 0.1);
    EXPECT_FALSE(s.dance->isDancing);
    EXPECT_LT((s.model.root->transform()->position() - startPos).magnitude(), 1e-4f);
    EXPECT_LT(player_test::AngleBetween(s.model.root->transform()->rotation(), Quaternion::Euler({0, 90, 0})), 0.01f);

    s.dance->UpdateNPC(nullptr);
    EXPECT_EQ(s.dance->npcModel.get(), s.model.root);
    s.dance->dance(NPCDance::HSNDXRZKA);
    GameObject* other = GameObject::Create("Other");
    auto* otherAnimator = other->AddComponent<engine::Animator>();
    // The new animator is found on the object passed in. By the time the call returns, the old
    // performer stands at its start again.
    s.dance->UpdateNPC(other);
    EXPECT_FALSE(s.dance->isDancing);
    EXPECT_FALSE(s.dance->endPending());
    EXPECT_LT((s.model.root->transform()->position() - startPos).magnitude(), 1e-4f);
    EXPECT_EQ(s.dance->npcModel.get(), other);
    EXPECT_EQ(s.dance->animator.get(), otherAnimator);
}

// Without media every number warns and ends at once, so a song never holds the hub's queue.
TEST(NPCDance, MissingMediaWarnsAndEndsAtOnce) {
    TestApp app;
    MediaFolder folder(::testing::TempDir() + "/no-such-dance-media");
    Stage s = MakeStage();
    app.Step(1.0 / 60);
    engine::LogCapture log;
    for (int type : {NPCDance::PHONY, NPCDance::DAYU}) {
        s.hub->executions = 0;
        s.dance->dance(type);
        EXPECT_EQ(s.dance->audioSource->clip, nullptr);
        // This holds on the second pass too, although the first pass ended with Act_Default: a
        // failed load clears the controller instead of keeping the old one.
        EXPECT_EQ(s.model.animator->runtimeAnimatorController(), nullptr);
        EXPECT_EQ(s.dance->motionPlayer(), nullptr);
        // The end does not come inside dance() but during these frames, which bring the default
        // controller back and call the queue.
        app.Step(1.0 / 60);
        app.Step(1.0 / 60);
        EXPECT_FALSE(s.dance->isDancing || s.dance->isSinging) << type;
        EXPECT_EQ(s.hub->executions, 1) << type;
        EXPECT_EQ(ControllerName(s.model.animator), "Act_Default");
    }
    EXPECT_GE(log.Count("animController is null"), 2);
    s.dance->dance(99);  // out of range: replays what is loaded, no crash
    EXPECT_FALSE(s.dance->isDancing);
}

// The motion player on a hand-built humanoid: clock, blend, end and loop, bone map, ghosts,
// centre, IK, morphs and the asynchronous start.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerTestSupport.h"
#include "engine/Debug.h"
#include "engine/Jobs.h"

using namespace player_test;
using B = RendoVMDReader::BoneNames;
using motion_test::TempDir;

namespace {

// Parses the writer's bytes straight from memory, so no file is needed. Each call builds a
// separate reader, so two players given the same writer share no parsed state.
std::shared_ptr<RendoVMDReader::VMDReader> Reader(const VmdWriter& w) {
    return std::make_shared<RendoVMDReader::VMDReader>(motion_test::LoadBytes(w.Bytes()));
}

// A player on a fresh hand-built model, started.
struct Rig {
    // Declared before player because the constructor fills it first; the player is then added to
    // its root. The single step lets the component start, so a test can call Play at once.
    HandBuiltModel model;
    RendoVMDPlayer* player;
    explicit Rig(TestApp& app) : model(MakeHumanoid()) {
        player = model.root->AddComponent<RendoVMDPlayer>();
        app.Step(1.0 / 60);
    }
};

// Rejects NaN as well as infinity. A zero-length direction in the leg solver would show up as NaN,
// which spreads into every transform below it.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

}  // namespace

TEST(RendoVMDPlayer, ClockShowsFrameZeroFirstBlendsHalfFramesAndEndsOnce) {
    TestApp app;
    Rig rig(app);
    VmdWriter w;
    const Quaternion turn = Quaternion::Euler(0, 0, 40);
    // 40 degrees over 10 frames is 4 degrees a frame. At 30 frames a second a step of 1/60 s is
    // half a frame, hence the 0, 2 and 4 degrees expected below.
    w.bones = {VmdWriter::BoneKey("頭", 0), VmdWriter::BoneKey("頭", 10, {}, FileRotation(turn))};
    int ends = 0;
    rig.player->Play(Reader(w));
    rig.player->SetEndAction([&] { ++ends; });
    Transform* head = rig.model.bone("頭");
    // Copied before the first step, since the step overwrites the head's rotation.
    const Quaternion rest = head->localRotation();
    app.Step(1.0 / 60);  // evaluates 0 and 1, shows 0
    EXPECT_LT(AngleBetween(head->localRotation(), rest), 1e-3f);
    app.Step(1.0 / 60);  // half way from 0 to 1: 2 degrees
    EXPECT_NEAR(AngleBetween(head->localRotation(), rest), 2.0f, 0.05f);
    app.Step(1.0 / 60);  // frame 1 exactly
    EXPECT_NEAR(AngleBetween(head->localRotation(), rest), 4.0f, 0.05f);
    // A long step skips frames; the motion then runs out once and stays ended.
    app.Step(5.0 / 30);
    // The clock runs one step ahead of the pose. Three steps of half a frame bring it to 1.5, the
    // long step adds 5, and 6.5 is cut to 6.
    EXPECT_EQ(rig.player->FrameNumber, 6);
    // 30 more frames carry the clock far past the last key at 10, so an end action that repeated
    // on later steps would raise the count above 1.
    app.RunFor(1.0);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(rig.player->IsEnd);
    EXPECT_FALSE(rig.player->IsPlaying);
    EXPECT_FALSE(rig.model.animator->enabled());  // only Stop switches it back on
    rig.player->Stop();
    EXPECT_TRUE(rig.model.animator->enabled());
}

TEST(RendoVMDPlayer, SharedFpsLoopAndJumps) {
    TestApp app;
    Rig rig(app);
    auto other = MakeHumanoid();
    auto* second = other.root->AddComponent<RendoVMDPlayer>();
    // The step inside Rig ran before this second player existed, so it needs one of its own to
    // start.
    app.Step(1.0 / 60);
    VmdWriter w;
    w.bones = {VmdWriter::BoneKey("頭", 0), VmdWriter::BoneKey("頭", 20)};
    rig.player->Play(Reader(w));
    second->Play(Reader(w));
    rig.player->IsLoop = true;
    // The rate is static and applies to both players: 0.1 s at 60 frames a second is 6 frames for
    // each.
    RendoVMDPlayer::SetFPS(60);
    app.Step(0.1);
    EXPECT_EQ(rig.player->FrameNumber, 6);
    EXPECT_EQ(second->FrameNumber, 6);
    // Puts the usual rate back, both for the arithmetic below and because the static value would
    // carry over into later tests in the same process. From frame 6, 0.6 s adds 18 frames and
    // reaches 24, past the end at 20.
    RendoVMDPlayer::SetFPS(30);
    app.Step(0.6);  // past frame 20: the looping player jumps to 0
    // Only 0.3 of a frame, so the number is still 0 after the loop.
    app.Step(0.01);
    EXPECT_EQ(rig.player->FrameNumber, 0);
    EXPECT_TRUE(rig.player->IsPlaying);
    rig.player->JumpToFrame(-5);
    EXPECT_EQ(rig.player->FrameNumber, 0);
    // Paused, the player must take the jump to 7 but neither resume nor count the 3 frames that
    // 0.1 s would add.
    rig.player->Pause();
    rig.player->JumpToFrame(7);
    app.Step(0.1);
    EXPECT_EQ(rig.player->FrameNumber, 7);
    EXPECT_FALSE(rig.player->IsPlaying);
}

TEST(RendoVMDPlayer, KeysReachTheModelBonesOfTheSameName) {
    TestApp app;
    Rig rig(app);
    VmdWriter w;
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    for (const char* name : {"上半身2", "左親指１", "右親指２"}) w.bones.push_back(VmdWriter::BoneKey(name, 0, {}, FileRotation(q)));
    // Gives the motion a last frame of 5, so that frame 0 is not also its end.
    w.bones.push_back(VmdWriter::BoneKey("頭", 5));
    rig.player->Play(Reader(w));
    auto& map = rig.player->humanBoneTransformDictionary;
    EXPECT_EQ(map.Get(B::上半身2), rig.model.bone("上半身2"));
    EXPECT_EQ(map.Get(B::左親指１), rig.model.bone("左親指１"));
    EXPECT_EQ(map.Get(B::左親指２), rig.model.bone("左親指２"));
    EXPECT_EQ(map.Get(B::全ての親), rig.model.bone("全ての親"));
    // The model has no transform named 左足ＩＫ; the foot IK name leads to the ankle bone, which is
    // what that key steers.
    EXPECT_EQ(map.Get(B::左足ＩＫ), rig.model.bone("左足首"));
    // A fixed total: adding or dropping a mapped name changes it even when the lookups above still
    // hold.
    EXPECT_EQ(map.size(), 50u);
    // The neck and shoulders hang under the upper-chest ghost.
    EXPECT_EQ(rig.player->boneGhost->Ghost(B::首)->parent(), rig.player->boneGhost->Ghost(B::上半身2));
    const Quaternion rest2 = rig.model.bone("上半身2")->localRotation();
    const Quaternion restThumb0 = rig.model.bone("左親指０")->localRotation();
    app.Step(1.0 / 60);
    EXPECT_NEAR(AngleBetween(rig.model.bone("上半身2")->localRotation(), rest2 * q), 0.0f, 0.05f);
    EXPECT_NEAR(AngleBetween(rig.model.bone("左親指０")->localRotation(), restThumb0), 0.0f, 0.05f);
    // 左親指１'s parent 左親指０ follows the wrist, so its turn relative to the wrist is the key.
    const auto& rest = rig.player->boneGhost->OriginalRotationDictionary;
    // Rotation times the inverse of the rest rotation is the turn since rest. The keyed upper
    // chest carries the whole arm along, so the wrist has turned by q and the thumb by q * q;
    // taking the wrist's turn out leaves q, the thumb's own key.
    const Quaternion wrist = rig.model.bone("左手首")->rotation() * Quaternion::Inverse(rest[int(B::左手首)]);
    const Quaternion thumb = rig.model.bone("左親指１")->rotation() * Quaternion::Inverse(rest[int(B::左親指１)]);
    EXPECT_NEAR(AngleBetween(Quaternion::Inverse(wrist) * thumb, q), 0.0f, 0.05f);
}

TEST(RendoVMDPlayer, CentreGrooveLowerBodyAndParentOfAll) {
    TestApp app;
    Rig rig(app);
    VmdWriter w;
    const Quaternion lower = Quaternion::Euler(0, 30, 0);
    w.bones = {VmdWriter::BoneKey("センター", 0, {1, 2, 3}), VmdWriter::BoneKey("グルーブ", 0, {0, 1, 0}),
               VmdWriter::BoneKey("下半身", 0, {}, FileRotation(lower)), VmdWriter::BoneKey("全ての親", 0),
               VmdWriter::BoneKey("全ての親", 2, {10, 0, 0}), VmdWriter::BoneKey("頭", 10)};
    Transform* hips = rig.model.bone("センター");
    Transform* upper = rig.model.bone("上半身");
    // Read before Play so that it is the rest position the key offsets are added to.
    const Vector3 restHips = hips->position();
    rig.player->Play(Reader(w));
    const Quaternion upperRest = upper->rotation();
    rig.player->JumpToFrame(0);
    // File (1, 2, 3) + (0, 1, 0) is (-1, 3, -3) in the engine's axes, times 0.08.
    const Vector3 expected = restHips + Vector3(-1, 3, -3) * 0.08f;
    EXPECT_LT((hips->position() - expected).magnitude(), 1e-4f);
    // The hips take the lower body's 30 degrees. The upper body is a child of the hips, so it
    // holds its rotation only if that turn is taken out again.
    EXPECT_NEAR(AngleBetween(hips->rotation(), lower), 0.0f, 0.05f);
    EXPECT_NEAR(AngleBetween(upper->rotation(), upperRest), 0.0f, 0.05f);  // the chest keeps its pose
    // The parent of all moves in whole frames: at 1.5 frames it stands at frame 1's value.
    rig.player->JumpToFrame(1);
    Transform* all = rig.model.bone("全ての親");
    EXPECT_NEAR(all->position().x, -10 * 0.08f * 0.5f, 1e-3f);
    // The first step shows frame 1.0, the second 1.5, which leaves the clock at 2.0. Blended
    // between frames 1 and 2 the bone would stand at -0.6; holding frame 1's value keeps it at
    // -0.4.
    app.Step(1.0 / 60);
    app.Step(1.0 / 60);
    EXPECT_NEAR(rig.player->internalFrameNumber, 2.0f, 1e-4f);
    EXPECT_NEAR(all->localPosition().x, -10 * 0.08f * 0.5f, 1e-3f);
}

TEST(FootIK, AnkleReachesTargetsAndDegenerateLegsStayDefined) {
    TestApp app;
    Rig rig(app);
    struct Case {
        // Offset of the foot IK key from the ankle's rest place. One unit is 0.08 in the engine,
        // with x and z negated.
        std::array<float, 3> ik;  // file units
        // Decides whether the ankle must meet the target. For the other cases finite transforms
        // are required, and a straight leg for the far one.
        bool reachable;
    };
    // Within reach, forward, sideways; out of reach; a target on the hip.
    const Vector3 hip = rig.model.bone("左足")->position();
    const Vector3 foot = rig.model.bone("左足首")->position();
    // Here (0, 0.7, 0) / 0.08, or 8.75 units up. The last case negates x and z to express the same
    // offset in file axes.
    const Vector3 toHip = (hip - foot) / 0.08f;
    // The leg is about 0.7 long. The case (1, 3, 0) leaves the target about 0.47 from the hip and
    // within reach; (0, -20, 0) puts it 2.3 below.
    const Case cases[] = {
        {{0, 2, 0}, true}, {{0, 1, -3}, true}, {{1, 3, 0}, true}, {{0, -20, 0}, false},
        {{-toHip.x, toHip.y, -toHip.z}, false},
    };
    for (const Case& c : cases) {
        VmdWriter w;
        w.bones = {VmdWriter::BoneKey("左足ＩＫ", 0, c.ik), VmdWriter::BoneKey("頭", 10)};
        // All cases run on one rig, so each Play also has to replace the previous motion and the
        // leg pose it left.
        rig.player->Play(Reader(w));
        rig.player->JumpToFrame(0);
        Transform* target = rig.player->leftFootIK->Target.get();
        Transform* ankle = rig.model.bone("左足首");
        for (const char* n : {"左足", "左ひざ", "左足首"}) {
            EXPECT_TRUE(Finite(rig.model.bone(n)->rotation())) << n;
            EXPECT_TRUE(Finite(rig.model.bone(n)->position())) << n;
        }
        if (c.reachable) {
            EXPECT_LT((ankle->position() - target->position()).magnitude(), 1e-3f) << c.ik[0] << " " << c.ik[1] << " " << c.ik[2];
        } else if (c.ik[1] < -10) {
            // Straight towards the target.
            const Vector3 a = rig.model.bone("左ひざ")->position() - rig.model.bone("左足")->position();
            const Vector3 b = ankle->position() - rig.model.bone("左ひざ")->position();
            // Thigh and shin pointing the same way means a stretched knee. The rest leg is bent by
            // about 3.3 degrees, so a leg left unsolved would not pass.
            EXPECT_LT(Vector3::Angle(a, b), 1.0f);
        }
    }
}

TEST(FootIK, SwitchRecordsHoldFromTheFrameTheClockPasses) {
    TestApp app;
    Rig rig(app);
    VmdWriter w;
    // Both IK keys hold the same raised target, 0.24 above rest, so whether the ankle gets there
    // depends on the switch records alone.
    w.bones = {VmdWriter::BoneKey("左足ＩＫ", 0, {0, 3, 0}), VmdWriter::BoneKey("左足ＩＫ", 40, {0, 3, 0}),
               VmdWriter::BoneKey("頭", 40)};
    VmdWriter::IK off;
    off.frame = 10;
    off.entries = {{"左足ＩＫ", false}};
    VmdWriter::IK on;
    on.frame = 30;
    on.entries = {{"左足ＩＫ", true}};
    w.iks = {off, on};
    rig.player->Play(Reader(w));
    Transform* ankle = rig.model.bone("左足首");
    // Reads both positions anew on each call, so it reports the pose of the latest jump.
    auto reaches = [&] {
        return (ankle->position() - rig.player->leftFootIK->Target->position()).magnitude() < 1e-3f;
    };
    rig.player->JumpToFrame(5);
    EXPECT_TRUE(reaches());
    // The state must come from the latest record at or before the frame. Matching records by exact
    // frame would leave the IK on here.
    rig.player->JumpToFrame(12);  // frame 10 was never evaluated
    EXPECT_FALSE(rig.player->leftFootIK->Enable);
    rig.player->JumpToFrame(33);
    EXPECT_TRUE(rig.player->leftFootIK->Enable);
    EXPECT_TRUE(reaches());
}

TEST(MorphPlayer, WeightsFromKeysRampsHoldsAndFirstShapeWins) {
    TestApp app;
    Rig rig(app);
    // A second renderer deeper down with a shape of the same name.
    auto mesh = std::make_shared<engine::Mesh>();
    std::vector<Vector3> v(2, Vector3::zero);
    mesh->SetVertices(v);
    mesh->AddBlendShapeFrame("あ", 100.0f, std::span<const Vector3>(v), std::span<const Vector3>(), std::span<const Vector3>());
    // The face sits on Root, several levels above the head, so the search meets its あ first and
    // this one must stay at 0.
    auto* deep = rig.model.bone("頭")->gameObject()->AddComponent<engine::SkinnedMeshRenderer>();
    deep->SetSharedMesh(mesh);
    VmdWriter w;
    // The keys are not in one frame-ordered run, and the half-width ｱ names no shape. Were it
    // taken for あ, the weight at frame 0 would be 100 instead of 0.
    w.morphs = {VmdWriter::MorphKey("あ", 30, 1.0f), VmdWriter::MorphKey("まばたき", 10, 0.2f),
                VmdWriter::MorphKey("まばたき", 20, 0.6f), VmdWriter::MorphKey("ｱ", 0, 1.0f)};
    w.bones = {VmdWriter::BoneKey("頭", 60)};
    // Kept in a variable because MorphPlayer is handed a raw pointer; declared first, the reader
    // is destroyed after it.
    auto reader = Reader(w);
    MorphPlayer morphs(rig.model.root->transform(), reader.get());
    // Shape indices follow the order of the default list in MakeHumanoid.
    const int a = 0, blink = 1;
    struct Row {
        int frame;
        float a, blink;
    };
    // あ ramps from 0 at frame 0 to its only key, so frame 15 gives 50 and frame 5 gives 100 * 5 /
    // 30. Blink at 15 lies half way between 20 and 60, and after frame 20 it holds 60. Going back
    // from 45 to 5 checks that the lookup does not rely on rising frames.
    for (const Row& r : {Row{0, 0, 0}, Row{15, 50, 40}, Row{30, 100, 60}, Row{45, 100, 60}, Row{5, 100.0f / 6, 10}}) {
        morphs.Morph(r.frame);
        EXPECT_NEAR(rig.model.face->GetBlendShapeWeight(a), r.a, 1e-3f) << r.frame;
        EXPECT_NEAR(rig.model.face->GetBlendShapeWeight(blink), r.blink, 1e-3f) << r.frame;
    }
    EXPECT_EQ(deep->GetBlendShapeWeight(0), 0.0f);
    // The same frame again writes nothing.
    rig.model.face->SetBlendShapeWeight(a, 7);
    morphs.Morph(5);
    EXPECT_EQ(rig.model.face->GetBlendShapeWeight(a), 7);
}

TEST(RendoVMDPlayer, PlayAsyncStartsAndStopOrDestroyDuringTheParseComeBackToNothing) {
    TestApp app;
    TempDir dir;
    VmdWriter w;
    w.bones = {VmdWriter::BoneKey("頭", 0), VmdWriter::BoneKey("頭", 30)};
    const std::string path = w.Save((dir.path / "m.vmd").string());
    {
        Rig rig(app);
        auto* host = engine::GameObject::Create("Host")->AddComponent<VoidHost>();
        host->StartCoroutine(host->Run(rig.player->PlayAsync(path)));
        // Steps the app until the awaiting coroutine ends; without steps neither the parse result
        // nor the routine would move on.
        ASSERT_TRUE(app.RunUntil([&] { return host->finished; }));
        EXPECT_TRUE(host->error.empty());
        EXPECT_TRUE(rig.player->IsPlaying);
        EXPECT_EQ(rig.player->VMDReader->FrameCount, 30);
    }
    {
        Rig rig(app);
        auto* host = engine::GameObject::Create("Host")->AddComponent<VoidHost>();
        host->StartCoroutine(host->Run(rig.player->PlayAsync(path)));
        // Comes before any step of the app, so the start is still pending. The awaiting routine
        // must finish all the same, with no reader left and nothing playing.
        rig.player->Stop();
        ASSERT_TRUE(app.RunUntil([&] { return host->finished; }));
        EXPECT_FALSE(rig.player->IsPlaying);
        EXPECT_EQ(rig.player->VMDReader, nullptr);
    }
    {
        Rig rig(app);
        auto* host = engine::GameObject::Create("Host")->AddComponent<VoidHost>();
        host->StartCoroutine(host->Run(rig.player->PlayAsync(path)));
        // From here rig.player dangles, which is why the last check asks the root for the
        // component instead.
        engine::Object::DestroyImmediate(rig.player);
        ASSERT_TRUE(app.RunUntil([&] { return host->finished; }));
        // Gives a late continuation time to run and touch the destroyed player, if there were one.
        app.RunFor(0.2);
        EXPECT_EQ(rig.model.root->GetComponent<RendoVMDPlayer>(), nullptr);
    }
    for (bool inactive : {true, false}) {
        // A file that is not there, or an object that cannot run the parse, faults the task.
        Rig rig(app);
        // The path is valid in this pass, so the fault can come only from the inactive object. The
        // host is a separate, active object and can still run its routine.
        if (inactive) rig.model.root->SetActive(false);
        auto* host = engine::GameObject::Create("Host")->AddComponent<VoidHost>();
        host->StartCoroutine(host->Run(rig.player->PlayAsync(inactive ? path : (dir.path / "missing.vmd").string())));
        ASSERT_TRUE(app.RunUntil([&] { return host->finished; }));
        EXPECT_FALSE(host->error.empty());
        EXPECT_FALSE(rig.player->IsPlaying);
    }
}

TEST(RendoVMDPlayer, EnforceInitialPoseWithoutAnimatorLogs) {
    TestApp app;
    // Has to exist before the call below, as it counts what is logged while it lives.
    engine::LogCapture log;
    auto* player = engine::GameObject::Create("Bare")->AddComponent<RendoVMDPlayer>();
    // A null animator must be reported in the log and the call must return normally; an exception
    // would fail the test.
    player->EnforceInitialPose(nullptr, true);
    EXPECT_EQ(log.Count("EnforceInitialPose"), 1);
    EXPECT_EQ(log.Count("Animatorがnullです"), 1);
}

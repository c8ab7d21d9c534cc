// The motion player on the real models with real motions made by others.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "ModelFixtures.h"
#include "PlayerTestSupport.h"
#include "engine/Camera.h"
#include "model/MMDModel.h"
#include "model/PMXModelLoader.h"
#include "motion/RendoVMDCameraPlayer.h"

using namespace player_test;
using B = RendoVMDReader::BoneNames;
using RendoVMDReader::VMDReader;

namespace {

// Each parameterised test below runs once for each of these, covering both the PMX and the PMD
// format.
const char* const kModels[] = {"models/school-uniform/School Uniform Miku.pmx", "models/miku-v2/miku_v2.pmd"};
const char* const kDance = "motions/wavefile/wavefile_v2.vmd";

Transform* LoadModel(TestApp& app, const std::string& path) {
    auto* host = engine::GameObject::Create("TaskHost")->AddComponent<TaskHost<Transform*>>();
    // The lambda copies path, so the load does not depend on the caller's string while it is in
    // progress.
    host->StartCoroutine(host->Run([path] { return PMXModelLoader::LoadPMXModel(path, nullptr); }));
    EXPECT_TRUE(app.RunUntil([&] { return host->finished; }, 60));
    // A failed load leaves the result empty and turns into nullptr here, which the tests check
    // with ASSERT_NE.
    Transform* t = host->result.value_or(nullptr);
    // The result is copied out first, since the host goes away with its object.
    engine::Object::DestroyImmediate(host->gameObject());
    return t;
}

// A loaded model with a started player.
struct Dancer {
    Transform* model = nullptr;
    RendoVMDPlayer* player = nullptr;
    // May be null: a model need not have each bone, so callers check wherever a bone is optional.
    Transform* Bone(B name) const { return player->humanBoneTransformDictionary.Get(name); }
};

Dancer MakeDancer(TestApp& app, const std::string& path) {
    Dancer d;
    d.model = LoadModel(app, path);
    // Returns with a null player. The fatal check is left to the test body, where ASSERT can end
    // the test.
    if (!d.model) return d;
    d.player = d.model->gameObject()->AddComponent<RendoVMDPlayer>();
    app.Step(1.0 / 60);
    return d;
}

// Parses the file anew on each call, so a test can hold one reader for the expected values while
// the player works on another.
std::shared_ptr<VMDReader> ReadMotion(const std::string& path) { return std::make_shared<VMDReader>(path); }

// The turn of a bone since the motion was prepared.
Quaternion Delta(const Dancer& d, B name) {
    // Rotation times inverse rest, in world space. It includes the turns of all parents, so tests
    // divide the parent's delta out to get the bone's own. The bone must exist.
    return d.Bone(name)->rotation() * Quaternion::Inverse(d.player->boneGhost->OriginalRotationDictionary[int(name)]);
}

class RealModelPlayer : public ::testing::TestWithParam<const char*> {};

// Bones whose ghost parent is the bone named beside them and that no IK moves.
const std::pair<B, B> kChecked[] = {{B::頭, B::首},       {B::首, B::上半身2},     {B::上半身2, B::上半身},
                                    {B::左腕, B::左肩},   {B::右ひじ, B::右腕},    {B::左手首, B::左ひじ},
                                    {B::右人指２, B::右人指１}, {B::左親指２, B::左親指１}};

}  // namespace

TEST_P(RealModelPlayer, BonesTakeTheirKeysAndTheBezierEasingBetween) {
    PARLORA_REQUIRE_FIXTURE(modelPath, GetParam());
    PARLORA_REQUIRE_FIXTURE(motionPath, kDance);
    TestApp app;
    Dancer d = MakeDancer(app, modelPath);
    ASSERT_NE(d.model, nullptr);
    d.player->Play(ReadMotion(motionPath));
    // Paused, the pose changes only through JumpToFrame, and each jump applies it at once without
    // a step of the app.
    d.player->Pause();
    // A second reader for the expected values, so that looking them up cannot disturb the one
    // being played.
    auto expected = ReadMotion(motionPath);
    int total = 0;
    for (const auto& [bone, parent] : kChecked) {
        // The older model has no upper chest.
        if (!d.Bone(bone) || !d.Bone(parent)) continue;
        auto* group = expected->GetBoneKeyFrameGroup(bone);
        int checked = 0;
        // Visits keys 0, 7, 14 and so on, at most 12 for a bone, which spreads the samples over
        // the dance. The bound i + 1 guarantees a next key for the eased check.
        for (size_t i = 0; i + 1 < group->BoneRotationKeyFrames.size() && checked < 12; i += 7, ++checked) {
            const auto* key = group->BoneRotationKeyFrames[i];
            const int f = key->FrameNumber;
            if (f >= expected->FrameCount) break;
            ++total;
            // At the key.
            d.player->JumpToFrame(f);
            // Applied to identity, the key's rotation comes out alone, as a turn in the engine's
            // axes.
            const Quaternion at = RendoVMDReader::RendoVMDQuaternionExtentions::PlusRotation(Quaternion::identity, key->Rotation);
            // The parent's inverse takes out what the bone inherits. With a parent turned by P and
            // a key K the bone's delta is P * K, and K is left.
            EXPECT_LT(AngleBetween(Quaternion::Inverse(Delta(d, parent)) * Delta(d, bone), at), 0.1f)
                << "bone " << int(bone) << " key frame " << f;
            // Between it and the next key: the eased turn.
            const int next = group->BoneRotationKeyFrames[i + 1]->FrameNumber;
            // Neighbouring frames have no whole frame between them to sample.
            if (next - f < 2) continue;
            // Integer division: keys at 10 and 15 are sampled at 12. This need not be the exact
            // middle, as the expected value is computed for the same frame.
            const int mid = (f + next) / 2;
            d.player->JumpToFrame(mid);
            // The result is dropped here. Keep this lookup directly before InterporateRotation,
            // for the same bone and frame, as the other tests in this file do.
            expected->GetBoneKeyFrame(bone, mid);
            const Quaternion eased = VMDReader::InterporateRotation(*expected, bone, mid);
            EXPECT_LT(AngleBetween(Quaternion::Inverse(Delta(d, parent)) * Delta(d, bone), eased), 0.1f)
                << "bone " << int(bone) << " frame " << mid;
        }
    }
    // Missing bones and short key lists are skipped without failing, so this makes sure that
    // enough keys were really compared.
    EXPECT_GT(total, 40);
}

TEST_P(RealModelPlayer, SamePoseAtTheSameMotionTimeAt30And60And144Fps) {
    PARLORA_REQUIRE_FIXTURE(modelPath, GetParam());
    PARLORA_REQUIRE_FIXTURE(motionPath, kDance);
    TestApp app;
    Dancer d = MakeDancer(app, modelPath);
    ASSERT_NE(d.model, nullptr);
    // Pose at motion times 1/6 s apart up to 10 s: whole frames for 30 fps, and 2.5 frames
    // further for 60 and 144 fps.
    std::map<int, std::vector<std::pair<Vector3, Quaternion>>> poses[3];
    const int rates[3] = {30, 60, 144};
    for (int r = 0; r < 3; ++r) {
        // Starts the motion again from its beginning for each rate, on the same model, so all
        // three runs cover the same stretch.
        d.player->Play(ReadMotion(motionPath));
        const double dt = 1.0 / rates[r];
        // A twelfth of a second is 60 / 12 = 5 steps or 144 / 12 = 12 steps. The 30 fps branch
        // below does not read this value.
        const int stepsPerTwelfth = rates[r] / 12;  // 0 for 30 fps: only sixths
        for (int step = 0; step <= rates[r] * 10; ++step) {
            app.Step(dt);
            // The pose shown in this step is that of motion time step * dt.
            const int twelfths = rates[r] == 30 ? (step % 5 == 0 ? step / 5 * 2 : -1)
                                                : (step % stepsPerTwelfth == 0 ? step / stepsPerTwelfth : -1);
            if (twelfths < 0) continue;
            auto& pose = poses[r][twelfths];
            // The runs are later compared by index, which relies on the same map giving its
            // entries in the same order each time. Names without a bone are left out.
            for (const auto& [name, node] : d.player->humanBoneTransformDictionary.entries())
                if (node) pose.emplace_back(node->position(), node->rotation());
        }
    }
    int compared = 0;
    for (const auto& [when, pose30] : poses[0]) {
        for (int r = 1; r < 3; ++r) {
            // Checked first because at() throws for a missing key.
            ASSERT_TRUE(poses[r].count(when)) << when;
            const auto& other = poses[r].at(when);
            ASSERT_EQ(other.size(), pose30.size());
            for (size_t i = 0; i < other.size(); ++i) {
                EXPECT_LT((other[i].first - pose30[i].first).magnitude(), 2e-3f) << rates[r] << " fps at " << when << "/12 s bone " << i;
                EXPECT_LT(AngleBetween(other[i].second, pose30[i].second), 0.3f) << rates[r] << " fps at " << when << "/12 s bone " << i;
            }
            ++compared;
        }
    }
    // Ten seconds hold 61 samples a sixth apart, ends included; against two other rates that makes
    // 122 comparisons.
    EXPECT_GT(compared, 100);
    // Half frames: 60 and 144 fps agree with each other too.
    for (const auto& [when, pose60] : poses[1]) {
        // Even twelfths were already compared with the 30 fps run. Odd ones fall on half frames,
        // such as 2.5 for the first, and so test the blend between frames.
        if (when % 2 == 0) continue;
        const auto& pose144 = poses[2].at(when);
        for (size_t i = 0; i < pose60.size(); ++i) {
            EXPECT_LT((pose60[i].first - pose144[i].first).magnitude(), 2e-3f) << when << " bone " << i;
            EXPECT_LT(AngleBetween(pose60[i].second, pose144[i].second), 0.3f) << when << " bone " << i;
        }
    }
}

TEST_P(RealModelPlayer, EndsOnceAfterTheLastFrameOrLoops) {
    PARLORA_REQUIRE_FIXTURE(modelPath, GetParam());
    PARLORA_REQUIRE_FIXTURE(motionPath, kDance);
    TestApp app;
    Dancer d = MakeDancer(app, modelPath);
    ASSERT_NE(d.model, nullptr);
    auto reader = ReadMotion(motionPath);
    const int count = reader->FrameCount;
    int ends = 0;
    // 45 frames before the end is 1.5 s at 30 frames a second. After 1.4 s the motion must still
    // run; 0.3 s later it must be over.
    d.player->Play(reader, count - 45);
    d.player->SetEndAction([&] { ++ends; });
    app.RunFor(1.4);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(d.player->IsPlaying);
    app.RunFor(0.3);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(d.player->IsEnd);
    app.RunFor(1.0);
    EXPECT_EQ(ends, 1);

    // Three frames remain and 0.2 s covers six, so the player passes the end and is only a few
    // frames into the next round. Looping must not fire the end action, and the count stays 1.
    d.player->Play(ReadMotion(motionPath), count - 3);
    d.player->IsLoop = true;
    app.RunFor(0.2);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(d.player->IsPlaying);
    EXPECT_LT(d.player->FrameNumber, 5);
}

TEST_P(RealModelPlayer, AnklesReachTheirTargetsAndToesFollowTheirKeys) {
    PARLORA_REQUIRE_FIXTURE(modelPath, GetParam());
    PARLORA_REQUIRE_FIXTURE(motionPath, kDance);
    TestApp app;
    Dancer d = MakeDancer(app, modelPath);
    ASSERT_NE(d.model, nullptr);
    d.player->Play(ReadMotion(motionPath));
    d.player->Pause();
    auto expected = ReadMotion(motionPath);
    Vector3 restToe[2];
    for (int side = 0; side < 2; ++side) {
        ToeIK* toe = side == 0 ? d.player->leftToeIK.get() : d.player->rightToeIK.get();
        // Taken after Play but before the first jump, while the feet are still at rest. A model
        // without a toe bone leaves the entry unused.
        if (toe->ToeTransform) restToe[side] = toe->ToeTransform->position() - toe->FootTransform->position();
    }
    int reached = 0, toes = 0;
    // A stride of 37 frames samples the whole dance at a fraction of the cost of each frame.
    for (int f = 0; f < d.player->VMDReader->FrameCount; f += 37) {
        d.player->JumpToFrame(f);
        for (FootIK* ik : {d.player->leftFootIK.get(), d.player->rightFootIK.get()}) {
            ASSERT_TRUE(ik->Enable);
            const Vector3 target = ik->Target->position();
            // A target at or beyond full stretch cannot be met exactly, so only those within 99.9
            // percent of the leg's length are judged.
            if ((target - ik->HipTransform->position()).magnitude() > 0.999f * ik->legLength) continue;
            // Toe IK turns the foot afterwards about the ankle, which keeps the ankle in place.
            EXPECT_LT((ik->FootTransform->position() - target).magnitude(), 1e-3f) << "frame " << f;
            ++reached;
        }
        // With foot IK on, the toe points along the foot IK key's turn (x, then y, then z about
        // the world axes) of the rest foot-to-toe vector.
        for (int side = 0; side < 2; ++side) {
            ToeIK* toe = side == 0 ? d.player->leftToeIK.get() : d.player->rightToeIK.get();
            if (!toe->ToeTransform || !toe->FootIKEnable) continue;
            const B ikName = side == 0 ? B::左足ＩＫ : B::右足ＩＫ;
            expected->GetBoneKeyFrame(ikName, f);
            const Vector3 e = VMDReader::InterporateRotation(*expected, ikName, f).eulerAngles();
            const Vector3 w = Quaternion::AngleAxis(e.z, Vector3::forward) *
                              (Quaternion::AngleAxis(e.y, Vector3::up) * (Quaternion::AngleAxis(e.x, Vector3::right) * restToe[side]));
            const Vector3 dir = toe->ToeTransform->position() - toe->FootTransform->position();
            // Compares directions only, so the length of the rest vector plays no part.
            EXPECT_LT(Vector3::Angle(dir, w), 0.5f) << "frame " << f << " side " << side;
            ++toes;
        }
    }
    // Both loops skip samples, so these counts keep the test from passing with next to nothing
    // compared.
    EXPECT_GT(toes, 50);
    EXPECT_GT(reached, 50);
}

TEST_P(RealModelPlayer, FaceWeightsAtMorphKeysAreTheKeysTimes100) {
    PARLORA_REQUIRE_FIXTURE(modelPath, GetParam());
    PARLORA_REQUIRE_FIXTURE(motionPath, kDance);
    PARLORA_REQUIRE_FIXTURE(facePath, "motions/small/face16.vmd");
    TestApp app;
    Dancer d = MakeDancer(app, modelPath);
    ASSERT_NE(d.model, nullptr);
    for (const std::string& path : {motionPath, facePath}) {
        d.player->Play(ReadMotion(path));
        d.player->Pause();
        // Fetched after Play in each pass, so that it belongs to the motion now loaded.
        MorphPlayer* morphs = d.player->morphPlayer.get();
        int checked = 0;
        std::set<std::string> moved;
        for (const auto& [name, driver] : morphs->morphDrivers) {
            auto it = d.player->VMDReader->FaceKeyFrameGroups.find(name);
            // A shape the motion never keys has no group and nothing to compare.
            if (it == d.player->VMDReader->FaceKeyFrameGroups.end()) continue;
            const auto& keys = it->second.FaceKeyFrames;
            for (size_t i = 0; i < keys.size() && i < 40; i += 3) {
                // The last key on a frame holds.
                size_t j = i;
                while (j + 1 < keys.size() && keys[j + 1]->FrameNumber == keys[i]->FrameNumber) ++j;
                d.player->JumpToFrame(static_cast<int>(keys[j]->FrameNumber));
                // Keys run from 0 to 1 and blend shapes from 0 to 100, so a key of 0.35 must show
                // as 35.
                EXPECT_NEAR(driver.SkinnedMeshRenderer->GetBlendShapeWeight(driver.MorphIndex), keys[j]->Weight * 100.0f, 1e-3f)
                    << path << " " << name << " frame " << keys[j]->FrameNumber;
                // Remembers shapes with a key other than 0. Were all keys 0, a player that wrote
                // nothing would pass the comparison above.
                if (keys[j]->Weight != 0) moved.insert(name);
                ++checked;
            }
        }
        EXPECT_GT(checked, 0) << path;
        EXPECT_FALSE(moved.empty()) << path;
    }
}

TEST_P(RealModelPlayer, MouthMotionPlaysItsBonesToTheEnd) {
    PARLORA_REQUIRE_FIXTURE(modelPath, GetParam());
    PARLORA_REQUIRE_FIXTURE(mouthPath, "motions/small/yukiho_mouth1.vmd");
    TestApp app;
    Dancer d = MakeDancer(app, modelPath);
    ASSERT_NE(d.model, nullptr);
    int ends = 0;
    d.player->Play(ReadMotion(mouthPath));
    d.player->SetEndAction([&] { ++ends; });
    // The pose before the first step, copied so that the last check can tell that the head really
    // moved.
    const Quaternion head = d.Bone(B::頭)->rotation();
    app.RunFor(1.5);
    EXPECT_EQ(ends, 1);
    // Read after the end action has fired, so it also shows that the pose is not put back to rest
    // when a motion runs out.
    EXPECT_GT(AngleBetween(d.Bone(B::頭)->rotation(), head), 0.01f);
}

TEST_P(RealModelPlayer, WalkLoopsWithoutAJumpAndMovesTheHips) {
    PARLORA_REQUIRE_FIXTURE(modelPath, GetParam());
    PARLORA_REQUIRE_FIXTURE(walkPath, "motions/small/walk.vmd");
    TestApp app;
    Dancer d = MakeDancer(app, modelPath);
    ASSERT_NE(d.model, nullptr);
    // The file's 40-frame cycle ends at its phase 30 (frame 1790) and restarts at phase 0, so
    // the data itself has a gap at the seam; the player must add nothing to it.
    auto reader = ReadMotion(walkPath);
    // Must be read before the reader is moved into Play, which leaves this pointer empty.
    const int count = reader->FrameCount;
    d.player->Play(std::move(reader));
    d.player->Pause();
    Transform* hips = d.Bone(B::センター);
    Transform* leftFoot = d.Bone(B::左足首);
    d.player->JumpToFrame(count);
    const Vector3 hipsEnd = hips->position(), footEnd = leftFoot->position();
    d.player->JumpToFrame(0);
    const Vector3 hipsStart = hips->position(), footStart = leftFoot->position();
    // The larger of the hip and foot distances between the last frame and frame 0: the jump that
    // the keys themselves contain.
    const float dataGap = std::max((hipsEnd - hipsStart).magnitude(), (footEnd - footStart).magnitude());

    // 60 frames are 2 s, and the 240 steps below last 4 s, so the end is crossed during the loop.
    d.player->JumpToFrame(count - 60);
    d.player->IsLoop = true;
    d.player->Play();
    Vector3 lastHips = hips->position(), lastFoot = leftFoot->position();
    float largest = 0, seam = 0;
    bool looped = false;
    for (int step = 0; step < 240; ++step) {
        const int before = d.player->FrameNumber;
        app.Step(1.0 / 60);
        const float jump = std::max((hips->position() - lastHips).magnitude(), (leftFoot->position() - lastFoot).magnitude());
        // The frame number falls only when the player wraps around, so this marks the step at the
        // seam.
        if (d.player->FrameNumber < before) {
            looped = true;
            seam = std::max(seam, jump);
            // The seam shows frame 0 at once.
            EXPECT_LT((hips->position() - hipsStart).magnitude(), 1e-4f);
            EXPECT_LT((leftFoot->position() - footStart).magnitude(), 1e-4f);
        } else if (step > 0) {
            largest = std::max(largest, jump);
        }
        lastHips = hips->position();
        lastFoot = leftFoot->position();
    }
    EXPECT_TRUE(looped);
    // The seam may show the gap in the data plus at most one ordinary step of movement; anything
    // more would come from the player.
    EXPECT_LE(seam, dataGap + largest + 1e-4f);

    // The centre key's position moves the hips by key × 0.08 (with the groove and lower body).
    d.player->Pause();
    d.player->JumpToFrame(0);
    auto& raw = *d.player->VMDReader;
    const auto* c = raw.GetBoneKeyFrame(B::センター, 0);
    ASSERT_NE(c, nullptr);
    // The ghost's rest position in its parent's space, to which the scaled key offsets are added.
    const Vector3 restLocal = d.player->boneGhost->OriginalGhostLocalPositionDictionary[int(B::センター)];
    Transform* ghost = d.player->boneGhost->Ghost(B::センター);
    // Looked up first, as before the other interpolations in this file; the position is read two
    // lines further down.
    raw.GetBoneKeyFrame(B::グルーブ, 0);
    raw.GetBoneKeyFrame(B::下半身, 0);
    const Vector3 groove = VMDReader::InterporatePosition(raw, B::グルーブ, 0);
    const auto* lower = raw.GetBoneKeyFrame(B::下半身, 0);
    // Without a lower body key at frame 0 its share of the offset is zero.
    const Vector3 lowerPos = lower ? lower->Position : Vector3::zero;
    // Centre, groove and lower body offsets are summed in the file's length unit and scaled once.
    EXPECT_LT((ghost->localPosition() - (restLocal + (c->Position + groove + lowerPos) * 0.08f)).magnitude(), 1e-4f);
    // The visible hips must coincide with the ghost that the keys move.
    EXPECT_LT((hips->position() - ghost->position()).magnitude(), 1e-4f);
}

TEST_P(RealModelPlayer, CameraFollowsTheBodyMotionFrame) {
    PARLORA_REQUIRE_FIXTURE(modelPath, GetParam());
    PARLORA_REQUIRE_FIXTURE(motionPath, kDance);
    PARLORA_REQUIRE_FIXTURE(cameraPath, "motions/wavefile/wavefile_camera.vmd");
    TestApp app;
    Dancer d = MakeDancer(app, modelPath);
    ASSERT_NE(d.model, nullptr);
    auto* pivot = engine::GameObject::Create("CameraCenter");
    auto* camera = engine::GameObject::Create("Camera", pivot->transform())->AddComponent<engine::Camera>();
    auto* cam = d.model->gameObject()->AddComponent<RendoVMDCameraPlayer>();
    // These fields are set before the step below, in which the camera player starts and loads its
    // motion.
    cam->Select_VMD = cameraPath;
    cam->CameraCenter = pivot;
    cam->MainCamera = camera;
    cam->MMD_model = d.model->gameObject();
    cam->FrameFromAnimator = false;
    d.player->Play(ReadMotion(motionPath));
    app.Step(1.0 / 60);
    // Stops here if the camera file did not load, since the table would hold nothing to compare.
    ASSERT_TRUE(cam->success());
    cam->isPlaying = true;
    int checked = 0;
    for (int step = 0; step < 60 * 20; ++step) {
        const int frame = d.player->FrameNumber;  // read by the camera in this step, shown in the next
        app.Step(1.0 / 30);
        // Frame 0 and the end of the table are left out, so each index used below has a neighbour
        // on both sides.
        if (frame <= 0 || frame + 1 >= static_cast<int>(cam->table().size())) continue;
        const auto& e = cam->table()[frame];
        // Dividing by 12.5 is the same scale as the body's 0.08, so camera and dancer stay in
        // proportion. The model's own position is added on top.
        const Vector3 expected = Vector3(e.Pos_x, e.Pos_y, e.Pos_z) / 12.5f + d.model->localPosition();
        EXPECT_LT((pivot->transform()->localPosition() - expected).magnitude(), 1e-4f) << frame;
        // All three angles change sign between the table and the engine, and they are in degrees.
        EXPECT_LT(AngleBetween(pivot->transform()->rotation(), Quaternion::Euler(-e.Rot_x, -e.Rot_y, -e.Rot_z)), 0.01f) << frame;
        EXPECT_NEAR(camera->fieldOfView, e.viewAngle, 1e-4f) << frame;
        ++checked;
    }
    // Of the 1200 steps more than 500 must have been compared, so a body motion or camera table
    // that ends early cannot pass unnoticed.
    EXPECT_GT(checked, 500);
}

INSTANTIATE_TEST_SUITE_P(Models, RealModelPlayer, ::testing::ValuesIn(kModels));

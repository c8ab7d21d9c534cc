// Motion files made by others: section counts (counted independently from the bytes), names, and
// the two lookup paths over a whole dance.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "MotionTestSupport.h"

using namespace RendoVMDReader;

namespace {

// Reference numbers for one motion file. The six section counts are compared with the raw lists of
// VMD, while knownBones and morphGroups are compared with the groups that VMDReader builds from
// them. The two need not agree: walk.vmd has 3644 bone records but only 57 filled bone groups.
struct Expected {
    const char* file;
    size_t bones, morphs, cameras, lights, shadows, iks;
    // Compared with the reader's FrameCount, which does not follow the camera keys: the camera
    // file expects 0 although its last camera key is at frame 2816.
    int frameCount;
    size_t knownBones;  // bone groups with keys
    size_t morphGroups;
    // A std::string, so that a NUL inside a name survives. The camera file's name is 18 bytes of
    // UTF-8, a NUL and 7 more characters, which gives the explicit length 26; a plain literal
    // would end at the NUL.
    std::string motionName;
};

// Adds 1 for each group that has at least one key, so a group kept for a bone without keys is not
// counted.
size_t FilledGroups(const VMDReader& reader) {
    size_t n = 0;
    for (const auto& g : reader.BoneKeyFrameGroups) n += !g.BoneKeyFrames.empty();
    return n;
}

// Dereferences the group without a null check, so it relies on a known bone having a group even
// when the file holds no keys for it. The dance asks for 上半身2 this way and expects 0.
size_t Keys(VMDReader& reader, BoneNames bone) { return reader.GetBoneKeyFrameGroup(bone)->BoneKeyFrames.size(); }

}  // namespace

TEST(RealMotionFiles, SectionCountsAndNames) {
    const Expected cases[] = {
        {"motions/wavefile/wavefile_v2.vmd", 14160, 1279, 0, 0, 0, 0, 2809, 56, 31, "初音ミク"},
        {"motions/wavefile/wavefile_camera.vmd", 0, 0, 70, 0, 0, 0, 0, 0, 0,
         std::string("カメラ・照明\0on Data", 26)},
        {"motions/small/walk.vmd", 3644, 31, 0, 0, 0, 0, 1790, 57, 31, "初音ミク"},
        {"motions/small/face16.vmd", 3, 36, 0, 0, 0, 0, 0, 3, 36, "春香 ほめカジ"},
        {"motions/small/yukiho_mouth1.vmd", 110, 0, 0, 0, 0, 0, 27, 51, 0, "雪歩 SG衣装"},
        {"motions/small/makoto_hair.vmd", 286, 0, 0, 0, 0, 0, 53, 51, 0, "真 SG衣装"},
        {"motions/small/physics_toggle_test.vmd", 454, 100, 0, 0, 0, 1, 0, 59, 100, "YYB式初音ミク_10th_v"},
    };
    for (const Expected& e : cases) {
        PARLORA_REQUIRE_FIXTURE(path, e.file);
        // Must exist before the reader, because the file is read inside the constructor and a
        // message logged there would otherwise be missed.
        engine::LogCapture log;
        VMDReader reader(path);
        const VMD& vmd = reader.RawVMD;
        EXPECT_TRUE(log.entries().empty()) << e.file;
        EXPECT_EQ(vmd.MotionName, e.motionName) << e.file;
        EXPECT_EQ(vmd.BoneKeyFrames.size(), e.bones) << e.file;
        EXPECT_EQ(vmd.FaceKeyFrames.size(), e.morphs) << e.file;
        EXPECT_EQ(vmd.CameraFrames.size(), e.cameras) << e.file;
        EXPECT_EQ(vmd.LightFrames.size(), e.lights) << e.file;
        EXPECT_EQ(vmd.SelfShadowKeyFrames.size(), e.shadows) << e.file;
        EXPECT_EQ(vmd.IKFrames.size(), e.iks) << e.file;
        EXPECT_EQ(reader.FrameCount, e.frameCount) << e.file;
        EXPECT_EQ(FilledGroups(reader), e.knownBones) << e.file;
        EXPECT_EQ(reader.FaceKeyFrameGroups.size(), e.morphGroups) << e.file;
    }
}

TEST(RealMotionFiles, DanceKeysPerBoneAndMorph) {
    PARLORA_REQUIRE_FIXTURE(path, "motions/wavefile/wavefile_v2.vmd");
    VMDReader reader(path);
    EXPECT_EQ(reader.RawVMD.BoneKeyFrames[0].Name, "センター");
    EXPECT_EQ(Keys(reader, BoneNames::センター), 393u);
    EXPECT_EQ(Keys(reader, BoneNames::上半身), 352u);
    EXPECT_EQ(Keys(reader, BoneNames::頭), 380u);
    EXPECT_EQ(Keys(reader, BoneNames::下半身), 318u);
    EXPECT_EQ(Keys(reader, BoneNames::上半身2), 0u);
    EXPECT_EQ(reader.FaceKeyFrameGroups.at("まばたき").FaceKeyFrames.size(), 136u);
    EXPECT_EQ(reader.FaceKeyFrameGroups.at("笑い").FaceKeyFrames.size(), 83u);
    // The groups hold pointers to keys, not the keys themselves. Morph frames are unsigned, hence
    // the u on the expected values, while bone frames are compared as plain ints.
    const auto& serious = reader.FaceKeyFrameGroups.at("真面目").FaceKeyFrames;
    // Stops the test here on a wrong size, before indexes 1 and 2 are used.
    ASSERT_EQ(serious.size(), 4u);
    EXPECT_EQ(serious[1]->FrameNumber, 857u);
    EXPECT_EQ(serious[2]->FrameNumber, 863u);
    EXPECT_EQ(serious[2]->Weight, 1.0f);
    // The first key of センター: file position (0, -0.05, -0.45) with x and z negated.
    const auto* center = reader.GetBoneKeyFrameGroup(BoneNames::センター)->BoneKeyFrames[0];
    EXPECT_EQ(center->FrameNumber, 0);
    EXPECT_FLOAT_EQ(center->Position.y, -0.05f);
    // The file's x is 0, so z is the value that shows the sign change here.
    EXPECT_FLOAT_EQ(center->Position.z, 0.45f);
}

// Each file gets a block of its own, because path and reader are declared again for each one.
TEST(RealMotionFiles, SmallFilesNamesAndValues) {
    {
        PARLORA_REQUIRE_FIXTURE(path, "motions/small/walk.vmd");
        VMDReader reader(path);
        EXPECT_EQ(Keys(reader, BoneNames::全ての親), 1u);
        EXPECT_EQ(Keys(reader, BoneNames::センター), 180u);
        EXPECT_EQ(Keys(reader, BoneNames::頭), 180u);
        // The name mixes half-width katakana with a full-width digit, so decoding must not fold
        // one width into the other.
        EXPECT_EQ(reader.RawVMD.BoneKeyFrames[7].Name, "ﾈｸﾀｲ１");  // half-width katakana
        EXPECT_EQ(reader.FaceKeyFrameGroups.count("ウィンク２"), 1u);
    }
    {
        PARLORA_REQUIRE_FIXTURE(path, "motions/small/face16.vmd");
        VMDReader reader(path);
        EXPECT_EQ(Keys(reader, BoneNames::両目), 1u);
        EXPECT_FLOAT_EQ(reader.FaceKeyFrameGroups.at("困る").FaceKeyFrames[0]->Weight, 0.66f);
        EXPECT_EQ(reader.FaceKeyFrameGroups.count("真面目"), 1u);
    }
    {
        // Bones named 左腕捩 (without れ) are not among the known names.
        PARLORA_REQUIRE_FIXTURE(path, "motions/small/makoto_hair.vmd");
        VMDReader reader(path);
        EXPECT_EQ(Keys(reader, BoneNames::センター), 6u);
        EXPECT_EQ(Keys(reader, BoneNames::左腕捩れ), 0u);
        const auto& keys = reader.RawVMD.BoneKeyFrames;
        // Records with a name outside the known set stay in the raw list: the five 左腕捩 keys are
        // found here although the 左腕捩れ group above is empty.
        EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const auto& k) { return k.Name == "左腕捩"; }), 5);
    }
    {
        PARLORA_REQUIRE_FIXTURE(path, "motions/small/yukiho_mouth1.vmd");
        VMDReader reader(path);
        // A group is ordered by frame, whereas the raw bone list keeps the order of the file.
        const auto& keys = reader.GetBoneKeyFrameGroup(BoneNames::センター)->BoneKeyFrames;
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0]->FrameNumber, 0);  // stored as 27 then 0
        EXPECT_EQ(keys[1]->FrameNumber, 27);
        EXPECT_FLOAT_EQ(keys[1]->Position.z, -0.65f);
    }
    {
        PARLORA_REQUIRE_FIXTURE(path, "motions/small/physics_toggle_test.vmd");
        VMDReader reader(path);
        EXPECT_EQ(reader.RawVMD.BoneKeyFrames[0].Name, "操作中心");
        EXPECT_EQ(reader.RawVMD.BoneKeyFrames[5].Name, "右足IK親");
        EXPECT_EQ(Keys(reader, BoneNames::上半身2), 1u);
        ASSERT_EQ(reader.RawVMD.IKFrames.size(), 1u);
        const auto& ik = reader.RawVMD.IKFrames[0];
        EXPECT_EQ(ik.Frame, 0);
        EXPECT_TRUE(ik.Display);
        ASSERT_EQ(ik.IKEnable.size(), 4u);
        // These names use full-width ＩＫ, unlike the bone 右足IK親 above with its ASCII letters. A
        // lookup by text has to use the same form.
        EXPECT_EQ(ik.IKEnable[0].IKName, "右足ＩＫ");
        EXPECT_EQ(ik.IKEnable[3].IKName, "左つま先ＩＫ");
        for (const auto& e : ik.IKEnable) EXPECT_TRUE(e.Enable);
        EXPECT_EQ(reader.FaceKeyFrameGroups.count("ｷﾘｯ２"), 1u);
    }
}

// Loads through VMD alone, since camera keys are read straight from its list and need no bone or
// morph groups.
TEST(RealMotionFiles, CameraMotion) {
    PARLORA_REQUIRE_FIXTURE(path, "motions/wavefile/wavefile_camera.vmd");
    VMD vmd(path);
    ASSERT_EQ(vmd.CameraFrames.size(), 70u);
    // Starts at 1 so that i - 1 is a valid index. Two keys on the same frame are allowed; a step
    // backwards is not.
    for (size_t i = 1; i < vmd.CameraFrames.size(); ++i)
        EXPECT_LE(vmd.CameraFrames[i - 1].Frame, vmd.CameraFrames[i].Frame);
    const auto& first = vmd.CameraFrames[0];
    EXPECT_EQ(first.Frame, 0);
    EXPECT_FLOAT_EQ(first.Distance, -103.88623f);
    EXPECT_FLOAT_EQ(first.Position.x, 11.066984f);
    EXPECT_FLOAT_EQ(first.Position.y, 9.816891f);
    EXPECT_FLOAT_EQ(first.Position.z, 6.404209f);
    EXPECT_EQ(first.Angle, 33.0f);
    EXPECT_FALSE(first.Perspective);
    // Both control points, (20, 20) and (107, 107), lie on the diagonal, which makes the curve a
    // straight line. As X equals Y in each, these values cannot reveal swapped coordinates.
    EXPECT_EQ(first.CameraInterpolation.Distance[0].X, 20);
    EXPECT_EQ(first.CameraInterpolation.Distance[0].Y, 20);
    EXPECT_EQ(first.CameraInterpolation.Distance[1].X, 107);
    EXPECT_EQ(first.CameraInterpolation.Distance[1].Y, 107);
    EXPECT_EQ(vmd.CameraFrames.back().Frame, 2816);
}

TEST(RealMotionFiles, StepByStepLookupsEqualFullSearchesOverTheWholeDance) {
    PARLORA_REQUIRE_FIXTURE(path, "motions/wavefile/wavefile_v2.vmd");
    VMDReader base(path);
    // Goes two frames past the end of the motion: 2809 + 2 = 2811.
    const int last = base.FrameCount + 2;

    // The values run from -2 to last, which is last + 3 entries: 2814 for this dance. Frames
    // before the first key and after the final one are therefore looked up too.
    std::vector<int> forwards(static_cast<size_t>(last + 3));
    std::iota(forwards.begin(), forwards.end(), -2);
    std::vector<int> backwards(forwards.rbegin(), forwards.rend());
    std::vector<int> playerLike;  // each motion frame evaluates the frame and the one after it
    // Gives 0, 1, 1, 2, 2, 3 and so on, so frames are asked for twice in a row. The last pair
    // reaches last + 1.
    for (int f = 0; f <= last; ++f) playerLike.insert(playerLike.end(), {f, f + 1});
    std::vector<int> jumps;
    // The fixed seed repeats the same sequence on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(5);
    // Runs of 1 to 60 consecutive frames from random starts, which mixes single steps with leaps
    // in both directions. The last run is not cut short, so the list ends with 4000 to 4059
    // entries.
    while (jumps.size() < 4000) {
        int start = std::uniform_int_distribution<int>(-5, last)(random);
        int run = std::uniform_int_distribution<int>(1, 60)(random);
        for (int f = start; f < start + run; ++f) jumps.push_back(f);
    }
    const std::pair<const char*, const std::vector<int>*> plays[] = {
        {"forwards", &forwards}, {"backwards", &backwards}, {"as the player steps", &playerLike}, {"with jumps", &jumps}};
    for (const auto& [name, frames] : plays) {
        // A new pair for each sequence, so nothing a reader keeps from earlier lookups can carry
        // over into the next play.
        VMDReader stepping(path), reference(path);
        // The comparison returns text, and an empty string means that no difference was found.
        EXPECT_EQ(motion_test::CompareWithFullSearch(stepping, reference, *frames), "") << name;
    }
}

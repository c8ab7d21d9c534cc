// Grouping keys per bone and per morph, the lookups of both paths, and interpolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>

#include <thread>

#include "MotionTestSupport.h"
#include "TestApp.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

using namespace RendoVMDReader;
using engine::Quaternion;
using engine::Vector3;
using motion_test::ReaderOf;
using Group = VMDReader::BoneKeyFrameGroup;

namespace {

// Keeps the list's order, so comparing with a literal checks sorting as well as contents. The
// pointers are dereferenced unchecked and must not be null.
std::vector<int> Frames(const std::vector<const VMD::BoneKeyFrame*>& keys) {
    std::vector<int> frames;
    for (const auto* k : keys) frames.push_back(k->FrameNumber);
    return frames;
}

// q and -q are the same rotation, so the sign of the dot product is dropped. The tolerance applies
// to the cosine of half the angle between them: 1e-5 still accepts rotations about half a degree
// apart. Both arguments must have unit length.
bool SameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 1e-5f) {
    return std::fabs(std::fabs(Quaternion::Dot(a, b)) - 1.0f) < tolerance;
}

// Both ends are included: Range(0, 25) gives 26 frames. `to` may be as low as `from - 1`, which
// gives an empty list.
std::vector<int> Range(int from, int to) {
    std::vector<int> frames(static_cast<size_t>(to - from + 1));
    std::iota(frames.begin(), frames.end(), from);
    return frames;
}

// Negating x and z is its own inverse, so a key written with the result reads back as
// `engineRotation`. Positions change sign the same way: (3, 6, 9) in the file is expected as (-3,
// 6, -9).
std::array<float, 4> FileRotation(const Quaternion& engineRotation) {
    return {-engineRotation.x, engineRotation.y, -engineRotation.z, engineRotation.w};
}

}  // namespace

TEST(KeyFrameTable, SixtyOneGroupsInNameOrder) {
    const auto& names = Group::StringBoneNames();
    ASSERT_EQ(names.size(), 61u);
    EXPECT_EQ(names[0], "全ての親");
    EXPECT_EQ(names[3], "左足ＩＫ");
    EXPECT_EQ(names[9], "上半身2");
    EXPECT_EQ(names[60], "右小指３");
    VMDReader reader;
    ASSERT_EQ(reader.BoneKeyFrameGroups.size(), 61u);
    // A group's index and its enum value are the same number. CompareWithFullSearch relies on this
    // when it casts its loop counter to BoneNames and indexes the name list with it.
    for (int i = 0; i < 61; ++i) EXPECT_EQ(static_cast<int>(reader.BoneKeyFrameGroups[i].Name), i);
    EXPECT_EQ(reader.GetBoneKeyFrameGroup(BoneNames::右小指３), &reader.BoneKeyFrameGroups[60]);
    EXPECT_EQ(reader.GetBoneKeyFrameGroup(BoneNames::None), nullptr);
    EXPECT_EQ(reader.GetBoneKeyFrame(BoneNames::None, 0), nullptr);
    // The table spells this bone with an ASCII 2, as names[9] shows; the full-width digit is a
    // different byte sequence.
    EXPECT_EQ(Group::FindBoneName("上半身２"), BoneNames::None) << "matching is exact";
}

TEST(KeyFrameTable, OnlyUnknownBonesGiveNoFramesAndNoMorphGroups) {
    VmdWriter w;
    w.bones = {VmdWriter::BoneKey("左髪１", 100), VmdWriter::BoneKey("センター2", 50)};
    w.morphs = {VmdWriter::MorphKey("あ", 10, 1)};
    VMDReader reader = ReaderOf(w);
    // The keys reach frame 100, yet the count stays 0 because bones outside the table are ignored.
    // They remain in RawVMD all the same.
    EXPECT_EQ(reader.FrameCount, 0);
    EXPECT_TRUE(reader.FaceKeyFrameGroups.empty());
    for (const auto& g : reader.BoneKeyFrameGroups) EXPECT_TRUE(g.BoneKeyFrames.empty());
    EXPECT_EQ(reader.RawVMD.BoneKeyFrames.size(), 2u);
}

TEST(KeyFrameTable, KeysOutOfOrderAreSortedAndFrameCountIgnoresMorphs) {
    VmdWriter w;
    w.bones = {VmdWriter::BoneKey("頭", 20), VmdWriter::BoneKey("左髪１", 900), VmdWriter::BoneKey("頭", 0),
               VmdWriter::BoneKey("センター", 300, {1, 0, 0}), VmdWriter::BoneKey("頭", 10),
               VmdWriter::BoneKey("センター", 5, {2, 0, 0})};
    w.morphs = {VmdWriter::MorphKey("あ", 400, 1), VmdWriter::MorphKey("い", 3), VmdWriter::MorphKey("あ", 0)};
    VMDReader reader = ReaderOf(w);
    // センター ends at 300; 900 belongs to a bone outside the table and 400 to a morph.
    EXPECT_EQ(reader.FrameCount, 300);
    const Group& head = *reader.GetBoneKeyFrameGroup(BoneNames::頭);
    EXPECT_EQ(Frames(head.BoneKeyFrames), (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(Frames(head.BoneRotationKeyFrames), (std::vector<int>{0, 10, 20}));
    // These keys were written without a position, so they enter the rotation list only.
    EXPECT_TRUE(head.BonePositionKeyFrames.empty());
    const Group& center = *reader.GetBoneKeyFrameGroup(BoneNames::センター);
    EXPECT_EQ(Frames(center.BonePositionKeyFrames), (std::vector<int>{5, 300}));
    // Index 2 is the key written third, the one for frame 0. Groups point into
    // RawVMD.BoneKeyFrames, so that vector must not be resized while they are in use.
    EXPECT_EQ(head.BoneKeyFrames[0], &reader.RawVMD.BoneKeyFrames[2]) << "keys are shared, not copied";
    ASSERT_EQ(reader.FaceKeyFrameGroups.size(), 2u);
    const auto& a = reader.FaceKeyFrameGroups.at("あ");
    EXPECT_EQ(a.MorphName, "あ");
    ASSERT_EQ(a.FaceKeyFrames.size(), 2u);
    EXPECT_EQ(a.FaceKeyFrames[0]->FrameNumber, 0u);
    EXPECT_EQ(a.FaceKeyFrames[1]->FrameNumber, 400u);
}

TEST(KeyFrameTable, ManyKeysInAnyOrderKeepTheStableFrameOrder) {
    // Nearly in order, reversed (more moves than an insertion sort is allowed), and with negative
    // and repeated frames: each group holds the file's keys stably sorted by frame.
    struct Case {
        const char* what;
        std::vector<int> frames;
    };
    std::vector<int> nearly = Range(0, 299), reversed;
    // The two swaps leave 1 + 99 = 100 pairs out of order among 300 keys.
    std::swap(nearly[10], nearly[11]);
    std::swap(nearly[200], nearly[250]);
    // Integer division gives each frame twice, falling from 129 to -20: i = 0 and i = 1 both give
    // 149 - 20 = 129, and i = 299 gives -20. With INT32_MIN appended, 45000 pairs are out of
    // order.
    for (int i = 0; i < 300; ++i) reversed.push_back((299 - i) / 2 - 20);
    // The extremes catch a comparison that subtracts frame numbers, since that difference would
    // overflow. INT32_MAX also becomes this case's expected FrameCount.
    reversed.push_back(INT32_MIN);
    reversed.push_back(INT32_MAX);
    for (const Case& c : {Case{"nearly sorted", nearly}, Case{"reversed with repeats", reversed}}) {
        SCOPED_TRACE(c.what);
        VmdWriter w;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // Every third key moves; the others only turn.
            const float x = i % 3 == 0 ? static_cast<float>(i + 1) : 0.0f;
            // The two bones alternate, so head key i lies at raw index 2 * i. Moving keys use i +
            // 1 because key 0 would otherwise have a zero position and count as not moving.
            w.bones.push_back(VmdWriter::BoneKey("頭", c.frames[i], {x, 0, 0}));
            w.bones.push_back(VmdWriter::BoneKey("左髪１", c.frames[i]));
        }
        VMDReader reader = ReaderOf(w);
        std::vector<size_t> expected;
        for (size_t i = 0; i < reader.RawVMD.BoneKeyFrames.size(); i += 2) expected.push_back(i);
        std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
            return reader.RawVMD.BoneKeyFrames[a].FrameNumber < reader.RawVMD.BoneKeyFrames[b].FrameNumber;
        });
        std::vector<const VMD::BoneKeyFrame*> all, moving;
        for (size_t i : expected) {
            all.push_back(&reader.RawVMD.BoneKeyFrames[i]);
            // i / 2 turns the raw index back into the key's number, to match the i % 3 rule used
            // when writing: raw index 6 is key 3, a moving one.
            if ((i / 2) % 3 == 0) moving.push_back(&reader.RawVMD.BoneKeyFrames[i]);
        }
        const Group& head = *reader.GetBoneKeyFrameGroup(BoneNames::頭);
        // Pointers are compared, so two keys of the same frame in swapped order fail here although
        // their frame numbers are equal.
        EXPECT_EQ(head.BoneKeyFrames, all);
        EXPECT_EQ(head.BoneRotationKeyFrames, all);
        EXPECT_EQ(head.BonePositionKeyFrames, moving);
        EXPECT_EQ(reader.FrameCount, *std::max_element(c.frames.begin(), c.frames.end()));
    }
}

TEST(KeyFrameTable, ZeroPositionKeyIsPassedOverByPositionInterpolation) {
    VmdWriter w;
    w.bones = {VmdWriter::BoneKey("センター", 0, {1, 0, 0}), VmdWriter::BoneKey("センター", 10, {0, 0, 0}),
               VmdWriter::BoneKey("センター", 20, {3, 0, 0})};
    VMDReader reader = ReaderOf(w);
    Group& g = *reader.GetBoneKeyFrameGroup(BoneNames::センター);
    EXPECT_EQ(g.BonePositionKeyFrames.size(), 2u);
    EXPECT_EQ(g.BoneRotationKeyFrames.size(), 3u);
    g.GetKeyFrame(9);
    g.GetKeyFrame(10);  // step by step
    EXPECT_EQ(g.CurrentKeyFrame->FrameNumber, 10);
    // The position pair spans the zero key while the rotation pair stops at it, so at one frame
    // the two channels can blend between different keys.
    EXPECT_EQ(g.LastPositionKeyFrame->FrameNumber, 0);
    EXPECT_EQ(g.NextPositionKeyFrame->FrameNumber, 20);
    EXPECT_EQ(g.LastRotationKeyFrame->FrameNumber, 10);
    // Frame 10 is (10 - 0) / (20 - 0) = 0.5 of the span, so x = -1 + 0.5 * -2 = -2. Were the zero
    // key a position key, x would be 0 here.
    EXPECT_FLOAT_EQ(VMDReader::InterporatePosition(reader, BoneNames::センター, 10).x, -2.0f) << "halfway from -1 to -3";
    VMDReader stepping = ReaderOf(w), reference = ReaderOf(w);
    EXPECT_EQ(motion_test::CompareWithFullSearch(stepping, reference, Range(0, 25)), "");
}

TEST(KeyFrameTable, RotationOnlyBoneKeepsZeroPositionAndTurns) {
    const Quaternion turned = Quaternion::Euler(0, 90, 0);
    VmdWriter w;
    w.bones = {VmdWriter::BoneKey("首", 0), VmdWriter::BoneKey("首", 10, {0, 0, 0}, FileRotation(turned))};
    VMDReader reader = ReaderOf(w);
    reader.GetBoneKeyFrame(BoneNames::首, 5);
    Vector3 p = VMDReader::InterporatePosition(reader, BoneNames::首, 5);
    EXPECT_EQ(p, Vector3::zero);
    Quaternion q = VMDReader::InterporateRotation(reader, BoneNames::首, 5);
    EXPECT_TRUE(SameRotation(q, Quaternion::Euler(0, 45, 0))) << "halfway on the linear curve";
    // Frame 12 is beyond the last key and more than one step from 5. The last rotation is held
    // there, not extrapolated.
    reader.GetBoneKeyFrame(BoneNames::首, 12);
    EXPECT_TRUE(SameRotation(VMDReader::InterporateRotation(reader, BoneNames::首, 12), turned));
}

TEST(KeyFrameTable, SingleKeyRisesFromRestThenHolds) {
    const Quaternion turned = Quaternion::Euler(0, 0, 60);
    VmdWriter w;
    w.bones = {VmdWriter::BoneKey("センター", 30, {3, 6, 9}, FileRotation(turned))};
    VMDReader reader = ReaderOf(w);
    EXPECT_EQ(reader.FrameCount, 30);
    // With no earlier key, the blend starts from zero position and identity rotation at frame 0.
    // At 15 / 30 = 0.5, (-3, 6, -9) gives (-1.5, 3, -4.5) and 60 degrees gives 30.
    reader.GetBoneKeyFrame(BoneNames::センター, 15);
    Vector3 p = VMDReader::InterporatePosition(reader, BoneNames::センター, 15);
    EXPECT_FLOAT_EQ(p.x, -1.5f);
    EXPECT_FLOAT_EQ(p.y, 3.0f);
    EXPECT_FLOAT_EQ(p.z, -4.5f);
    EXPECT_TRUE(SameRotation(VMDReader::InterporateRotation(reader, BoneNames::センター, 15), Quaternion::Euler(0, 0, 30)));
    // 30 is the key itself, 31 is one step after it and 90 is a jump, so holding is checked on
    // both lookup paths.
    for (int f : {30, 31, 90}) {
        reader.GetBoneKeyFrame(BoneNames::センター, f);
        Vector3 held = VMDReader::InterporatePosition(reader, BoneNames::センター, f);
        EXPECT_EQ(held, Vector3(-3, 6, -9)) << f;
        EXPECT_TRUE(SameRotation(VMDReader::InterporateRotation(reader, BoneNames::センター, f), turned)) << f;
    }
    // A bone without keys stays at rest.
    reader.GetBoneKeyFrame(BoneNames::頭, 15);
    EXPECT_EQ(VMDReader::InterporatePosition(reader, BoneNames::頭, 15), Vector3::zero);
    EXPECT_TRUE(VMDReader::InterporateRotation(reader, BoneNames::頭, 15) == Quaternion::identity);
}

TEST(KeyFrameTable, EasingCurvesAreThoseOfTheEarliestNextKey) {
    VmdWriter w;
    auto a = VmdWriter::BoneKey("センター", 0, {1, 0, 0});
    auto b = VmdWriter::BoneKey("センター", 10);  // rotation key only: its curves apply first
    // Only this key has its first curve zeroed, the one x is checked against below, so the value
    // at frame 5 shows whose curves were applied.
    b.curves[0] = {0, 0, 0, 0};
    auto c = VmdWriter::BoneKey("センター", 20, {3, 0, 0});
    w.bones = {a, b, c};
    VMDReader reader = ReaderOf(w);
    const Group& g = *reader.GetBoneKeyFrameGroup(BoneNames::センター);
    reader.GetBoneKeyFrame(BoneNames::センター, 5);
    EXPECT_EQ(g.NextKeyFrame->FrameNumber, 10);
    EXPECT_EQ(g.Interpolation, &g.NextKeyFrame->BoneInterpolation);
    // The time ratio comes from the position keys, (5 - 0) / (20 - 0) = 0.25, while the curve
    // comes from the key at 10.
    float v = SolveBezierCurve(BezierCurve{}, 0.25f).value;  // frame 5 of 0..20 on the zero curve
    EXPECT_FLOAT_EQ(VMDReader::InterporatePosition(reader, BoneNames::センター, 5).x, -1.0f + v * -2.0f);
    reader.GetBoneKeyFrame(BoneNames::センター, 15);
    EXPECT_EQ(g.NextKeyFrame->FrameNumber, 20);
}

TEST(KeyFrameTable, SeveralKeysOnOneFrameTheLastHoldsOnBothPaths) {
    const Quaternion first = Quaternion::Euler(0, 30, 0), second = Quaternion::Euler(0, 60, 0);
    VmdWriter w;
    // The keys at 0 and 20 carry no position, so the position list holds just the two keys of
    // frame 10.
    w.bones = {VmdWriter::BoneKey("頭", 0), VmdWriter::BoneKey("頭", 10, {1, 0, 0}, FileRotation(first)),
               VmdWriter::BoneKey("頭", 10, {2, 0, 0}, FileRotation(second)), VmdWriter::BoneKey("頭", 20)};
    w.morphs = {VmdWriter::MorphKey("あ", 0), VmdWriter::MorphKey("あ", 10, 0.1f), VmdWriter::MorphKey("あ", 10, 0.9f),
                VmdWriter::MorphKey("あ", 20)};
    VMDReader stepping = ReaderOf(w), reference = ReaderOf(w);
    EXPECT_EQ(motion_test::CompareWithFullSearch(stepping, reference, Range(0, 25)), "");
    // The comparison ended at frame 25, so this is a jump back; it leaves the group at 9 and lets
    // 10 be reached by a step.
    stepping.GetBoneKeyFrame(BoneNames::頭, 9);
    const Group& g = *stepping.GetBoneKeyFrameGroup(BoneNames::頭);
    // The returned key is the first of the frame, but the last-key state moves on to the second,
    // which is the one interpolation uses. The returned key is therefore not always the pose in
    // force.
    EXPECT_EQ(stepping.GetBoneKeyFrame(BoneNames::頭, 10), &stepping.RawVMD.BoneKeyFrames[1]) << "the first key of the frame";
    EXPECT_EQ(g.LastRotationKeyFrame, &stepping.RawVMD.BoneKeyFrames[2]);
    EXPECT_EQ(g.LastPositionKeyFrame, &stepping.RawVMD.BoneKeyFrames[2]);
    EXPECT_TRUE(SameRotation(VMDReader::InterporateRotation(stepping, BoneNames::頭, 10), second));
    auto& morph = stepping.FaceKeyFrameGroups.at("あ");
    morph.GetKeyFrame(9);
    // Unlike the bone lookup, the morph lookup returns the last key of the frame.
    EXPECT_EQ(morph.GetKeyFrame(10)->Weight, 0.9f);
}

TEST(KeyFrameTable, FirstLookupAndJumpsTakeTheFullSearch) {
    VmdWriter w;
    w.bones = {VmdWriter::BoneKey("センター", 0, {1, 0, 0}), VmdWriter::BoneKey("センター", 10, {2, 0, 0}),
               VmdWriter::BoneKey("センター", 60, {3, 0, 0})};
    {
        VMDReader reader = ReaderOf(w);
        const Group& g = *reader.GetBoneKeyFrameGroup(BoneNames::センター);
        // A fresh group asked for frame 1 has no state of frame 0 to step from.
        EXPECT_EQ(reader.GetBoneKeyFrame(BoneNames::センター, 1), nullptr);
        // A null result only means that no key sits exactly on the frame. The neighbours are still
        // filled in, and frameNumberCash remembers the frame for the next call.
        ASSERT_NE(g.LastPositionKeyFrame, nullptr);
        EXPECT_EQ(g.LastPositionKeyFrame->FrameNumber, 0);
        EXPECT_EQ(g.NextPositionKeyFrame->FrameNumber, 10);
        EXPECT_EQ(g.frameNumberCash, 1);
    }
    VMDReader stepping = ReaderOf(w), reference = ReaderOf(w);
    // Jumps are mixed with single steps: back from 50 to 10, then 11 and 12; 0 and 1 at the start;
    // 70 and 71 past the last key; -3 and -2 before the first; and 59 to 61 across the key at 60.
    EXPECT_EQ(motion_test::CompareWithFullSearch(stepping, reference, {50, 10, 11, 12, 0, 1, 70, 71, -3, -2, 59, 60, 61}), "");
}

TEST(KeyFrameTable, MorphLookupBetweenKeys) {
    VmdWriter w;
    // The bone key is there for the morphs: a file with only unknown bones gets no morph groups.
    w.bones = {VmdWriter::BoneKey("センター", 30)};
    w.morphs = {VmdWriter::MorphKey("あ", 10, 0.2f), VmdWriter::MorphKey("あ", 20, 0.6f)};
    VMDReader reader = ReaderOf(w);
    auto& g = reader.FaceKeyFrameGroups.at("あ");
    EXPECT_EQ(g.GetKeyFrame(15), nullptr);
    EXPECT_EQ(g.CurrentMorphKeyFrame, nullptr);
    EXPECT_EQ(g.LastMorphKeyFrame->FrameNumber, 10u);
    EXPECT_EQ(g.NextMorphKeyFrame->FrameNumber, 20u);
    for (int f = 16; f <= 19; ++f) {
        EXPECT_EQ(g.GetKeyFrame(f), nullptr);
        EXPECT_EQ(g.LastMorphKeyFrame->FrameNumber, 10u);
        EXPECT_EQ(g.NextMorphKeyFrame->FrameNumber, 20u);
    }
    const auto* at20 = g.GetKeyFrame(20);
    ASSERT_NE(at20, nullptr);
    EXPECT_EQ(at20->Weight, 0.6f);
    // On a key, that key already counts as the last one, not the next. Frame 21 keeps it as the
    // last while the current key goes back to null.
    EXPECT_EQ(g.LastMorphKeyFrame, at20);
    EXPECT_EQ(g.NextMorphKeyFrame, nullptr);
    EXPECT_EQ(g.GetKeyFrame(21), nullptr);
    EXPECT_EQ(g.LastMorphKeyFrame, at20);
    EXPECT_EQ(g.CurrentMorphKeyFrame, nullptr);
    EXPECT_EQ(g.NextMorphKeyFrame, nullptr);
}

// A morph keyed at frame 0 holds its weight from frame 0 on, on either path, instead of ramping from
// zero toward the next key.
TEST(KeyFrameTable, MorphKeyAtFrameZeroIsTheLastKeyOnBothPaths) {
    VmdWriter w;
    w.bones = {VmdWriter::BoneKey("センター", 30)};
    w.morphs = {VmdWriter::MorphKey("あ", 0, 0.7f), VmdWriter::MorphKey("あ", 10, 0.2f), VmdWriter::MorphKey("い", 1, 0.5f)};
    VMDReader reader = ReaderOf(w);
    auto& a = reader.FaceKeyFrameGroups.at("あ");
    const auto* at0 = a.GetKeyFrame(0);  // full search
    ASSERT_NE(at0, nullptr);
    EXPECT_EQ(a.LastMorphKeyFrame, at0);
    EXPECT_EQ(a.NextMorphKeyFrame->FrameNumber, 10u);
    EXPECT_EQ(a.GetKeyFrame(1), nullptr);  // step by step
    EXPECT_EQ(a.LastMorphKeyFrame, at0);
    // With 50 remembered, frame 5 is not one step ahead, so the group has to find its neighbours
    // anew.
    a.frameNumberCash = 50;
    EXPECT_EQ(a.GetKeyFrame(5), nullptr);  // full search between the keys
    EXPECT_EQ(a.LastMorphKeyFrame, at0);

    // A fresh group first asked for frame 1 finds the key there.
    auto& i = reader.FaceKeyFrameGroups.at("い");
    const auto* at1 = i.GetKeyFrame(1);
    ASSERT_NE(at1, nullptr);
    EXPECT_EQ(at1->Weight, 0.5f);
    EXPECT_EQ(i.LastMorphKeyFrame, at1);

    VMDReader stepping = ReaderOf(w), reference = ReaderOf(w);
    // Starting at -2 makes frame 0 a step from -1, whereas the lookup above reached it by
    // searching.
    EXPECT_EQ(motion_test::CompareWithFullSearch(stepping, reference, Range(-2, 12)), "");
}

TEST(KeyFrameTable, IkSwitchRecordsReachTheReader) {
    VmdWriter w;
    w.bones = {VmdWriter::BoneKey("左足ＩＫ", 0, {0, 1, 0}), VmdWriter::BoneKey("左足ＩＫ", 90, {0, 2, 0})};
    // The records list three, two and one bones, and only the last turns the display off, so a
    // misread count or flag changes the text built below.
    w.iks = {{.frame = 0, .display = 1, .entries = {{"左足ＩＫ", true}, {"右足ＩＫ", true}, {"左つま先ＩＫ", true}}},
             {.frame = 30, .display = 1, .entries = {{"左足ＩＫ", false}, {"右足ＩＫ", true}}},
             {.frame = 60, .display = 0, .entries = {{"左足ＩＫ", true}}}};
    motion_test::TempDir dir;
    const std::string path = w.Save((dir.path / "ik.vmd").string());
    VMDReader reader(path);
    EXPECT_EQ(reader.FrameCount, 90);
    const auto& ik = reader.RawVMD.IKFrames;
    ASSERT_EQ(ik.size(), 3u);
    std::string switches;
    for (const auto& record : ik) {
        // One string captures order, flags and names: the frame, + or - for display, then each
        // bone followed by 1 or 0.
        switches += std::to_string(record.Frame) + (record.Display ? "+" : "-") + ":";
        for (const auto& e : record.IKEnable) switches += e.IKName + (e.Enable ? "1" : "0") + ",";
    }
    EXPECT_EQ(switches, "0+:左足ＩＫ1,右足ＩＫ1,左つま先ＩＫ1,30+:左足ＩＫ0,右足ＩＫ1,60-:左足ＩＫ1,");

    // Reading again replaces the tables instead of adding to them.
    reader.ReadVMD(path);
    EXPECT_EQ(reader.GetBoneKeyFrameGroup(BoneNames::左足ＩＫ)->BoneKeyFrames.size(), 2u);
    reader.GetBoneKeyFrame(BoneNames::左足ＩＫ, 45);
    EXPECT_FLOAT_EQ(VMDReader::InterporatePosition(reader, BoneNames::左足ＩＫ, 45).y, 1.5f);

}

TEST(KeyFrameTable, ReadsOnAWorkerAndResumesOnTheMainThread) {
    VmdWriter w;
    w.bones = {VmdWriter::BoneKey("左足ＩＫ", 0, {0, 1, 0}), VmdWriter::BoneKey("左足ＩＫ", 90, {0, 2, 0})};
    motion_test::TempDir dir;
    const std::string path = w.Save((dir.path / "m.vmd").string());
    struct Loader : engine::MonoBehaviour {
        std::string path, missing, error;
        std::shared_ptr<VMDReader> reader;
        std::thread::id resumedOn;
        bool done = false;
        engine::Routine Load() {
            reader = co_await VMDReader::ReadVMDAsync(path);
            // Taken right after the await, so it identifies the thread that resumed the coroutine.
            // The test compares it with its own thread, which runs the app's loop.
            resumedOn = std::this_thread::get_id();
            try {
                // The failure comes out of the await as an exception. If nothing were thrown,
                // `error` would stay empty and the search for the file name would fail.
                co_await VMDReader::ReadVMDAsync(missing);
            } catch (const std::exception& e) {
                error = e.what();
            }
            done = true;
        }
    };
    // Declared after `dir`, so the app is destroyed before the folder is removed.
    TestApp app;
    auto* loader = engine::GameObject::Create("Loader")->AddComponent<Loader>();
    loader->path = path;
    loader->missing = (dir.path / "missing.vmd").string();
    loader->StartCoroutine(loader->Load());
    ASSERT_TRUE(app.RunUntil([&] { return loader->done; }));
    ASSERT_NE(loader->reader, nullptr);
    EXPECT_EQ(loader->reader->FrameCount, 90);
    EXPECT_EQ(loader->resumedOn, std::this_thread::get_id());
    EXPECT_NE(loader->error.find("missing.vmd"), std::string::npos);
}

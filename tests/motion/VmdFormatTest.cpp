// Reading the motion file layout: sections, conversions, names, and damaged files.
#include <gtest/gtest.h>

#include <climits>
#include <span>

#include "engine/TextEncoding.h"

#include "MotionTestSupport.h"

using RendoVMDReader::VMD;
using motion_test::LoadBytes;
using engine::LogCapture;
using engine::LogType;

namespace {

const char kNotVmd[] = "読み込もうとしたファイルはVMDファイルではありません";
const char kTrailing[] = "データの最後に不明な部分があります";
// Matched only as the start of a message, so the text after it may vary. The two messages above
// are compared whole.
const char kError[] = "VMD読み込みエラー";

// Starting rfind at position 0 lets it match at the beginning only, so it does not scan the rest
// of the string.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A file with every section filled. Morph, camera and shadow frames are stored in descending order
// to show sorting, and so are the bone frames, which must keep their order. Several tests below
// compute byte offsets from the two bone and two morph records, so a change in those counts breaks
// their arithmetic.
VmdWriter FullFile() {
    VmdWriter w;
    w.modelName = "初音ミク";
    VmdWriter::Bone b;
    b.name = "センター";
    b.frame = 7;
    b.position = {1, 2, 3};
    b.rotation = {0.1f, 0.2f, 0.3f, 0.9f};
    // The values are all different, so a byte that lands in the wrong curve or coordinate shows
    // up. The curves are X, Y, Z and Rotation, each given as the first point's X and Y, then the
    // second's.
    b.curves = {VmdWriter::Curve{1, 2, 3, 4}, VmdWriter::Curve{5, 6, 7, 8}, VmdWriter::Curve{9, 10, 11, 12},
                VmdWriter::Curve{13, 14, 15, 127}};
    w.bones.push_back(b);
    w.bones.push_back(VmdWriter::BoneKey("頭", 3));
    w.morphs = {VmdWriter::MorphKey("まばたき", 4, 0.5f), VmdWriter::MorphKey("あ", 2, 1.0f)};
    VmdWriter::Camera c1;
    c1.frame = 20;
    c1.distance = -45;
    c1.position = {1, 10, 2};
    c1.rotation = {0, 90, 0};
    // Only the first and the last of the camera's curves are set, which is enough to show where
    // the block of curves starts and ends.
    c1.curves[0] = {1, 2, 3, 4};
    c1.curves[5] = {21, 22, 23, 24};
    c1.viewAngle = 45;
    c1.perspective = 1;
    VmdWriter::Camera c2;
    c2.frame = 10;
    w.cameras = {c1, c2};
    w.lights = {VmdWriter::LightKey(5, {1.0f, 0.5f, 0.25f}, {1, 2, 3})};
    w.shadows = {{.frame = 8, .type = 1, .distance = 0.1f}, {.frame = 2, .type = 0, .distance = 0.2f}};
    // The records have two entries and one, so the second is found only if the length of the first
    // follows from its entry count.
    w.iks = {{.frame = 0, .display = 1, .entries = {{"左足ＩＫ", true}, {"右足ＩＫ", false}}},
             {.frame = 30, .display = 0, .entries = {{"左足ＩＫ", false}}}};
    return w;
}

}  // namespace

// These defaults matter later: a name that is still "None" after a load shows that reading stopped
// before the name field.
TEST(VmdFormat, EmptyRecordBeforeLoading) {
    VMD vmd;
    EXPECT_EQ(vmd.MotionName, "None");
    EXPECT_EQ(vmd.Version, -1.0f);
    EXPECT_EQ(vmd.FrameCount, -1);
}

TEST(VmdFormat, SixtySixByteFileHasSixEmptyListsAndNoMessage) {
    VmdWriter w;
    w.writeSelfShadow = false;
    std::string bytes = w.Bytes();
    // 50 bytes of header and model name plus four 4-byte counts, for bones, morphs, cameras and
    // lights, make 66. The shadow and IK counts are absent altogether, and the format allows a
    // file to end there.
    ASSERT_EQ(bytes.size(), 66u);
    LogCapture log;
    VMD vmd = LoadBytes(bytes);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(vmd.MotionName, "model");
    EXPECT_EQ(vmd.Version, 0.0f);
    EXPECT_EQ(vmd.FrameCount, -1);
    EXPECT_TRUE(vmd.BoneKeyFrames.empty() && vmd.FaceKeyFrames.empty() && vmd.CameraFrames.empty() &&
                vmd.LightFrames.empty() && vmd.SelfShadowKeyFrames.empty() && vmd.IKFrames.empty());
}

TEST(VmdFormat, EverySectionReadWithItsConversions) {
    LogCapture log;
    VMD vmd = LoadBytes(FullFile().Bytes());
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(vmd.MotionName, "初音ミク");

    ASSERT_EQ(vmd.BoneKeyFrames.size(), 2u);  // file order, not sorted
    const VMD::BoneKeyFrame& b = vmd.BoneKeyFrames[0];
    EXPECT_EQ(b.Name, "センター");
    EXPECT_EQ(b.FrameNumber, 7);
    // x and z change sign while y is kept. The rotation below follows the same rule and keeps w as
    // well, which matches a half turn about the y axis. Negating a float is exact, so these
    // comparisons need no tolerance.
    EXPECT_EQ(b.Position.x, -1.0f);
    EXPECT_EQ(b.Position.y, 2.0f);
    EXPECT_EQ(b.Position.z, -3.0f);
    EXPECT_EQ(b.Rotation.x, -0.1f);
    EXPECT_EQ(b.Rotation.y, 0.2f);
    EXPECT_EQ(b.Rotation.z, -0.3f);
    EXPECT_EQ(b.Rotation.w, 0.9f);
    const auto& bi = b.BoneInterpolation;
    EXPECT_EQ(bi.X[0].X, 1);
    EXPECT_EQ(bi.X[0].Y, 2);
    EXPECT_EQ(bi.X[1].X, 3);
    EXPECT_EQ(bi.X[1].Y, 4);
    EXPECT_EQ(bi.Z[0].X, 9);
    EXPECT_EQ(bi.Rotation[1].Y, 127);
    using BoneCurve = VMD::BoneKeyFrame::Interpolation::BezierCurveNames;
    // Comparing addresses shows that both accessors lead to the members themselves and not to
    // copies.
    EXPECT_EQ(&bi.Curve(BoneCurve::Y), &bi.Y);
    EXPECT_EQ(bi.BezierCurves()[3], &bi.Rotation);
    EXPECT_EQ(vmd.BoneKeyFrames[1].Name, "頭");
    EXPECT_EQ(vmd.BoneKeyFrames[1].FrameNumber, 3);

    ASSERT_EQ(vmd.FaceKeyFrames.size(), 2u);  // sorted by frame
    EXPECT_EQ(vmd.FaceKeyFrames[0].MorphName, "あ");
    EXPECT_EQ(vmd.FaceKeyFrames[0].FrameNumber, 2u);
    EXPECT_EQ(vmd.FaceKeyFrames[1].MorphName, "まばたき");
    EXPECT_EQ(vmd.FaceKeyFrames[1].Weight, 0.5f);

    ASSERT_EQ(vmd.CameraFrames.size(), 2u);  // sorted: 10, 20; each record 61 bytes
    EXPECT_EQ(vmd.CameraFrames[0].Frame, 10);
    const VMD::CameraKeyFrame& c = vmd.CameraFrames[1];
    EXPECT_EQ(c.Frame, 20);
    EXPECT_EQ(c.Distance, -45.0f);
    EXPECT_EQ(c.Position.x, -1.0f);
    EXPECT_EQ(c.Position.y, 10.0f);
    EXPECT_EQ(c.Position.z, -2.0f);
    // Only the y angle is non-zero, so this line says nothing about the signs of x and z.
    EXPECT_TRUE(c.Rotation == engine::Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(c.CameraInterpolation.X[0].X, 1);  // group bytes x1, x2, y1, y2
    EXPECT_EQ(c.CameraInterpolation.X[0].Y, 2);
    EXPECT_EQ(c.CameraInterpolation.X[1].X, 3);
    EXPECT_EQ(c.CameraInterpolation.X[1].Y, 4);
    EXPECT_EQ(c.CameraInterpolation.Angle[0].X, 21);
    EXPECT_EQ(c.CameraInterpolation.Angle[1].Y, 24);
    EXPECT_EQ(c.Angle, 45.0f);
    EXPECT_TRUE(c.Perspective);
    EXPECT_FALSE(vmd.CameraFrames[0].Perspective);

    ASSERT_EQ(vmd.LightFrames.size(), 1u);
    EXPECT_EQ(vmd.LightFrames[0].LightColor, (std::array<float, 3>{1.0f, 0.5f, 0.25f}));
    EXPECT_EQ(vmd.LightFrames[0].Position.x, -1.0f);
    EXPECT_EQ(vmd.LightFrames[0].Position.y, 2.0f);
    EXPECT_EQ(vmd.LightFrames[0].Position.z, -3.0f);

    ASSERT_EQ(vmd.SelfShadowKeyFrames.size(), 2u);
    // Stored as 8 then 2, so the list was sorted, and the type and distance of frame 8 moved along
    // with it to index 1.
    EXPECT_EQ(vmd.SelfShadowKeyFrames[0].Frame, 2);
    EXPECT_EQ(vmd.SelfShadowKeyFrames[1].Type, 1);
    EXPECT_EQ(vmd.SelfShadowKeyFrames[1].Distance, 0.1f);

    ASSERT_EQ(vmd.IKFrames.size(), 2u);  // file order
    EXPECT_EQ(vmd.IKFrames[0].Frame, 0);
    EXPECT_TRUE(vmd.IKFrames[0].Display);
    ASSERT_EQ(vmd.IKFrames[0].IKEnable.size(), 2u);
    EXPECT_EQ(vmd.IKFrames[0].IKEnable[0].IKName, "左足ＩＫ");
    EXPECT_TRUE(vmd.IKFrames[0].IKEnable[0].Enable);
    EXPECT_EQ(vmd.IKFrames[0].IKEnable[1].IKName, "右足ＩＫ");
    EXPECT_FALSE(vmd.IKFrames[0].IKEnable[1].Enable);
    EXPECT_EQ(vmd.IKFrames[1].Frame, 30);
    EXPECT_FALSE(vmd.IKFrames[1].Display);
}

TEST(VmdFormat, HeaderCheck) {
    struct Case {
        std::string header;
        bool message;
    };
    // The third case differs from the valid header in a single letter's case, so the comparison is
    // case-sensitive.
    const Case cases[] = {
        {"Vocaloid Motion Data 0002", false},
        {std::string("Vocaloid Motion Data") + "\xff\xfe junk", false},  // only 20 characters count
        {"Vocaloid Motion data 0002", true},
        {"Hello, this is no motion file", true},
    };
    for (const Case& c : cases) {
        VmdWriter w = FullFile();
        w.header = c.header;
        LogCapture log;
        VMD vmd = LoadBytes(w.Bytes());
        // A wrong header is reported as an ordinary log entry, not as an error, and does not stop
        // the reading.
        EXPECT_EQ(log.Count(LogType::Log), c.message ? 1 : 0) << c.header;
        EXPECT_EQ(log.Count(LogType::Error), 0) << c.header;
        // The first message may be looked at only where one is expected, as the list is otherwise
        // empty.
        if (c.message) {
            EXPECT_EQ(log.messages()[0], kNotVmd);
        }
        EXPECT_EQ(vmd.IKFrames.size(), 2u) << "reading goes on with the same offsets";
    }
}

TEST(VmdFormat, HeaderOfFewerThanTwentyCharactersIsAnError) {
    VmdWriter w = FullFile();
    w.header.clear();
    // The header field is full in bytes, but the check counts decoded characters, and 15 are too
    // few for the 20 it compares. This ends the reading with an error instead of the milder
    // message for a wrong header.
    for (int i = 0; i < 15; ++i) w.header += VmdWriter::Sjis("あ");  // 30 bytes, 15 characters
    LogCapture log;
    VMD vmd = LoadBytes(w.Bytes());
    ASSERT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(StartsWith(log.messages()[0], kError));
    EXPECT_EQ(vmd.MotionName, "None");
    EXPECT_TRUE(vmd.BoneKeyFrames.empty());
}

TEST(VmdFormat, NameFieldsDecodeAsCodePage932AndLoseTheirPadding) {
    struct Case {
        std::string raw;
        std::string name;
    };
    const std::string center = VmdWriter::Sjis("センター");
    // Trimming works from the end only and removes NULs and question marks, so a "?" or a NUL with
    // text after it stays. Strings that contain a NUL are built with an explicit length, since a
    // plain literal would stop there.
    const Case cases[] = {
        {center, "センター"},
        {center + std::string("\0\xfd\xfd\xfd\xfd\xfd\xfd", 7), "センター"},  // undecodable tail becomes "??…"
        {center + std::string("\0??\0\0", 5), "センター"},
        {std::string("ab\0cd", 5), std::string("ab\0cd", 5)},  // a NUL followed by text stays
        {"\x81\x60\x5c", "\xef\xbd\x9e\\"},  // code page 932: U+FF5E and a backslash, not U+301C and a yen sign
        {"\x82\xa0\xfd\x82\xa2", "あ?い"},
        {"abc\x82", "abc"},  // a lead byte cut off by the field becomes "?" and is trimmed
    };
    for (const Case& c : cases) {
        VmdWriter w;
        VmdWriter::Morph m;
        m.rawName = c.raw;
        w.morphs.push_back(m);
        VMD vmd = LoadBytes(w.Bytes());
        ASSERT_EQ(vmd.FaceKeyFrames.size(), 1u);
        EXPECT_EQ(vmd.FaceKeyFrames[0].MorphName, c.name);
    }
}

TEST(VmdFormat, MorphKeysAreStableSortedByFrame) {
    VmdWriter w;
    // b and d share frame 0 and must keep their file order, which needs a stable sort. Read as a
    // signed number, the frame of e would be -1 and would come first.
    w.morphs = {VmdWriter::MorphKey("a", 10), VmdWriter::MorphKey("b", 0), VmdWriter::MorphKey("c", 5),
                VmdWriter::MorphKey("d", 0), VmdWriter::MorphKey("e", 0xFFFFFFFFu)};
    VMD vmd = LoadBytes(w.Bytes());
    std::string order;
    for (const auto& k : vmd.FaceKeyFrames) order += k.MorphName;
    EXPECT_EQ(order, "bdcae");  // unsigned frames: 4294967295 sorts last
}

TEST(VmdFormat, TrailingBytesAfterTheIkSectionAreReported) {
    VmdWriter w = FullFile();
    w.trailing = "\x01\x02\x03\x04";
    LogCapture log;
    VMD vmd = LoadBytes(w.Bytes());
    ASSERT_EQ(log.entries().size(), 1u);
    // Leftover bytes are only a notice: the sections read before them are all kept.
    EXPECT_EQ(log.entries()[0].type, LogType::Log);
    EXPECT_EQ(log.messages()[0], kTrailing);
    EXPECT_EQ(vmd.IKFrames.size(), 2u);
    EXPECT_EQ(vmd.BoneKeyFrames.size(), 2u);
}

TEST(VmdFormat, FileCutInsideTheSecondMorphRecord) {
    std::string bytes = FullFile().Bytes();
    // Header and name, bone count, two bone records of 111 bytes and the morph count: 50 + 4 + 222
    // + 4 = 280.
    size_t morphStart = 50 + 4 + 2 * 111 + 4;
    // Keeps the first morph record of 23 bytes and 10 bytes of the second, 313 bytes in all. The
    // incomplete record must not appear in the list.
    bytes.resize(morphStart + 23 + 10);
    LogCapture log;
    VMD vmd = LoadBytes(bytes);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].type, LogType::Error);
    EXPECT_TRUE(StartsWith(log.messages()[0], kError));
    EXPECT_EQ(vmd.BoneKeyFrames.size(), 2u);
    ASSERT_EQ(vmd.FaceKeyFrames.size(), 1u);
    EXPECT_EQ(vmd.FaceKeyFrames[0].MorphName, "まばたき") << "the list being filled stays unsorted";
    EXPECT_TRUE(vmd.CameraFrames.empty() && vmd.LightFrames.empty() && vmd.SelfShadowKeyFrames.empty() &&
                vmd.IKFrames.empty());
}

// Every cut of a file reads what lies before the cut; only a cut at a section end the format allows
// is silent.
TEST(VmdFormat, EveryTruncationKeepsWhatWasReadAndLogsOneError) {
    VmdWriter w = FullFile();
    // Taken before the switches below are turned off, because each later call to Bytes() gives a
    // shorter file whose size marks the end of a section.
    const std::string full = w.Bytes();
    w.writeIK = false;
    const size_t afterShadow = w.Bytes().size();
    w.writeSelfShadow = false;
    const size_t afterLight = w.Bytes().size();
    const VMD whole = LoadBytes(full);
    // Includes the empty file at 0, which also logs one error, and the uncut file at full.size().
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        LogCapture log;
        VMD vmd = LoadBytes(full.substr(0, cut));
        // A file may end after the lights, after the shadows or after the IK section. A cut
        // anywhere else, even between two other sections, is an error.
        bool clean = cut == full.size() || cut == afterShadow || cut == afterLight;
        EXPECT_EQ(log.Count(LogType::Error), clean ? 0 : 1) << "cut at " << cut;
        EXPECT_LE(vmd.BoneKeyFrames.size(), whole.BoneKeyFrames.size());
        EXPECT_LE(vmd.IKFrames.size(), whole.IKFrames.size());
        if (!vmd.IKFrames.empty()) {
            // An IK record is added only when all its entries have been read, so the last one in
            // the list is never half filled. IK records keep file order, so the same index names
            // the same record in both files.
            EXPECT_EQ(vmd.IKFrames.back().IKEnable.size(), whole.IKFrames[vmd.IKFrames.size() - 1].IKEnable.size());
        }
    }
}

// A count larger than the file can hold reads the records that are there, then fails at the end.
TEST(VmdFormat, HostileCountsReadOnlyWhatIsThere) {
    struct Case {
        const char* what;
        // An empty value leaves the real count in the file, so each case falsifies one section
        // only.
        std::optional<int32_t> bones, morphs, iks;
        size_t boneKeys, morphKeys, ikKeys;
    };
    const Case cases[] = {
        {"huge bone count", INT32_MAX, {}, {}, 2, 0, 0},
        {"huge morph count", {}, 1 << 30, {}, 2, 2, 0},
        {"huge ik count", {}, {}, INT32_MAX, 2, 2, 2},
    };
    for (const Case& c : cases) {
        VmdWriter w = FullFile();
        // The comma operators keep all four steps under the one if. Later sections are emptied so
        // that the cut below removes nothing but their counts.
        if (c.bones) w.morphs.clear(), w.cameras.clear(), w.lights.clear(), w.writeSelfShadow = false;
        if (c.morphs) w.cameras.clear(), w.lights.clear(), w.writeSelfShadow = false;
        w.boneCount = c.bones;
        w.morphCount = c.morphs;
        w.ikCount = c.iks;
        std::string bytes = w.Bytes();
        // Ends the file right after the second bone record, at 54 + 222 = 276 bytes, so the third
        // read finds no data. The morph case is cut at 326 in the same way; the IK section is last
        // and needs no cut.
        if (c.bones) bytes.resize(54 + 2 * 111);
        if (c.morphs) bytes.resize(54 + 2 * 111 + 4 + 2 * 23);
        LogCapture log;
        VMD vmd = LoadBytes(bytes);
        // The claimed 2147483647 bone records would take about 238 GB, yet the two real ones are
        // returned.
        EXPECT_EQ(vmd.BoneKeyFrames.size(), c.boneKeys) << c.what;
        EXPECT_EQ(vmd.FaceKeyFrames.size(), c.morphKeys) << c.what;
        EXPECT_EQ(vmd.IKFrames.size(), c.ikKeys) << c.what;
        EXPECT_EQ(log.Count(LogType::Error), 1) << c.what;
    }
}

TEST(VmdFormat, CountsOfZeroOrLessReadNoRecord) {
    for (int32_t count : {0, -1, INT32_MIN}) {
        VmdWriter w = FullFile();
        // The records must go along with the count. Left in place, their bytes would be taken for
        // the next section, and leftover IK records would be reported as trailing data.
        w.bones.clear();
        w.boneCount = count;
        w.iks.clear();
        w.ikCount = count;
        LogCapture log;
        VMD vmd = LoadBytes(w.Bytes());
        EXPECT_TRUE(log.entries().empty()) << count;
        EXPECT_TRUE(vmd.BoneKeyFrames.empty());
        // The later sections still load in full, which shows that a negative count does not move
        // the read position.
        EXPECT_EQ(vmd.FaceKeyFrames.size(), 2u);
        EXPECT_EQ(vmd.SelfShadowKeyFrames.size(), 2u);
        EXPECT_TRUE(vmd.IKFrames.empty());
    }
}

TEST(VmdFormat, HostileIkEntryCount) {
    VmdWriter w = FullFile();
    std::string bytes = w.Bytes();
    // The first IK record's entry count sits 5 bytes after its start, 4 bytes after the IK count.
    w.writeIK = false;
    // Without the IK section the file ends where the IK count would begin, so adding 4 skips that
    // count and gives the start of the first record. The bytes to patch were taken before the
    // section was turned off.
    size_t ikStart = w.Bytes().size() + 4;
    // In little-endian order the four bytes form 0x7FFFFFFF, the largest positive 32-bit count.
    bytes[ikStart + 5] = '\xff';
    bytes[ikStart + 6] = '\xff';
    bytes[ikStart + 7] = '\xff';
    bytes[ikStart + 8] = '\x7f';
    LogCapture log;
    VMD vmd = LoadBytes(bytes);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    // Even the first record is missing, because it runs out of data before its entries are
    // complete.
    EXPECT_TRUE(vmd.IKFrames.empty());
    EXPECT_EQ(vmd.SelfShadowKeyFrames.size(), 2u);
}

TEST(VmdFormat, FilesOnDisk) {
    motion_test::TempDir dir;
    std::string path = FullFile().Save((dir.path / "m.vmd").string());
    VMD vmd(path);
    EXPECT_EQ(vmd.BoneKeyFrames.size(), 2u);
    EXPECT_EQ(vmd.IKFrames.size(), 2u);
    // A file that cannot be opened throws, unlike damaged content, which is logged and leaves a
    // partly filled object.
    EXPECT_THROW(VMD((dir.path / "missing.vmd").string()), std::runtime_error);
    EXPECT_THROW(VMD(dir.path.string()), std::runtime_error);  // a folder cannot be read
}

// Remembered names must never stand in for a field that differs in any byte, whatever its width.
TEST(VmdFormat, NameDecoderMatchesDirectDecodingForEveryWidth) {
    // 12 bytes of double-byte text, 3 of padding and 8 letters make 23 bytes, so the widths run
    // from 0 to 23 and some of them split a double-byte character.
    const std::string base = VmdWriter::Sjis("右つま先ＩＫ") + std::string("\0\xfd\xfd", 3) + "abcdefgh";
    // One decoder serves all 300 fields, so names remembered from earlier widths and changes are
    // still there to be confused with later ones.
    RendoVMDReader::NameDecoder decoder;
    for (size_t width = 0; width <= base.size(); ++width) {
        // The last round, with changed equal to width, leaves the field as it is.
        for (size_t changed = 0; changed <= width; ++changed) {
            std::string field = base.substr(0, width);
            if (changed < width) field[changed] = static_cast<char>(field[changed] ^ 0x01);
            std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(field.data()), field.size());
            // The reference result is computed anew from the bytes for each field and does not
            // involve the decoder.
            std::string expected = RendoVMDReader::TrimNameField(engine::TextEncoding::GetEncoding(932).GetString(raw));
            EXPECT_EQ(decoder.Decode(raw), expected) << "width " << width << ", byte " << changed;
            // The second call may be answered from memory and has to give the same text as the
            // first.
            EXPECT_EQ(decoder.Decode(raw), expected) << "again: width " << width << ", byte " << changed;
        }
    }
}

// The primitives the two readers share, the texture references, the bone copy and the small helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unordered_set>

#include "ByteWriter.h"
#include "TestApp.h"
#include "engine/GameObject.h"
#include "engine/BinaryReader.h"
#include "model/ByteArrayReader.h"
#include "model/MMDFileParseException.h"
#include "model/MMDReaderUtil.h"
#include "model/MMDTextureUtil.h"
#include "model/RawMMDModel.h"
#include "model/ThreadBuffer.h"
#include "model/TransformExtensions.h"
#include "model/Utils.h"

using Figura::Util::MMDReaderUtil;
using testsupport::ByteWriter;

// Covers the two string forms: a fixed field cut at its first NUL, and a text with a 32-bit length
// in front. The positions matter as much as the text, since each read must leave the reader at the
// next field.
TEST(MMDReaderUtil, Strings) {
    ByteWriter w;
    w.Fixed({'a', 'b', 'c', 0, 'x', 'y'}, 20);
    w.I32(0);
    w.I32(-1);
    engine::BinaryReader r(w.bytes);
    EXPECT_EQ(MMDReaderUtil::ReadStringFixedLength(r, 20, engine::TextEncoding::UTF8()), "abc");
    // Stopping at the NUL would leave the reader at 4 and turn the padding into the next value.
    EXPECT_EQ(r.Position(), 20u);  // all 20 bytes consumed
    EXPECT_EQ(MMDReaderUtil::ReadSizedString(r, engine::TextEncoding::UTF8()), "");
    EXPECT_EQ(r.Position(), 24u);
    try {
        MMDReaderUtil::ReadSizedString(r, engine::TextEncoding::UTF8());
        FAIL();
    } catch (const Figura::Reader::MMDFileParseException& e) {
        EXPECT_STREQ(e.what(), "pmx string length is negative");
    }
    ByteWriter big;
    // No text follows the length, so the read must notice the shortage instead of returning a
    // shorter string.
    big.I32(1000);  // more bytes than remain
    engine::BinaryReader b(big.bytes);
    EXPECT_THROW(MMDReaderUtil::ReadSizedString(b, engine::TextEncoding::UTF8()), engine::EndOfStreamException);
}

// Runs five readers over one stream of 15 floats: 3, 2, 4, 3 and 3. Their calls must keep the
// order of the writes, and the end check shows that together they took exactly that many.
TEST(MMDReaderUtil, VectorsAndColours) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    ByteWriter w;
    for (float f : {nan, inf, 1.0f}) w.F32(f);            // ReadVector3
    for (float f : {nan, 2.0f}) w.F32(f);                  // ReadVector2
    for (float f : {1.0f, -2.0f, nan, 4.0f}) w.F32(f);     // ReadQuaternion
    for (float f : {nan, 0.5f, 0.25f}) w.F32(f);           // ReadColor without alpha: NaN kept
    for (float f : {-1.0f, 2.0f, 3.0f}) w.F32(f);          // ReadRawCoordinateVector3
    engine::BinaryReader r(w.bytes);
    auto v = MMDReaderUtil::ReadVector3(r);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, inf);
    EXPECT_FLOAT_EQ(v.z, -0.08f);
    auto v2 = MMDReaderUtil::ReadVector2(r);
    // Two-component vectors get the NaN replacement but neither scaling nor a sign change.
    EXPECT_EQ(v2.x, 0.0f);
    EXPECT_EQ(v2.y, 2.0f);
    auto q = MMDReaderUtil::ReadQuaternion(r);
    EXPECT_EQ(q.x, -1.0f);
    EXPECT_EQ(q.y, -2.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 4.0f);
    auto c = MMDReaderUtil::ReadColor(r, false);
    // Colours skip the NaN replacement. std::isnan is needed because NaN does not equal itself.
    EXPECT_TRUE(std::isnan(c.r));
    EXPECT_EQ(c.a, 1.0f);
    auto s = MMDReaderUtil::ReadRawCoordinateVector3(r);
    // -1 stays negative and 3 stays positive: this variant scales but does not mirror.
    EXPECT_FLOAT_EQ(s.x, -0.08f);
    EXPECT_FLOAT_EQ(s.z, 0.24f);
    EXPECT_TRUE(MMDReaderUtil::Eof(r));
    // Compared exactly, with no tolerance: this is the float nearest to 0.08, and every converted
    // position depends on it.
    EXPECT_EQ(MMDReaderUtil::WorldSizeAmplifier, 0.07999999821186066f);
}

// The two index readers differ only at size 1, where a plain index is signed (0xC8 is 200 - 256 =
// -56) and a vertex index is not. At size 2 both are unsigned, so FF FF is 65535, and at size 4
// both are signed.
TEST(MMDReaderUtil, Indices) {
    struct Case {
        int size;
        std::vector<std::uint8_t> bytes;
        int index, vertexIndex;
    };
    const Case cases[] = {
        {1, {0xC8}, -56, 200},
        {1, {0xFF}, -1, 255},
        {2, {0xFF, 0xFF}, 65535, 65535},
        {2, {0x34, 0x12}, 0x1234, 0x1234},
        {4, {0xFF, 0xFF, 0xFF, 0xFF}, -1, -1},
        {4, {0x01, 0x02, 0x03, 0x04}, 0x04030201, 0x04030201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Two readers over the same bytes, because each read moves its own position forward.
        engine::BinaryReader a(c.bytes), b(c.bytes);
        EXPECT_EQ(MMDReaderUtil::ReadIndex(a, c.size), c.index);
        EXPECT_EQ(MMDReaderUtil::ReadVertexIndex(b, c.size), c.vertexIndex);
        EXPECT_TRUE(MMDReaderUtil::Eof(a));
    }
    std::vector<std::uint8_t> three{1, 2, 3};
    engine::BinaryReader r(three);
    try {
        MMDReaderUtil::ReadIndex(r, 3);
        FAIL();
    } catch (const Figura::Reader::MMDFileParseException& e) {
        EXPECT_STREQ(e.what(), "invalid index size: 3");
    }
}

TEST(ThreadBuffer, KeptForTheThreadsNextUseAndLentOnce) {
    using Figura::Util::ThreadBuffer;
    {
        // A buffer over the limit is freed rather than kept (whatever reads ran before on the thread).
        ThreadBuffer large;
        // The second argument is how many bytes to carry over. Going one byte past the limit
        // leaves the thread with no kept buffer, which the zero capacity checked next relies on.
        large.Reserve(ThreadBuffer::KeptLimit + 1, 0);
    }
    // Only an address to compare with later. It owns nothing and is not read through.
    const std::uint8_t* kept = nullptr;
    {
        ThreadBuffer first;
        EXPECT_EQ(first.Capacity(), 0u);
        first.Reserve(100, 0);
        std::memcpy(first.Data(), "abcdef", 6);
        // Growing keeps the bytes asked for; every buffer starts on a page.
        first.Reserve(9000, 6);
        EXPECT_EQ(std::memcmp(first.Data(), "abcdef", 6), 0);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first.Data()) % ThreadBuffer::Alignment, 0u);
        kept = first.Data();
        // A second use while the first is under way gets a buffer of its own.
        ThreadBuffer nested;
        // Were the buffer shared, the nested use would start with capacity 9000 and overwrite the
        // outer one's data.
        EXPECT_EQ(nested.Capacity(), 0u);
        nested.Reserve(10, 0);
        EXPECT_NE(nested.Data(), first.Data());
    }
    {
        ThreadBuffer again;
        // Locals are destroyed in reverse order, so nested went first and first last. The buffer
        // kept for the thread is the one from first.
        EXPECT_EQ(again.Data(), kept);
        // The capacity is the size asked for, not rounded up to a page.
        EXPECT_EQ(again.Capacity(), 9000u);
        again.Reserve(50, 0);  // smaller: the same buffer
        EXPECT_EQ(again.Data(), kept);
    }
}

TEST(MMDTextureUtil, GlobalToons) {
    using Figura::Util::MMDTextureUtil;
    // The list starts with toon0.bmp, which no index returns. Index 0 gives toon01.bmp and 9 gives
    // toon10.bmp; outside 0 to 9 the reference is empty.
    EXPECT_EQ(MMDTextureUtil::GlobalToonNames().front(), "toon0.bmp");
    EXPECT_EQ(MMDTextureUtil::GetGlobalToon(0, "")->TexturePath, "toon01.bmp");
    EXPECT_EQ(MMDTextureUtil::GetGlobalToon(9, "ignored")->TexturePath, "toon10.bmp");
    EXPECT_FALSE(MMDTextureUtil::GetGlobalToon(10, ""));
    EXPECT_FALSE(MMDTextureUtil::GetGlobalToon(-1, ""));
}

TEST(MMDTexture, EqualityIsOrdinalByPath) {
    using Figura::Material::MMDTexture;
    MMDTexture a("tex/Face.png"), b("tex/Face.png"), c("tex/face.png");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_NE(a, c);
    EXPECT_EQ(MMDTexture().GetHashCode(), 0u);
    // a and b collapse into one entry only if equal paths also hash alike. The path differing in
    // case stays apart, which leaves two.
    std::unordered_set<MMDTexture> set{a, b, c};
    EXPECT_EQ(set.size(), 2u);
}

TEST(Bone, CopyOfCopiesTheIkLinks) {
    using namespace Figura::Model;
    Bone bone;
    bone.Name = "足ＩＫ";
    bone.ChildBoneVal.Index = 4;
    bone.IkInfoVal = IkInfo{3, 40, 0.5f, {IkLink{1, true, {}, {}}, IkLink{2, false, {}, {}}, IkLink{5, false, {}, {}}}};
    Bone copy = Bone::CopyOf(bone);
    // The push would also show in the original if the links were shared. The check below still
    // finds three there.
    copy.IkInfoVal->IkLinks.push_back({});  // the copy's link array is its own
    copy.ChildBoneVal.Index = 0;
    EXPECT_EQ(bone.IkInfoVal->IkLinks.size(), 3u);
    EXPECT_EQ(copy.IkInfoVal->IkLinks[2].LinkIndex, 5);
    EXPECT_EQ(copy.IkInfoVal->IkTargetIndex, 3);
    EXPECT_EQ(bone.ChildBoneVal.Index, 4);
    EXPECT_EQ(copy.Name, "足ＩＫ");
    Bone noIk;
    // CopyOf needs a bone with IK data, so callers have to test IkInfoVal first.
    EXPECT_THROW(Bone::CopyOf(noIk), std::logic_error);
}

TEST(Rendo3DUtils, ConversionsAndByteReads) {
    using Figura::Rendo3D::ByteArrayReader;
    using Figura::Rendo3D::Utils;
    std::vector<std::uint8_t> bgra{10, 20, 30, 40, 1, 2, 3};
    // Four bytes make a colour, with blue and red swapped and each divided by 255: 10, 20, 30, 40
    // gives red 30/255 and blue 10/255.
    auto colors = Utils::Bgra32ToColors(bgra);
    ASSERT_EQ(colors.size(), 1u);  // the trailing 3 bytes are ignored
    EXPECT_EQ(colors[0], engine::Color(30 / 255.0f, 20 / 255.0f, 10 / 255.0f, 40 / 255.0f));
    std::vector<float> uv{0.25f, 0.25f, 1.0f, 0.0f};
    // Takes the flat list in pairs and replaces v with 1 - v: 0.25 becomes 0.75 and 0 becomes 1.
    auto flipped = Utils::MmdUvToRendoUv(uv);
    EXPECT_FLOAT_EQ(flipped[0].y, 0.75f);
    EXPECT_FLOAT_EQ(flipped[1].y, 1.0f);

    std::vector<std::uint8_t> data{0xFE, 0xFF, 0x01, 0x00, 0x00, 0x80};
    int offset = 0;
    // Each read moves offset past what it took, 2 and then 4 bytes. FE FF is 0xFFFE with the low
    // byte first, which is -2 as a signed short.
    EXPECT_EQ(ByteArrayReader::ReadShort(data, offset), -2);
    EXPECT_EQ(ByteArrayReader::ReadUInt(data, offset), 0x80000001u);
    EXPECT_EQ(offset, 6);
    EXPECT_THROW(ByteArrayReader::ReadUShort(data, offset), std::out_of_range);
    // Two bytes remain from here, enough for a short but not for an int, so the check must cover
    // the whole width and not just the first byte.
    offset = 4;
    EXPECT_THROW(ByteArrayReader::ReadInt(data, offset), std::out_of_range);
}

TEST(Rendo3DUtils, DisposeIgnoreExceptionLogsWhatTheDisposalThrows) {
    struct Resource {
        int disposed = 0;
        bool fail = false;
        void Dispose() {
            // Counts before throwing, so a count of 1 on the failing resource proves that Dispose
            // was reached and its exception swallowed afterwards.
            ++disposed;
            if (fail) throw std::runtime_error("busy");
        }
    };
    using Figura::Rendo3D::Utils;
    engine::LogCapture log;
    // The cast gives the template a type to deduce, which a bare nullptr would not. A null
    // resource is skipped without an error.
    Utils::DisposeIgnoreException(static_cast<Resource*>(nullptr));
    auto ok = std::make_shared<Resource>();
    Utils::DisposeIgnoreException(ok);
    EXPECT_EQ(ok->disposed, 1);
    Resource failing{0, true};
    EXPECT_NO_THROW(Utils::DisposeIgnoreException(&failing));
    EXPECT_EQ(failing.disposed, 1);
    EXPECT_TRUE(log.Contains("busy"));
}

// A transform set from a scaled, turned and moved matrix gives that matrix back.
TEST(TransformExtensions, FromMatrixTakesScaleRotationAndPosition) {
    TestApp app;
    auto* object = engine::GameObject::Create("Bone");
    // A turn about all three axes, so that a swapped axis or a wrong sign cannot cancel out. The
    // scale is uniform, so each axis of the matrix has length 2.
    const engine::Quaternion turn = engine::Quaternion::Euler(30, 60, -20);
    const auto matrix = engine::Matrix4x4::TRS({1, 2, 3}, turn, {2, 2, 2});
    Figura::Util::TransformExtensions::FromMatrix(*object->transform(), matrix);
    EXPECT_EQ(object->transform()->position(), engine::Vector3(1, 2, 3));
    EXPECT_EQ(object->transform()->rotation(), turn);
    EXPECT_EQ(object->transform()->localScale(), engine::Vector3(2, 2, 2));
}

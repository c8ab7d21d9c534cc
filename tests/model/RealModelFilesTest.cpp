// The readers on real model files made by others, and on damaged copies of them.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "ModelFixtures.h"
#include "engine/BinaryReader.h"
#include "model/MMDFileParseException.h"
#include "model/ModelReader.h"
#include "model/PMDReader.h"
#include "model/PMXReader.h"
#include "model/BitmapLoader.h"
#include "model/TargaImage.h"

using namespace Figura::Model;
using namespace Figura::Reader;

namespace {

// The counts, names and pixels expected below belong to exactly these two files, one for the PMX
// reader and one for the PMD reader. Swapping a file means renewing those numbers.
const char* const kUniform = "models/school-uniform/School Uniform Miku.pmx";
const char* const kMikuPmd = "models/miku-v2/miku_v2.pmd";

// Goes through the public loader with a default configuration. The damage tests further down
// choose a reader themselves and feed it bytes from memory.
std::shared_ptr<RawMMDModel> Load(const std::string& path) {
    return ModelReader::LoadMmdModel(path, ModelReadConfig{});
}

// Gathers seven list sizes so that one comparison covers a whole model. The fields are filled by
// position and share one type, so a swapped pair would still compile; keep CountsOf and the
// expected values in this order.
struct Counts {
    std::size_t vertices, triangleIndexes, parts, bones, morphs, rigidbodies, joints;
    bool operator==(const Counts&) const = default;
};
// Lets GoogleTest print readable counts when a comparison fails, instead of a byte dump.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "{v " << c.vertices << ", i " << c.triangleIndexes << ", m " << c.parts << ", b " << c.bones
              << ", mo " << c.morphs << ", r " << c.rigidbodies << ", j " << c.joints << "}";
}
Counts CountsOf(const RawMMDModel& m) {
    return {m.Vertices.size(), m.TriangleIndexes.size(), m.Parts.size(), m.Bones.size(),
            m.Morphs.size(),   m.Rigidbodies.size(),     m.Joints.size()};
}

}  // namespace

TEST(RealModelFiles, UniformPmxCountsAndNames) {
    PARLORA_REQUIRE_FIXTURE(path, kUniform);
    auto m = Load(path);
    // 95961 indexes are 31987 whole triangles.
    EXPECT_EQ(CountsOf(*m), (Counts{23583, 95961, 29, 317, 82, 178, 229}));
    EXPECT_EQ(m->Name, "Uniform Miku");
    EXPECT_EQ(m->Bones[0].Name, "操作中心");
    EXPECT_EQ(m->Bones[2].Name, "センター");
    EXPECT_EQ(m->Bones[6].Name, "右足ＩＫ");
    EXPECT_EQ(m->Parts[0].Material.Name, "肌");
    EXPECT_EQ(m->Parts[4].Material.Name, "face00");
    EXPECT_EQ(m->Morphs[0].Name, "まばたき");
    EXPECT_EQ(m->Morphs[5].Name, "ｳｨﾝｸ２右");
    EXPECT_EQ(m->Rigidbodies[0].Name, "右ひじ");
    EXPECT_EQ(m->Joints[0].Name, "右髪２");

    // Every face index names a vertex, and the parts cover the index array in order.
    std::size_t shift = 0;
    for (const Part& part : m->Parts) {
        // Each part must start where the previous ones end: if part 0 holds 300 indexes, part 1
        // has to have a BaseShift of 300. A gap or an overlap shows up at the first part that is
        // off, and the total after the loop catches indexes left over at the end.
        EXPECT_EQ(static_cast<std::size_t>(part.BaseShift), shift);
        shift += static_cast<std::size_t>(part.TriangleIndexNum);
    }
    EXPECT_EQ(shift, m->TriangleIndexes.size());
    // The cast turns a negative index into a huge number, so one comparison covers both ends of
    // the range. ASSERT stops at the first bad index rather than printing thousands of failures.
    for (int index : m->TriangleIndexes) ASSERT_LT(static_cast<std::size_t>(index), m->Vertices.size());
    // Parents are valid or -1; the 2-byte "none" of a rigid body stays 65535 or names a bone.
    for (const Bone& b : m->Bones) EXPECT_LT(b.ParentIndex, static_cast<int>(m->Bones.size()));
    for (const MMDRigidBody& r : m->Rigidbodies)
        EXPECT_TRUE(r.AssociatedBoneIndex == 65535 || r.AssociatedBoneIndex < static_cast<int>(m->Bones.size()));

    std::set<MorphType> types;
    for (const Morph& morph : m->Morphs) types.insert(morph.Type);
    // A set drops repeats, so this pins down which kinds of morph occur, not how many of each.
    EXPECT_EQ(types, (std::set<MorphType>{MorphType::MorphTypeVertex, MorphType::MorphTypeMaterial}));
}

TEST(RealModelFiles, MikuPmdCountsNamesAndTail) {
    PARLORA_REQUIRE_FIXTURE(path, kMikuPmd);
    auto m = Load(path);
    EXPECT_EQ(CountsOf(*m), (Counts{12354, 68883, 17, 140, 31, 45, 27}));
    EXPECT_EQ(m->Name, "初音ミク");
    // A PMD file keeps its English names in an optional section behind the main lists, so the
    // NameEn checks also show that the reader got that far and matched the names to the right
    // bones and morphs.
    EXPECT_EQ(m->NameEn, "Miku Hatsune");
    EXPECT_EQ(m->Bones[0].Name, "センター");
    EXPECT_EQ(m->Bones[0].NameEn, "center");
    // PMD stores a parent in two bytes, and 65535 is the "none" value. The reader passes it on as
    // it is, without turning it into -1, so code that uses ParentIndex has to test the upper bound
    // as well.
    EXPECT_EQ(m->Bones[0].ParentIndex, 65535);
    EXPECT_EQ(m->Bones[1].Name, "上半身");
    EXPECT_EQ(m->Bones[1].NameEn, "upper body");
    EXPECT_EQ(m->Morphs[0].Name, "base");
    EXPECT_EQ(m->Morphs[0].NameEn, "base");
    EXPECT_EQ(m->Morphs[1].Name, "真面目");
    EXPECT_EQ(m->Morphs[1].NameEn, "serious");
    EXPECT_EQ(m->Rigidbodies[0].Name, "頭");

    // The toon list is present: toon number 0 is its first entry.
    ASSERT_TRUE(m->Parts[0].Material.Toon);
    EXPECT_EQ(m->Parts[0].Material.Toon->TexturePath, "toon01.bmp");
    EXPECT_EQ(m->Parts[1].Material.Toon->TexturePath, "toon03.bmp");

    // Every IK bone has its IK record; the two knees carry the limit.
    int ikBones = 0, kneeLinks = 0;
    for (const Bone& b : m->Bones) {
        // Bones without inverse kinematics have a record too; an empty link list is what marks
        // them, and the count below relies on that.
        ASSERT_TRUE(b.IkInfoVal);
        if (!b.IkInfoVal->IkLinks.empty()) ++ikBones;
        // HasLimit adds 1 when set and 0 when not, so the sum is the number of limited links.
        for (const IkLink& l : b.IkInfoVal->IkLinks) kneeLinks += l.HasLimit;
    }
    EXPECT_EQ(ikBones, 7);
    EXPECT_EQ(kneeLinks, 2);
    // Bodies without a bone are ghosts attached to the centre bone.
    int ghosts = 0;
    for (const MMDRigidBody& r : m->Rigidbodies) {
        if (r.Type == RigidBodyType::RigidTypePhysicsGhost) {
            ++ghosts;
            EXPECT_EQ(r.AssociatedBoneIndex, 0);
        }
    }
    EXPECT_EQ(ghosts, 4);
    // Face morph offsets point at real vertices once rebased on the base morph.
    for (const Morph& morph : m->Morphs)
        for (const auto& d : morph.Datas<VertexMorphData>())
            ASSERT_LT(static_cast<std::size_t>(d.VertexIndex), m->Vertices.size());
}

TEST(RealModelFiles, SmallPmxFiles) {
    struct Case {
        const char* file;
        Counts counts;
        std::vector<std::string> bones;
    };
    // The numbers follow the field order of Counts: constraint_test.pmx has 48 vertices, 72
    // indexes, 2 parts, 2 bones, no morphs, 2 rigid bodies and 1 joint. The bone names are
    // complete and in file order, which need not follow the numbers in the names, as the first
    // case shows.
    const Case cases[] = {
        {"bone_flag_test.pmx", {0, 0, 0, 3, 0, 0, 0}, {"センター", "新規ボーン2", "新規ボーン1"}},
        {"bone_hierarchy_test.pmx", {0, 0, 0, 5, 0, 0, 0}, {"root", "bone1", "bone2", "bone3", "新規ボーン1"}},
        {"bone_hierarchy_test2.pmx", {0, 0, 0, 3, 0, 0, 0}, {"センター", "新規ボーン1", "新規ボーン2"}},
        {"constraint_test.pmx", {48, 72, 2, 2, 0, 2, 1}, {"センター", "新規ボーン1"}},
        {"matcap_sample.pmx", {2452, 14700, 1, 2, 0, 0, 0}, {"センター", "Sphere"}},
        {"uv_morph_test.pmx", {24, 36, 1, 2, 0, 0, 0}, {"センター", "Box"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PARLORA_REQUIRE_FIXTURE(path, std::string("models/small/") + c.file);
        auto m = Load(path);
        EXPECT_EQ(CountsOf(*m), c.counts);
        // Has to stop the test on a mismatch, because the loop below indexes the model's bones by
        // the expected length.
        ASSERT_EQ(m->Bones.size(), c.bones.size());
        for (std::size_t i = 0; i < c.bones.size(); ++i) EXPECT_EQ(m->Bones[i].Name, c.bones[i]);
    }
    PARLORA_REQUIRE_FIXTURE(constraint, "models/small/constraint_test.pmx");
    auto m = Load(constraint);
    EXPECT_EQ(m->Rigidbodies[0].Name, "新規剛体1");
    EXPECT_EQ(m->Joints[0].Name, "新規Joint1");
    PARLORA_REQUIRE_FIXTURE(matcap, "models/small/matcap_sample.pmx");
    auto sphere = Load(matcap);
    // The test accepts the image in either texture slot; what matters is that the reader did not
    // lose it.
    ASSERT_TRUE(sphere->Parts[0].Material.Texture || sphere->Parts[0].Material.SubTexture);
}

namespace {

// The ways a read may end without failing a test: a model, or one of three kinds of exception.
// Others, such as a failed allocation, are not caught in ReadBytes and reach GoogleTest as a
// failure.
enum class Outcome { Model, FormatError, EndOfStream, RangeError };

// Reads the bytes as the given format; any exception other than the readers' own fails the test.
Outcome ReadBytes(ModelReader& reader, std::span<const std::uint8_t> bytes) {
    engine::BinaryReader in(bytes);
    try {
        // The model is dropped, as the callers need to know just that the read came to an end.
        reader.Read(in, ModelReadConfig{});
        return Outcome::Model;
    } catch (const MMDFileParseException&) {
        return Outcome::FormatError;
    } catch (const engine::EndOfStreamException&) {
        return Outcome::EndOfStream;
    } catch (const std::out_of_range&) {
        return Outcome::RangeError;
    }
}

// Returns cut-off lengths, all shorter than the file. For size 1000 and 200 samples these are 0 to
// 63, then 200 random values from 0 to 999, then 999 down to 992, so 272 in all, with repeats
// possible. The size must not be zero, or size - 1 would wrap around to a huge bound.
std::vector<std::size_t> SamplePrefixLengths(std::size_t size, std::size_t samples) {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n < 64 && n < size; ++n) lengths.push_back(n);  // the headers closely
    // The fixed seed gives the same lengths on each run of a build, so a failing prefix can be
    // reproduced.
    std::mt19937 rng(1234);
    std::uniform_int_distribution<std::size_t> any(0, size - 1);
    for (std::size_t i = 0; i < samples; ++i) lengths.push_back(any(rng));
    for (std::size_t i = 1; i <= 8 && i <= size; ++i) lengths.push_back(size - i);
    return lengths;
}

}  // namespace

TEST(RealModelFiles, EveryPrefixFailsCleanly) {
    for (const char* file : {kUniform, kMikuPmd, "models/small/constraint_test.pmx"}) {
        SCOPED_TRACE(file);
        PARLORA_REQUIRE_FIXTURE(path, file);
        std::vector<std::uint8_t> bytes = ModelReader::ReadAllBytes(path);
        bool pmd = ModelReader::LowerExtension(path) == ".pmd";
        PMXReader pmx;
        PMDReader pmdReader;
        // The cast gives both branches a common type, so the loop can work through the base class.
        // The extension decides the reader because the bytes go straight to it, without the loader
        // in between.
        ModelReader& reader = pmd ? static_cast<ModelReader&>(pmdReader) : pmx;
        for (std::size_t n : SamplePrefixLengths(bytes.size(), 200)) {
            // The span is a shorter view of the same buffer, so no prefix is copied.
            Outcome o = ReadBytes(reader, std::span(bytes.data(), n));
            // A PMX prefix never makes a model; a PMD one only where an optional section starts.
            if (!pmd) {
                EXPECT_NE(o, Outcome::Model) << "prefix " << n;
            }
        }
        // The same reader object has just gone through all the cut-off reads. It must still read
        // the whole file, so a failed read may not leave state behind that spoils the next one.
        EXPECT_EQ(ReadBytes(reader, bytes), Outcome::Model);
    }
}

TEST(RealModelFiles, FlippedBytesFailCleanlyOrRead) {
    for (const char* file : {kUniform, kMikuPmd}) {
        SCOPED_TRACE(file);
        PARLORA_REQUIRE_FIXTURE(path, file);
        const std::vector<std::uint8_t> original = ModelReader::ReadAllBytes(path);
        bool pmd = ModelReader::LowerExtension(path) == ".pmd";
        PMXReader pmx;
        PMDReader pmdReader;
        ModelReader& reader = pmd ? static_cast<ModelReader&>(pmdReader) : pmx;
        // A fixed seed again, so that the same bits are flipped on each run.
        std::mt19937 rng(99);
        std::uniform_int_distribution<std::size_t> at(0, original.size() - 1);
        std::uniform_int_distribution<int> bit(0, 7);
        // Damage concentrated where counts and sizes live (the first kilobytes), and spread over
        // the whole file.
        std::uniform_int_distribution<std::size_t> early(0, std::min<std::size_t>(original.size(), 4096) - 1);
        for (int round = 0; round < 60; ++round) {
            // Each round starts from a fresh copy, so damage does not pile up over the rounds.
            std::vector<std::uint8_t> bytes = original;
            for (int k = 0; k < 4; ++k) {
                // Odd rounds pick positions in the whole file, even rounds in its first 4096
                // bytes, which makes 30 rounds of each.
                std::size_t pos = round % 2 ? at(rng) : early(rng);
                // Flips a single bit: with bit 3 the mask is 8, and 0x41 becomes 0x49.
                bytes[pos] ^= static_cast<std::uint8_t>(1 << bit(rng));
            }
            // The outcome is not compared, because a flipped bit in a name or a coordinate can
            // still give a readable model. The check is that no other kind of exception escapes.
            ReadBytes(reader, bytes);
        }
        // Huge values over the header and the first count (PMD: the vertex count after its
        // 283 header bytes) throw before anything is allocated.
        std::vector<std::size_t> positions;
        for (std::size_t pos = 0; pos < 64; ++pos) positions.push_back(pos);
        // The four bytes written below start at 279 to 289, so they slide across the vertex count
        // at 283 to 286 and cover it exactly when pos is 283.
        if (pmd)
            for (std::size_t pos = 279; pos < 290; ++pos) positions.push_back(pos);
        for (std::size_t pos : positions) {
            std::vector<std::uint8_t> damaged = original;
            // Together with the next line this writes FF FF FF 7F, which is 2147483647 in
            // little-endian order, the largest positive 32-bit int. A reader that reserved memory
            // for such a count before looking at the remaining bytes would fail here.
            damaged[pos] = damaged[pos + 1] = damaged[pos + 2] = 0xFF;
            damaged[pos + 3] = 0x7F;
            ReadBytes(reader, damaged);
        }
    }
}

TEST(RealModelFiles, TexturesOfTheModelsDecode) {
    using Figura::Rendo3D::ImageLoader::TargaImage;
    struct Tga {
        const char* file;
        int side;
    };
    for (Tga t : {Tga{"body02_MikuAp.tga", 512}, Tga{"face_MikuAp2.tga", 1024}, Tga{"hoho75.tga", 256},
                  Tga{"rts.tga", 512}, Tga{"wing_MikuAp.tga", 512}}) {
        SCOPED_TRACE(t.file);
        PARLORA_REQUIRE_FIXTURE(path, std::string("models/school-uniform/") + t.file);
        auto tex = TargaImage::LoadTargaImage(path);
        EXPECT_EQ(tex->width(), t.side);
        EXPECT_EQ(tex->height(), t.side);
        EXPECT_EQ(tex->format(), engine::TextureFormat::RGBA32);
    }
    // Pixels as ImageMagick decodes them (coordinates from the top left).
    PARLORA_REQUIRE_FIXTURE(face, "models/school-uniform/face_MikuAp2.tga");
    auto faceTex = TargaImage::LoadTargaImage(face);  // run-length encoded, 1024 x 1024
    // GetPixel counts rows from the bottom while the reference counts from the top, so top row 0
    // is y = 1023 and row 37 is y = 1023 - 37 = 986.
    EXPECT_EQ(engine::Color32(faceTex->GetPixel(0, 1023)), engine::Color32(246, 201, 196, 255));
    EXPECT_EQ(engine::Color32(faceTex->GetPixel(100, 1023 - 37)), engine::Color32(245, 199, 195, 255));
    EXPECT_EQ(engine::Color32(faceTex->GetPixel(10, 1023 - 120)), engine::Color32(254, 221, 208, 255));
    PARLORA_REQUIRE_FIXTURE(hoho, "models/school-uniform/hoho75.tga");
    // A fully transparent pixel, which shows that the file's alpha channel reaches the texture.
    EXPECT_EQ(engine::Color32(TargaImage::LoadTargaImage(hoho)->GetPixel(100, 255 - 37)).a, 0);

    for (const char* file : {"models/school-uniform/TN01.bmp", "models/school-uniform/body00_s.bmp",
                             "models/school-uniform/stripes.bmp", "models/school-uniform/toon_skin.bmp",
                             "models/school-uniform/SP02.spa", "models/school-uniform/metal.sph",
                             "models/miku-v2/eyeM2.bmp"}) {
        SCOPED_TRACE(file);
        PARLORA_REQUIRE_FIXTURE(path, file);
        // The .spa and .sph files in this list hold bitmap data, so the loader has to go by the
        // content and not by the extension. The last check of this test is the reverse case.
        auto image = BitmapLoader::LoadFromFile(path);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Pixels().size(), static_cast<std::size_t>(image->Width() * image->Height()));
    }
    PARLORA_REQUIRE_FIXTURE(eye, "models/miku-v2/eyeM2.bmp");
    auto eyeImage = BitmapLoader::LoadFromFile(eye);
    ASSERT_EQ(eyeImage->Width(), 128);
    // Pixels are stored with the bottom row first. In this 128 x 128 image, (100, 37) from the top
    // is index (127 - 37) * 128 + 100 = 11620.
    auto at = [&](int x, int yFromTop) { return engine::Color32(eyeImage->Pixels()[static_cast<std::size_t>((127 - yFromTop) * 128 + x)]); };
    EXPECT_EQ(at(0, 0), engine::Color32(47, 137, 150, 255));
    EXPECT_EQ(at(100, 37), engine::Color32(77, 154, 165, 255));
    // A PNG named .spa is not a bitmap.
    PARLORA_REQUIRE_FIXTURE(png, "models/school-uniform/mic_s.spa");
    // The refusal comes back as an empty result, not as an exception.
    EXPECT_FALSE(BitmapLoader::LoadFromFile(png));
}

/*
 * Turns the bytes of a motion file into key records, converting positions and rotations to model
 * space on the way. Loading by path pulls the whole file into a buffer and passes a reader over it
 * to the stream load, which takes the sections in file order. Nothing in the data marks where a
 * section starts, so a record that consumes the wrong number of bytes shifts everything after it.
 * Sections append to the lists, and a failure part-way is logged with the records read so far
 * kept.
 */
#include "motion/VMD.h"

#include <cxxabi.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "model/ModelSpace.h"
#include "model/ThreadBuffer.h"
#include "engine/Debug.h"
#include "engine/TextEncoding.h"

namespace RendoVMDReader {

using Figura::Util::ModelSpace;

namespace {
// Little-endian values inside a record already read.
uint32_t UInt32At(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}
int32_t Int32At(const uint8_t* b) { return static_cast<int32_t>(UInt32At(b)); }
float SingleAt(const uint8_t* b) { return std::bit_cast<float>(UInt32At(b)); }
}  // namespace

engine::Vector3 Util::ReadVector3(BinaryReader& reader) {
    // Declarators in one declaration are evaluated left to right, so x, y and z leave the stream
    // in file order; as arguments of a single call their order would be unspecified.
    float x = reader.ReadSingle(), y = reader.ReadSingle(), z = reader.ReadSingle();
    return ModelSpace::MirrorPosition(x, y, z);
}

engine::Quaternion Util::ReadQuaternion(BinaryReader& reader) {
    float x = reader.ReadSingle(), y = reader.ReadSingle(), z = reader.ReadSingle(), w = reader.ReadSingle();
    return ModelSpace::MirrorRotation(x, y, z, w);
}

engine::Quaternion Util::ReadEulerQuaternion(BinaryReader& reader) {
    float x = reader.ReadSingle(), y = reader.ReadSingle(), z = reader.ReadSingle();
    return ModelSpace::MirrorEulerDegrees(x, y, z);
}

namespace {
// Four rows of 16 bytes; bytes 0, 4, 8 and 12 of a row are x1, y1, x2, y2.
void ReadBoneCurves(const uint8_t* rows, VMD::BoneKeyFrame::Interpolation& curves) {
    // The list order is the row order in the file: X starts at byte 0, Y at 16, Z at 32 and
    // Rotation at 48.
    for (BezierCurve* curve : {&curves.X, &curves.Y, &curves.Z, &curves.Rotation}) {
        (*curve)[0].X = static_cast<uint8_t>(rows[0]);
        (*curve)[0].Y = static_cast<uint8_t>(rows[4]);
        (*curve)[1].X = static_cast<uint8_t>(rows[8]);
        (*curve)[1].Y = static_cast<uint8_t>(rows[12]);
        rows += 16;
    }
}
}  // namespace

void VMD::BoneKeyFrame::Interpolation::Read(BinaryReader& reader) { ReadBoneCurves(reader.ReadBytes(64).data(), *this); }

void VMD::BoneKeyFrame::Read(BinaryReader& reader, NameDecoder& names) {
    // The whole record at once: a record cut by the end of the stream fails before any field is set.
    const uint8_t* p = reader.ReadBytes(BoneKeyFrameSize).data();
    names.Decode({p, 15}, Name);
    // Offsets follow the packed layout: 15 name bytes, 4 for the frame, 12 for the position, 16
    // for the rotation, then 64 curve bytes from offset 47, ending at 111.
    FrameNumber = Int32At(p + 15);
    Position = ModelSpace::MirrorPosition(SingleAt(p + 19), SingleAt(p + 23),
                                          SingleAt(p + 27));
    Rotation = ModelSpace::MirrorRotation(SingleAt(p + 31), SingleAt(p + 35),
                                          SingleAt(p + 39), SingleAt(p + 43));
    ReadBoneCurves(p + 47, BoneInterpolation);
}

void VMD::FaceKeyFrame::Read(BinaryReader& reader, NameDecoder& names) {
    const uint8_t* p = reader.ReadBytes(FaceKeyFrameSize).data();
    names.Decode({p, 15}, MorphName);
    FrameNumber = UInt32At(p + 15);
    Weight = SingleAt(p + 19);
}

void VMD::CameraKeyFrame::Interpolation::Read(BinaryReader& reader) {
    // Unlike the bone rows, a group holds both x values before both y values: bytes 20, 107, 30,
    // 90 give the points (20, 30) and (107, 90).
    for (BezierCurve* curve : {&X, &Y, &Z, &Rotation, &Distance, &Angle}) {
        auto group = reader.ReadBytes(4);
        (*curve)[0].X = static_cast<uint8_t>(group[0]);
        (*curve)[1].X = static_cast<uint8_t>(group[1]);
        (*curve)[0].Y = static_cast<uint8_t>(group[2]);
        (*curve)[1].Y = static_cast<uint8_t>(group[3]);
    }
}

void VMD::CameraKeyFrame::Read(BinaryReader& reader) {
    Frame = reader.ReadInt32();
    Distance = reader.ReadSingle();
    Position = Util::ReadVector3(reader);
    Rotation = Util::ReadEulerQuaternion(reader);
    CameraInterpolation.Read(reader);
    // Stored as an integer, so it is converted by value; ReadSingle would reinterpret its bits.
    Angle = static_cast<float>(reader.ReadInt32());
    Perspective = reader.ReadByte() != 0;
}

void VMD::LightKeyFrame::Read(BinaryReader& reader) {
    Frame = reader.ReadInt32();
    for (float& c : LightColor) c = reader.ReadSingle();
    Position = Util::ReadVector3(reader);
}

void VMD::SelfShadowKeyFrame::Read(BinaryReader& reader) {
    Frame = reader.ReadInt32();
    Type = reader.ReadByte();
    Distance = reader.ReadSingle();
}

void VMD::IKKeyFrame::Read(BinaryReader& reader, NameDecoder& names) {
    Frame = reader.ReadInt32();
    Display = reader.ReadByte() != 0;
    int32_t count = reader.ReadInt32();
    // A zero or negative count leaves the list empty, and the next record starts right after the
    // count.
    if (count <= 0) return;
    // The count is capped by what the stream can still hold: a count of 1000000 with 210 bytes
    // left reserves 10 entries, and the loop then fails on the eleventh read.
    IKEnable.reserve(std::min<size_t>(static_cast<size_t>(count), reader.Remaining() / IKEnableSize));
    for (int32_t i = 0; i < count; ++i) {
        VMDIKEnable entry;
        names.Decode(reader.ReadBytes(20), entry.IKName);
        entry.Enable = reader.ReadByte() != 0;
        IKEnable.push_back(std::move(entry));
    }
}

namespace {

// Reads a count and that many records into list. Space is reserved only for as many records as
// the remaining bytes can hold, so a hostile count costs nothing before the stream runs out.
template <typename Record, typename... Args>
void ReadList(BinaryReader& reader, std::vector<Record>& list, size_t minRecordSize, Args&... args) {
    int32_t count = reader.ReadInt32();
    if (count <= 0) return;
    list.reserve(list.size() + std::min<size_t>(static_cast<size_t>(count), reader.Remaining() / minRecordSize));
    // A record is built in place from the reader; if its constructor throws, that record is not
    // added and the earlier ones stay in the list.
    for (int32_t i = 0; i < count; ++i) list.emplace_back(reader, args...);
}

// Stable sort by key: sorts (key, position) pairs, then moves each record once.
template <typename Record, typename Key>
void StableSortBy(std::vector<Record>& list, Key key) {
    auto less = [&](const Record& a, const Record& b) { return key(a) < key(b); };
    // Input already in order skips the index and the second list.
    if (std::is_sorted(list.begin(), list.end(), less)) return;
    std::vector<std::pair<int64_t, size_t>> order(list.size());
    // The position breaks ties, which makes std::sort stable: keys 5, 3, 5 become (5,0), (3,1),
    // (5,2) and sort to (3,1), (5,0), (5,2). Widening to 64 bits holds both signed and unsigned
    // frame numbers without changing their order.
    for (size_t i = 0; i < list.size(); ++i) order[i] = {static_cast<int64_t>(key(list[i])), i};
    std::sort(order.begin(), order.end());
    std::vector<Record> sorted;
    sorted.reserve(list.size());
    for (const auto& entry : order) sorted.push_back(std::move(list[entry.second]));
    list = std::move(sorted);
}

std::string TypeName(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    // The demangler returns malloc memory, hence free as the deleter; if it fails, the mangled
    // name is returned.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

// Byte length of the first count characters of UTF-8 text, or npos when it has fewer.
size_t Utf8Prefix(const std::string& text, size_t count) {
    size_t i = 0;
    for (size_t n = 0; n < count; ++n) {
        if (i >= text.size()) return std::string::npos;
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the character, so one ASCII letter followed by one
        // three-byte character advances 4 bytes.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    // A last character cut short pushes the index past the end, which counts as too few
    // characters.
    return i <= text.size() ? i : std::string::npos;
}

}  // namespace

void VMD::LoadFromFile(const std::string& filePath) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(filePath.c_str(), "rb"), std::fclose);
    if (!file) throw std::runtime_error("Could not open file '" + filePath + "': " + std::strerror(errno));
    // One spare byte, so that reading a file of the size it claims ends without growing. The bytes
    // go to the thread's kept buffer: the records copy what they keep.
    size_t capacity = 1 << 16;
    struct stat info {};
    // A regular file of 1000 bytes gets 1001: the first read returns 1000 and the second, asking
    // for one more, returns 0 and ends the loop. Other inputs start at 64 KiB and double when
    // full.
    if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0)
        capacity = static_cast<size_t>(info.st_size) + 1;
    Figura::Util::ThreadBuffer bytes;
    bytes.Reserve(capacity, 0);
    size_t length = 0;
    for (;;) {
        if (length == bytes.Capacity()) bytes.Reserve(bytes.Capacity() * 2, length);
        size_t got = std::fread(bytes.Data() + length, 1, bytes.Capacity() - length, file.get());
        length += got;
        if (got == 0) break;
    }
    // A read of zero bytes means either end of file or an error, and only this check tells them
    // apart.
    if (std::ferror(file.get())) throw std::runtime_error("Could not read file '" + filePath + "'");
    file.reset();
    // The reader only views the buffer, so parsing has to finish before the buffer goes out of
    // scope.
    BinaryReader reader(std::span<const uint8_t>(bytes.Data(), length));
    LoadFromStream(reader);
}

void VMD::LoadFromStream(BinaryReader& reader) {
    // Decoded names are kept per thread from file to file: the same bone and morph names recur.
    thread_local NameDecoder names;
    names.Trim();
    try {
        // Exceptions from any section end here, so a truncated file keeps its complete records,
        // but a list cut short misses its sort and stays in file order.
        ReadSections(reader, names);
    } catch (const std::exception& e) {
        engine::Debug::LogError("VMD読み込みエラー" + TypeName(e) + ": " + e.what());
    }
}

void VMD::ReadSections(BinaryReader& reader, NameDecoder& names) {
    std::string header = engine::TextEncoding::GetEncoding(932).GetString(reader.ReadBytes(30));
    // The limit counts decoded characters, not bytes: 30 ASCII bytes pass, while 15 double-byte
    // characters are too few and abort the load before any list is filled.
    size_t prefix = Utf8Prefix(header, 20);
    if (prefix == std::string::npos)
        throw std::out_of_range("The header decodes to fewer than 20 characters.");
    Version = 0.0f;
    // A different signature is only logged; parsing continues with the same layout.
    if (header.compare(0, prefix, "Vocaloid Motion Data") != 0)
        engine::Debug::Log("読み込もうとしたファイルはVMDファイルではありません");

    names.Decode(reader.ReadBytes(20), MotionName);

    // Bone keys stay in file order, so code that needs them by frame must sort them itself.
    ReadList(reader, BoneKeyFrames, BoneKeyFrameSize, names);

    ReadList(reader, FaceKeyFrames, FaceKeyFrameSize, names);
    StableSortBy(FaceKeyFrames, [](const FaceKeyFrame& k) { return k.FrameNumber; });

    ReadList(reader, CameraFrames, CameraKeyFrameSize);
    StableSortBy(CameraFrames, [](const CameraKeyFrame& k) { return k.Frame; });

    ReadList(reader, LightFrames, LightKeyFrameSize);
    StableSortBy(LightFrames, [](const LightKeyFrame& k) { return k.Frame; });

    // A stream may end here or after the self-shadow section; that counts as complete, not as an
    // error.
    if (reader.Remaining() == 0) return;
    ReadList(reader, SelfShadowKeyFrames, SelfShadowKeyFrameSize);
    StableSortBy(SelfShadowKeyFrames, [](const SelfShadowKeyFrame& k) { return k.Frame; });

    if (reader.Remaining() == 0) return;
    ReadList(reader, IKFrames, IKKeyFrameMinSize, names);

    if (reader.Remaining() != 0) engine::Debug::Log("データの最後に不明な部分があります");
}

}  // namespace RendoVMDReader

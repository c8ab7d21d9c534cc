/*
 * Turns a loaded motion into per-bone and per-morph key lists and answers what holds at a given
 * frame. BuildGroups sorts the bone keys into groups that point into RawVMD, so the record must
 * stay in place while the groups are used. A lookup on a group leaves the surrounding keys in its
 * state fields, and InterporatePosition and InterporateRotation blend from those fields without
 * searching again. Playback that advances one frame at a time reuses the state of the frame
 * before, while other jumps run binary searches. Control therefore runs load, group, look up a
 * frame, then interpolate that same frame.
 */
#include "motion/VMDReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "engine/Mathf.h"
#include "engine/Worker.h"

namespace RendoVMDReader {

using BoneKeyFrame = VMD::BoneKeyFrame;
using FaceKeyFrame = VMD::FaceKeyFrame;
using engine::Quaternion;
using engine::Vector3;

namespace {

// A key carries a position unless its position is the zero vector (engine equality).
bool HasPosition(const BoneKeyFrame& key) { return key.Position != Vector3::zero; }

// First key whose frame is above frameNumber.
template <typename Key>
typename std::vector<const Key*>::const_iterator FirstAfter(const std::vector<const Key*>& keys, int64_t frameNumber) {
    // Needs the list in ascending frame order. With keys at 0, 10, 10 and 20, frame 10 yields the
    // key at 20, so the key just before the result is the last one on frame 10.
    return std::upper_bound(keys.begin(), keys.end(), frameNumber,
                            [](int64_t f, const Key* key) { return f < static_cast<int64_t>(key->FrameNumber); });
}

template <typename Key>
const Key* At(const std::vector<const Key*>& keys, typename std::vector<const Key*>::const_iterator it) {
    return it == keys.end() ? nullptr : *it;
}

// Last key whose frame is at or below frameNumber.
template <typename Key>
const Key* LastAtOrBefore(const std::vector<const Key*>& keys, int64_t frameNumber) {
    auto it = FirstAfter(keys, frameNumber);
    return it == keys.begin() ? nullptr : *(it - 1);
}

// First key whose frame equals frameNumber.
const BoneKeyFrame* FirstAt(const std::vector<const BoneKeyFrame*>& keys, int frameNumber) {
    // The lower bound picks the first of several keys on one frame, whereas LastAtOrBefore picks
    // the last of them.
    auto it = std::lower_bound(keys.begin(), keys.end(), frameNumber,
                               [](const BoneKeyFrame* key, int f) { return key->FrameNumber < f; });
    return it != keys.end() && (*it)->FrameNumber == frameNumber ? *it : nullptr;
}

// frameNumber is one after the previous lookup (computed without overflow).
bool FollowsPrevious(int frameNumber, int32_t previous) {
    return static_cast<int64_t>(frameNumber) == static_cast<int64_t>(previous) + 1;
}

}  // namespace

// ---- BoneKeyFrameGroup ----

const std::vector<std::string>& VMDReader::BoneKeyFrameGroup::StringBoneNames() {
    // Never destroyed: a worker still parsing while the program exits may read it.
    static const std::vector<std::string>& names = *new std::vector<std::string>{
        "全ての親", "センター", "グルーブ", "左足ＩＫ", "左つま先ＩＫ", "右足ＩＫ", "右つま先ＩＫ", "下半身",
        "上半身", "上半身2", "首", "頭", "左目", "右目", "両目", "左肩", "左腕", "左腕捩れ", "左ひじ",
        "左手首", "右肩", "右腕", "右腕捩れ", "右ひじ", "右手首", "左足", "左ひざ", "左足首", "左つま先",
        "右足", "右ひざ", "右足首", "右つま先", "左親指１", "左親指２", "左人指１", "左人指２", "左人指３",
        "左中指１", "左中指２", "左中指３", "左薬指１", "左薬指２", "左薬指３", "左小指１", "左小指２",
        "左小指３", "右親指１", "右親指２", "右人指１", "右人指２", "右人指３", "右中指１", "右中指２",
        "右中指３", "右薬指１", "右薬指２", "右薬指３", "右小指１", "右小指２", "右小指３",
    };
    return names;
}

namespace {

// A name reduced to its length and its first and last eight bytes (overlapping when shorter than
// 16): equal reductions mean equal names up to 16 bytes.
struct NameKey {
    uint64_t head = 0, tail = 0;
    size_t size = 0;
    explicit NameKey(const std::string& text) : size(text.size()) {
        if (size >= 8) {
            std::memcpy(&head, text.data(), 8);
            std::memcpy(&tail, text.data() + size - 8, 8);
        } else {
            // Short names are packed byte by byte into head and tail stays zero; size then tells
            // apart names that differ just in trailing zero bytes.
            for (size_t i = 0; i < size; ++i) head |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
        }
    }
    bool operator==(const NameKey&) const = default;
    size_t Hash() const {
        uint64_t h = head * 0x9E3779B97F4A7C15ull + tail * 0xC2B2AE3D27D4EB4Full + size;
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        return static_cast<size_t>(h ^ (h >> 32));
    }
};

}  // namespace

// Hashes the name and probes slot by slot until it meets the same name or an empty slot. Since 61
// of 256 slots are filled, an empty one exists and the loop ends even for an unknown name.
VMDReader::BoneKeyFrameGroup::BoneNames VMDReader::BoneKeyFrameGroup::FindBoneName(const std::string& name) {
    // Open-addressed table of the 61 names, at most a quarter full; every key of a file goes through it.
    static constexpr size_t kSlots = 256;
    struct Slot {
        NameKey key{std::string()};
        // -1 marks an empty slot; bone values start at 0.
        int value = -1;
    };
    static const std::vector<std::string>& names = StringBoneNames();
    static const std::vector<Slot>& slots = *new std::vector<Slot>([] {
        std::vector<Slot> table(kSlots);
        for (size_t i = 0; i < names.size(); ++i) {
            NameKey key(names[i]);
            size_t j = key.Hash() & (kSlots - 1);
            while (table[j].value != -1) j = (j + 1) & (kSlots - 1);
            table[j].key = key;
            table[j].value = static_cast<int>(i);
        }
        return table;
    }());
    const NameKey key(name);
    for (size_t j = key.Hash() & (kSlots - 1);; j = (j + 1) & (kSlots - 1)) {
        const Slot& slot = slots[j];
        if (slot.value == -1) return BoneNames::None;
        // Above 16 bytes the two words no longer cover the middle, so the full text decides. In
        // UTF-8 "左つま先ＩＫ" takes 18 bytes, which leaves bytes 8 and 9 unchecked by the key.
        if (slot.key == key && (key.size <= 16 || names[static_cast<size_t>(slot.value)] == name))
            return static_cast<BoneNames>(slot.value);
    }
}

void VMDReader::BoneKeyFrameGroup::AddKeyFrame(const BoneKeyFrame& key) {
    Append(key, key.FrameNumber, HasPosition(key));
}

// Stores the key's address, so the key must outlive the group. The frame and flag lists grow in
// step with BoneKeyFrames; OrderByFrame relies on equal lengths to trust them.
void VMDReader::BoneKeyFrameGroup::Append(const BoneKeyFrame& key, int32_t frame, bool positioned) {
    BoneKeyFrames.push_back(&key);
    if (positioned) BonePositionKeyFrames.push_back(&key);
    BoneRotationKeyFrames.push_back(&key);
    frames_.push_back(frame);
    positioned_.push_back(positioned);
}

void VMDReader::BoneKeyFrameGroup::Reserve(size_t count) {
    BoneKeyFrames.reserve(BoneKeyFrames.size() + count);
    BoneRotationKeyFrames.reserve(BoneRotationKeyFrames.size() + count);
    BonePositionKeyFrames.reserve(BonePositionKeyFrames.size() + count);
    frames_.reserve(frames_.size() + count);
    positioned_.reserve(positioned_.size() + count);
}

void VMDReader::BoneKeyFrameGroup::OrderByFrame() {
    const size_t n = BoneKeyFrames.size();
    // BuildGroups also fills the key lists without these two, so a later call rebuilds them here.
    if (frames_.size() != n) {  // lists filled by hand: read the keys
        frames_.clear();
        positioned_.clear();
        for (const BoneKeyFrame* key : BoneKeyFrames) {
            frames_.push_back(key->FrameNumber);
            positioned_.push_back(HasPosition(*key));
        }
    }
    if (std::is_sorted(frames_.begin(), frames_.end())) return;
    // Sort (frame, position in list): the stable order. The position and rotation lists are
    // subsequences of BoneKeyFrames in the same order, so their stable sorts are the sorted list filtered.
    std::vector<int64_t> order(n);
    // Multiplying instead of shifting keeps negative frames well defined. Frame -1 at index 3
    // gives -4294967293, which sorts before frame 0 and still has 3 in its low 32 bits.
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int64_t>(frames_[i]) * (int64_t{1} << 32) + static_cast<int64_t>(i);
    std::sort(order.begin(), order.end());
    std::vector<const BoneKeyFrame*> sorted(n);
    std::vector<int32_t> frames(n);
    std::vector<uint8_t> positioned(n);
    BonePositionKeyFrames.clear();
    for (size_t i = 0; i < n; ++i) {
        const size_t from = static_cast<size_t>(order[i] & 0xFFFFFFFF);
        sorted[i] = BoneKeyFrames[from];
        frames[i] = frames_[from];
        positioned[i] = positioned_[from];
        if (positioned[i]) BonePositionKeyFrames.push_back(sorted[i]);
    }
    BoneKeyFrames = std::move(sorted);
    // A key counts as a rotation key whether or not it has a position, so this list is a plain
    // copy.
    BoneRotationKeyFrames = BoneKeyFrames;
    frames_ = std::move(frames);
    positioned_ = std::move(positioned);
}

// Looking up 5, 6, 7 searches once and then steps twice; asking for 7 again or jumping to 20
// searches afresh. The step path trusts pointers from the frame before, so the key lists must not
// change between consecutive lookups.
const BoneKeyFrame* VMDReader::BoneKeyFrameGroup::GetKeyFrame(int frameNumber) {
    // The step-by-step path needs the state of the frame before; a group never looked up has none.
    bool cached = lookedUp_ && FollowsPrevious(frameNumber, frameNumberCash);
    lookedUp_ = true;
    frameNumberCash = frameNumber;
    return cached ? GetKeyFrameUsingCash(frameNumber) : GetKeyFrameWithoutCash(frameNumber);
}

// Rebuilds the whole state by binary search. With keys at 0, 10 and 20, frame 10 gives last 10 and
// next 20, while frame 25 gives last 20 and no next key.
const BoneKeyFrame* VMDReader::BoneKeyFrameGroup::GetKeyFrameWithoutCash(int frameNumber) {
    CurrentKeyFrame = FirstAt(BoneKeyFrames, frameNumber);
    LastPositionKeyFrame = LastAtOrBefore(BonePositionKeyFrames, frameNumber);
    LastRotationKeyFrame = LastAtOrBefore(BoneRotationKeyFrames, frameNumber);
    NextPositionKeyFrame = At(BonePositionKeyFrames, FirstAfter(BonePositionKeyFrames, frameNumber));
    NextRotationKeyFrame = At(BoneRotationKeyFrames, FirstAfter(BoneRotationKeyFrames, frameNumber));
    return Finish();
}

// Gives the same state as the full search, provided the fields describe frameNumber - 1.
const BoneKeyFrame* VMDReader::BoneKeyFrameGroup::GetKeyFrameUsingCash(int frameNumber) {
    CurrentKeyFrame = FirstAt(BoneKeyFrames, frameNumber);
    if (CurrentKeyFrame) {
        // With several keys on this frame the last of them holds from here on, as in the full search.
        auto nextPosition = FirstAfter(BonePositionKeyFrames, frameNumber);
        // The key on this frame may carry rotation alone. Then the position neighbours found for
        // the frame before still hold and stay untouched.
        if (nextPosition != BonePositionKeyFrames.begin() && (*(nextPosition - 1))->FrameNumber == frameNumber) {
            LastPositionKeyFrame = *(nextPosition - 1);
            NextPositionKeyFrame = At(BonePositionKeyFrames, nextPosition);
        }
        auto nextRotation = FirstAfter(BoneRotationKeyFrames, frameNumber);
        // Stepping back is valid without a check: the key found on this frame is in the rotation
        // list too, so the result cannot be the list's beginning.
        LastRotationKeyFrame = *(nextRotation - 1);
        NextRotationKeyFrame = At(BoneRotationKeyFrames, nextRotation);
    } else if (NextPositionKeyFrame || NextRotationKeyFrame) {
        // No key lies on this frame and a later one is pending, so the neighbours, NextKeyFrame
        // and Interpolation of the frame before remain correct.
        return nullptr;
    }
    return Finish();
}

// Derives NextKeyFrame and its curve from the two next keys, so it must run after they are set.
// With the next rotation key at 12 and the next position key at 30, it takes 12; on a tie it takes
// the position key.
const BoneKeyFrame* VMDReader::BoneKeyFrameGroup::Finish() {
    if (NextPositionKeyFrame && NextRotationKeyFrame)
        NextKeyFrame = NextRotationKeyFrame->FrameNumber < NextPositionKeyFrame->FrameNumber ? NextRotationKeyFrame
                                                                                             : NextPositionKeyFrame;
    else
        NextKeyFrame = NextPositionKeyFrame ? NextPositionKeyFrame : NextRotationKeyFrame;
    // Points inside the key, hence into the motion record, and is null once no key follows.
    Interpolation = NextKeyFrame ? &NextKeyFrame->BoneInterpolation : nullptr;
    return CurrentKeyFrame;
}

// ---- FaceKeyFrameGroup ----

const FaceKeyFrame* VMDReader::FaceKeyFrameGroup::GetKeyFrame(int frameNumber) {
    bool cached = lookedUp_ && FollowsPrevious(frameNumber, frameNumberCash);
    lookedUp_ = true;
    frameNumberCash = frameNumber;
    return cached ? GetKeyFrameUsingCash(frameNumber) : GetKeyFrameWithoutCash(frameNumber);
}

// Needs the keys in ascending frame order. Current is taken from Last, so of several keys on one
// frame the last is returned, unlike the bone lookup, which returns the first.
const FaceKeyFrame* VMDReader::FaceKeyFrameGroup::GetKeyFrameWithoutCash(int frameNumber) {
    auto next = FirstAfter(FaceKeyFrames, frameNumber);
    LastMorphKeyFrame = next == FaceKeyFrames.begin() ? nullptr : *(next - 1);
    NextMorphKeyFrame = At(FaceKeyFrames, next);
    CurrentMorphKeyFrame =
        LastMorphKeyFrame && static_cast<int64_t>(LastMorphKeyFrame->FrameNumber) == frameNumber ? LastMorphKeyFrame
                                                                                                  : nullptr;
    return CurrentMorphKeyFrame;
}

const FaceKeyFrame* VMDReader::FaceKeyFrameGroup::GetKeyFrameUsingCash(int frameNumber) {
    // Until the next key is reached, Last and Next keep their values and just Current is cleared.
    if (!NextMorphKeyFrame || static_cast<int64_t>(NextMorphKeyFrame->FrameNumber) != frameNumber) {
        CurrentMorphKeyFrame = nullptr;
        return nullptr;
    }
    // Searching again instead of moving one key on skips duplicates. With keys at 5, 8, 8 and 12,
    // stepping from 7 to 8 makes the second 8 the last key and 12 the next.
    auto next = FirstAfter(FaceKeyFrames, frameNumber);
    LastMorphKeyFrame = *(next - 1);
    CurrentMorphKeyFrame = LastMorphKeyFrame;
    NextMorphKeyFrame = At(FaceKeyFrames, next);
    return CurrentMorphKeyFrame;
}

// ---- VMDReader ----

VMDReader::VMDReader() { InitializeBoneKeyFrameGroups(); }

VMDReader::VMDReader(const std::string& filePath) {
    InitializeBoneKeyFrameGroups();
    ReadVMD(filePath);
}

// The record is moved into RawVMD before grouping, because the groups keep addresses of its keys.
VMDReader::VMDReader(VMD vmd) : RawVMD(std::move(vmd)) {
    InitializeBoneKeyFrameGroups();
    BuildGroups();
}

// The path is taken and captured by value, because the read may run after the caller's string is
// gone.
engine::Task<std::shared_ptr<VMDReader>> VMDReader::ReadVMDAsync(std::string filePath) {
    // A named function object and a named result: GCC 12 destroys temporaries inside a co_await
    // expression twice.
    std::function<std::shared_ptr<VMDReader>()> read = [filePath] { return std::make_shared<VMDReader>(filePath); };
    std::shared_ptr<VMDReader> reader = co_await engine::RunOnWorker(std::move(read));
    co_return reader;
}

// Creates one empty group per name, in value order: GetBoneKeyFrameGroup and BuildGroups use a
// bone's value as the index. Clearing invalidates group pointers handed out before.
void VMDReader::InitializeBoneKeyFrameGroups() {
    BoneKeyFrameGroups.clear();
    const auto& names = BoneKeyFrameGroup::StringBoneNames();
    BoneKeyFrameGroups.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) BoneKeyFrameGroups.emplace_back(static_cast<BoneNames>(i));
}

void VMDReader::ReadVMD(const std::string& filePath) {
    // Loaded into a local first: if reading throws, the reader still holds its previous motion and
    // groups.
    VMD vmd(filePath);
    // The groups point into the record being replaced: start them again.
    InitializeBoneKeyFrameGroups();
    FaceKeyFrameGroups.clear();
    // BuildGroups leaves this alone when it finds no key of a known bone, so the old count must go
    // here.
    FrameCount = 0;
    RawVMD = std::move(vmd);
    BuildGroups();
}

namespace {

// Sorts values that are mostly in order already, as a dance's keys of one bone are: insertion
// sort while it stays cheap, a full sort once it does not.
void SortMostlySorted(uint64_t* begin, uint64_t* end) {
    // Also returns for an empty run, which the loop's begin + 1 depends on.
    if (std::is_sorted(begin, end)) return;
    // The limit on moves grows with the run: 100 keys allow 864 before the full sort takes over.
    size_t budget = 8 * static_cast<size_t>(end - begin) + 64;
    for (uint64_t* p = begin + 1; p < end; ++p) {
        const uint64_t value = *p;
        uint64_t* q = p;
        for (; q > begin && q[-1] > value; --q) {
            *q = q[-1];
            if (--budget == 0) {
                // The held value goes back into the slot just copied upward, so no entry is lost
                // or doubled. Inserting 1 into 2 4 6, stopping after one move, turns 2 4 6 6 into
                // 2 4 1 6, which is then sorted.
                q[-1] = value;
                std::sort(begin, end);
                return;
            }
        }
        *q = value;
    }
}

}  // namespace

void VMDReader::BuildGroups() {
    // Each key of a known bone becomes (frame, position in the file, position flag) in its bone's
    // run of one array; sorting a run gives the bone's keys in the stable frame order, and the
    // groups are then filled once, in that order, at their final size.
    const std::vector<BoneKeyFrame>& keys = RawVMD.BoneKeyFrames;
    const size_t groupCount = BoneKeyFrameGroups.size();
    std::vector<uint8_t> bones(keys.size());
    std::vector<size_t> starts(groupCount + 1);
    for (size_t i = 0; i < keys.size(); ++i) {
        const BoneNames name = BoneKeyFrameGroup::FindBoneName(keys[i].Name);
        const size_t group = name == BoneNames::None ? groupCount : static_cast<size_t>(name);
        // groupCount itself, 61, marks a key of an unknown bone and fits in the byte.
        bones[i] = static_cast<uint8_t>(group);
        if (group < groupCount) ++starts[group + 1];
    }
    // Turns counts into run bounds: counts of 2, 0 and 3 become starts 0, 2, 2, 5, so the third
    // bone owns entries 2 to 4.
    for (size_t g = 0; g < groupCount; ++g) starts[g + 1] += starts[g];
    // The count of a file's keys is a signed 32-bit number: the position fits in 31 bits.
    std::vector<uint64_t> order(starts[groupCount]);
    {
        // Write cursors are a copy, because starts is needed unchanged as the run bounds below.
        std::vector<size_t> next(starts.begin(), starts.end() - 1);
        for (size_t i = 0; i < keys.size(); ++i) {
            if (bones[i] >= groupCount) continue;
            const BoneKeyFrame& key = keys[i];
            // Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFF
            // and 0 becomes 0x80000000.
            const uint64_t frame = static_cast<uint32_t>(key.FrameNumber) ^ 0x80000000u;  // signed order
            // The frame fills the high 32 bits, the file position bits 1 to 31 and the flag bit 0.
            // Position 3 with a position flag gives a low word of 7. Positions are unique, so the
            // flag never affects the order.
            order[next[bones[i]]++] = frame << 32 | static_cast<uint64_t>(i) << 1 | (HasPosition(key) ? 1 : 0);
        }
    }
    bool any = false;
    for (size_t g = 0; g < groupCount; ++g) {
        uint64_t* begin = order.data() + starts[g];
        uint64_t* end = order.data() + starts[g + 1];
        // An empty run has no last key to read below.
        if (begin == end) continue;
        SortMostlySorted(begin, end);
        BoneKeyFrameGroup& group = BoneKeyFrameGroups[g];
        const size_t n = static_cast<size_t>(end - begin);
        group.BoneKeyFrames.reserve(group.BoneKeyFrames.size() + n);
        size_t positioned = 0;
        for (const uint64_t* p = begin; p < end; ++p) positioned += *p & 1;
        group.BonePositionKeyFrames.reserve(group.BonePositionKeyFrames.size() + positioned);
        for (const uint64_t* p = begin; p < end; ++p) {
            // Undoes the packing: a low word of 7 shifts down to position 3.
            const BoneKeyFrame* key = &keys[static_cast<size_t>((*p & 0xFFFFFFFFu) >> 1)];
            group.BoneKeyFrames.push_back(key);
            if (*p & 1) group.BonePositionKeyFrames.push_back(key);
        }
        group.BoneRotationKeyFrames = group.BoneKeyFrames;
        int32_t last = group.BoneKeyFrames.back()->FrameNumber;
        // The first bone with keys sets the count outright, so a motion whose frames are all
        // negative is not raised to 0. Morph keys do not count.
        FrameCount = any ? std::max(FrameCount, last) : last;
        any = true;
    }
    // Without a key of a known bone, no morph groups are built either.
    if (!any) return;
    for (const FaceKeyFrame& key : RawVMD.FaceKeyFrames) {
        auto found = FaceKeyFrameGroups.find(key.MorphName);
        if (found == FaceKeyFrameGroups.end())
            found = FaceKeyFrameGroups.emplace(key.MorphName, FaceKeyFrameGroup(key.MorphName)).first;
        found->second.FaceKeyFrames.push_back(&key);
    }
}

VMDReader::BoneKeyFrameGroup* VMDReader::GetBoneKeyFrameGroup(BoneNames boneName) {
    int index = static_cast<int>(boneName);
    if (index < 0 || index >= static_cast<int>(BoneKeyFrameGroups.size())) return nullptr;
    return &BoneKeyFrameGroups[static_cast<size_t>(index)];
}

// Null means either an unknown bone or no key exactly on this frame. The lookup still moves the
// group's state, which the interpolation below needs.
const BoneKeyFrame* VMDReader::GetBoneKeyFrame(BoneNames boneName, int frameNumber) {
    BoneKeyFrameGroup* group = GetBoneKeyFrameGroup(boneName);
    return group ? group->GetKeyFrame(frameNumber) : nullptr;
}

// Blends each axis by its own curve between the neighbouring position keys. Before the first key
// it starts from the zero vector at frame 0; after the last key it holds that key's position.
Vector3 VMDReader::InterporatePosition(VMDReader& reader, BoneNames boneName, int frameNumber) {
    using Curve = BoneKeyFrame::Interpolation::BezierCurveNames;
    const BoneKeyFrameGroup* group = reader.GetBoneKeyFrameGroup(boneName);
    if (!group) return Vector3::zero;
    const BoneKeyFrame* last = group->LastPositionKeyFrame;
    const BoneKeyFrame* next = group->NextPositionKeyFrame;
    if (next && group->Interpolation) {
        int begin = last ? last->FrameNumber : 0;
        Vector3 from = last ? last->Position : Vector3::zero;
        Vector3 result;
        const Curve curves[3] = {Curve::X, Curve::Y, Curve::Z};
        for (int axis = 0; axis < 3; ++axis) {
            float v = engine::Mathf::Clamp01(
                group->Interpolation->GetInterpolationValue(curves[axis], frameNumber, begin, next->FrameNumber));
            // From 2 to 6 with v = 0.25 gives 3.
            result[axis] = from[axis] + v * (next->Position[axis] - from[axis]);
        }
        return result;
    }
    if (last) return last->Position;
    return Vector3::zero;
}

// Works like InterporatePosition but uses one curve for the whole rotation and starts from
// identity. Results pass through PlusRotation, so they are rebuilt from Euler angles.
Quaternion VMDReader::InterporateRotation(VMDReader& reader, BoneNames boneName, int frameNumber) {
    using Curve = BoneKeyFrame::Interpolation::BezierCurveNames;
    const BoneKeyFrameGroup* group = reader.GetBoneKeyFrameGroup(boneName);
    if (!group) return Quaternion::identity;
    const BoneKeyFrame* last = group->LastRotationKeyFrame;
    const BoneKeyFrame* next = group->NextRotationKeyFrame;
    if (next && group->Interpolation) {
        int begin = last ? last->FrameNumber : 0;
        Quaternion from = last ? last->Rotation : Quaternion::identity;
        float v = group->Interpolation->GetInterpolationValue(Curve::Rotation, frameNumber, begin, next->FrameNumber);
        Quaternion q = Quaternion::Slerp(from, next->Rotation, engine::Mathf::Clamp01(v));
        return RendoVMDQuaternionExtentions::PlusRotation(Quaternion::identity, q);
    }
    if (last) return RendoVMDQuaternionExtentions::PlusRotation(Quaternion::identity, last->Rotation);
    return Quaternion::identity;
}

// ---- RendoVMDQuaternionExtentions ----

namespace {

// Euler angles of a rotation in degrees, each brought into [0, 360).
Vector3 AnglesInRange(const Quaternion& q) {
    Vector3 e = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
        // The small margins keep noise around zero near zero: -90 becomes 270, but -0.001 stays
        // and 359.999 becomes about -0.001. Results can therefore lie slightly below 0.
        if (e[i] < -0.005729578f) e[i] += 360.0f;
        if (e[i] > 359.99426f) e[i] -= 360.0f;
    }
    return e;
}

}  // namespace

// Adds the angles axis by axis, which is not a quaternion product. Sums may pass 360: 350 + 20
// gives 370, the same turn as 10.
Quaternion RendoVMDQuaternionExtentions::PlusRotation(const Quaternion& q1, const Quaternion& q2) {
    return Quaternion::Euler(AnglesInRange(q1) + AnglesInRange(q2));
}

Quaternion RendoVMDQuaternionExtentions::MinusRotation(const Quaternion& q1, const Quaternion& q2) {
    return Quaternion::Euler(AnglesInRange(q1) - AnglesInRange(q2));
}

}  // namespace RendoVMDReader

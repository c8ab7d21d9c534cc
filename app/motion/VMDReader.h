#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Task.h"
#include "engine/Vector3.h"
#include "motion/BoneNames.h"
#include "motion/VMD.h"

namespace RendoVMDReader {

// Lookup tables of one motion: the keys of each known bone and of each morph, in frame order.
// Lookups change the groups' state, so one reader serves one player.
class VMDReader {
public:
    // The keys of one bone, split into position and rotation keys.
    class BoneKeyFrameGroup {
    public:
        using BoneNames = RendoVMDReader::BoneNames;
        using BoneKeyFrame = VMD::BoneKeyFrame;
        using KeyInterpolation = VMD::BoneKeyFrame::Interpolation;

        // The 61 bone names in value order, without None.
        static const std::vector<std::string>& StringBoneNames();
        // The value of a bone name, or None.
        static BoneNames FindBoneName(const std::string& name);

        BoneNames Name = BoneNames::None;
        std::vector<const BoneKeyFrame*> BoneKeyFrames;
        std::vector<const BoneKeyFrame*> BonePositionKeyFrames;
        std::vector<const BoneKeyFrame*> BoneRotationKeyFrames;
        int32_t frameNumberCash = 0;

        // State of the latest lookup; null where there is no such key.
        const BoneKeyFrame* CurrentKeyFrame = nullptr;
        const KeyInterpolation* Interpolation = nullptr;
        const BoneKeyFrame* NextKeyFrame = nullptr;
        const BoneKeyFrame* LastPositionKeyFrame = nullptr;
        const BoneKeyFrame* LastRotationKeyFrame = nullptr;
        const BoneKeyFrame* NextPositionKeyFrame = nullptr;
        const BoneKeyFrame* NextRotationKeyFrame = nullptr;

        explicit BoneKeyFrameGroup(BoneNames name) : Name(name) {}
        void AddKeyFrame(const BoneKeyFrame& key);
        void OrderByFrame();
        // The key exactly at frameNumber, or null; the state fields describe that frame afterwards.
        const BoneKeyFrame* GetKeyFrame(int frameNumber);

    private:
        friend class VMDReader;
        // AddKeyFrame with the key's frame and position test already known.
        void Append(const BoneKeyFrame& key, int32_t frame, bool positioned);
        void Reserve(size_t count);
        const BoneKeyFrame* GetKeyFrameUsingCash(int frameNumber);
        const BoneKeyFrame* GetKeyFrameWithoutCash(int frameNumber);
        const BoneKeyFrame* Finish();
        bool lookedUp_ = false;
        // Frame and position flag of each key of BoneKeyFrames, kept beside it so that ordering
        // does not visit the keys again.
        std::vector<int32_t> frames_;
        std::vector<uint8_t> positioned_;
    };

    // The keys of one morph.
    class FaceKeyFrameGroup {
    public:
        using FaceKeyFrame = VMD::FaceKeyFrame;

        std::string MorphName;
        std::vector<const FaceKeyFrame*> FaceKeyFrames;
        int32_t frameNumberCash = 0;
        const FaceKeyFrame* CurrentMorphKeyFrame = nullptr;
        const FaceKeyFrame* LastMorphKeyFrame = nullptr;
        const FaceKeyFrame* NextMorphKeyFrame = nullptr;

        explicit FaceKeyFrameGroup(std::string morphName) : MorphName(std::move(morphName)) {}
        // The last key exactly at frameNumber, or null. Afterwards LastMorphKeyFrame is the last key
        // at or before the frame and NextMorphKeyFrame the first one after it.
        const FaceKeyFrame* GetKeyFrame(int frameNumber);

    private:
        const FaceKeyFrame* GetKeyFrameUsingCash(int frameNumber);
        const FaceKeyFrame* GetKeyFrameWithoutCash(int frameNumber);
        bool lookedUp_ = false;
    };

    using BoneNames = RendoVMDReader::BoneNames;

    VMD RawVMD;
    int32_t FrameCount = 0;
    std::vector<BoneKeyFrameGroup> BoneKeyFrameGroups;
    std::unordered_map<std::string, FaceKeyFrameGroup> FaceKeyFrameGroups;

    VMDReader();
    explicit VMDReader(const std::string& filePath);
    // Groups a motion already loaded.
    explicit VMDReader(VMD vmd);

    // The groups point into RawVMD: a reader is moved, never copied.
    VMDReader(const VMDReader&) = delete;
    VMDReader& operator=(const VMDReader&) = delete;
    VMDReader(VMDReader&&) = default;
    VMDReader& operator=(VMDReader&&) = default;

    // Reads and groups the file on a worker thread and resumes on the main thread; an error opening
    // the file is raised where the task is awaited.
    static engine::Task<std::shared_ptr<VMDReader>> ReadVMDAsync(std::string filePath);

    void InitializeBoneKeyFrameGroups();
    void ReadVMD(const std::string& filePath);

    // The group of a bone, or null for None and values outside 0 to 60.
    BoneKeyFrameGroup* GetBoneKeyFrameGroup(BoneNames boneName);
    const VMD::BoneKeyFrame* GetBoneKeyFrame(BoneNames boneName, int frameNumber);

    // Both read the state left by the latest lookup of that bone: look the frame up first.
    static engine::Vector3 InterporatePosition(VMDReader& reader, BoneNames boneName, int frameNumber);
    static engine::Quaternion InterporateRotation(VMDReader& reader, BoneNames boneName, int frameNumber);

private:
    void BuildGroups();
};

// Rotation arithmetic through Euler angles in degrees.
struct RendoVMDQuaternionExtentions {
    static engine::Quaternion PlusRotation(const engine::Quaternion& q1, const engine::Quaternion& q2);
    static engine::Quaternion MinusRotation(const engine::Quaternion& q1, const engine::Quaternion& q2);
};

}  // namespace RendoVMDReader

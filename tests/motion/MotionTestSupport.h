/*
 * Turns writer-made motions into readers and checks that stepping from one frame to the next
 * agrees with a full search. LoadBytes parses a writer's bytes in memory and ReaderOf builds a
 * reader on the result, so a test needs TempDir only when it goes through a file path.
 * CompareWithFullSearch expects two separate readers of the same motion, since a lookup changes
 * the state kept in each group. It walks the frames in the given order and stops at the first
 * difference.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "VmdWriter.h"
#include "motion/VMD.h"
#include "ModelFixtures.h"
#include "engine/Debug.h"
#include "motion/VMDReader.h"

namespace motion_test {

// The raw record of a writer-made file, read from memory.
inline RendoVMDReader::VMD LoadBytes(const std::string& bytes) {
    RendoVMDReader::VMD vmd;
    // The span only borrows `bytes`, which ReaderOf passes as a temporary, so parsing has to
    // finish within this call.
    engine::BinaryReader reader(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    vmd.LoadFromStream(reader);
    return vmd;
}

inline RendoVMDReader::VMDReader ReaderOf(const VmdWriter& writer) {
    return RendoVMDReader::VMDReader(LoadBytes(writer.Bytes()));
}

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir() {
        // The process id separates test processes running at once, and the counter separates
        // objects within one process.
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("vmd_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        // The error_code overload reports a failure instead of throwing, which in a destructor
        // would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

}  // namespace motion_test

namespace motion_test {

// Looks every bone and morph of `stepping` up at each frame in turn, and the same frame on
// `reference` through the full search; returns a description of the first difference, or "".
inline std::string CompareWithFullSearch(RendoVMDReader::VMDReader& stepping, RendoVMDReader::VMDReader& reference,
                                         const std::vector<int>& frames) {
    using RendoVMDReader::BoneNames;
    using RendoVMDReader::VMDReader;
    // The order of the frames matters: a lookup on `stepping` can step only when the frame before
    // it in the list was one lower.
    for (size_t i = 0; i < frames.size(); ++i) {
        const int f = frames[i];
        auto where = [&](const std::string& what) {
            return what + " differs at frame " + std::to_string(f) + " (step " + std::to_string(i) + ")";
        };
        for (int b = 0; b < RendoVMDReader::BoneNamesCount; ++b) {
            const auto bone = static_cast<BoneNames>(b);
            auto* s = stepping.GetBoneKeyFrameGroup(bone);
            auto* r = reference.GetBoneKeyFrameGroup(bone);
            r->frameNumberCash = f;  // not f - 1: the full search
            const auto* sk = s->GetKeyFrame(f);
            const auto* rk = r->GetKeyFrame(f);
            const std::string name = VMDReader::BoneKeyFrameGroup::StringBoneNames()[b];
            // Keys of the two readers are told apart by their index in each reader's own list.
            auto si = [&](const auto* key) { return key ? key - stepping.RawVMD.BoneKeyFrames.data() : -1; };
            // A null key maps to -1, so null matches null but not the first key, whose index is 0.
            auto ri = [&](const auto* key) { return key ? key - reference.RawVMD.BoneKeyFrames.data() : -1; };
            auto curves = [](const auto* group) {
                // Interpolation must point at the next key's own curves, or be null without one.
                // Each group is checked against itself because addresses differ between the
                // readers.
                return group->Interpolation == (group->NextKeyFrame ? &group->NextKeyFrame->BoneInterpolation : nullptr);
            };
            if (si(sk) != ri(rk) || si(s->LastPositionKeyFrame) != ri(r->LastPositionKeyFrame) ||
                si(s->NextPositionKeyFrame) != ri(r->NextPositionKeyFrame) ||
                si(s->LastRotationKeyFrame) != ri(r->LastRotationKeyFrame) ||
                si(s->NextRotationKeyFrame) != ri(r->NextRotationKeyFrame) ||
                si(s->NextKeyFrame) != ri(r->NextKeyFrame) || !curves(s) || !curves(r))
                return where("lookup of bone " + name);
            // For bones without keys the lookup state was compared above; only their values are
            // skipped.
            if (s->BoneKeyFrames.empty()) continue;
            engine::Vector3 sp = VMDReader::InterporatePosition(stepping, bone, f);
            engine::Vector3 rp = VMDReader::InterporatePosition(reference, bone, f);
            engine::Quaternion sq = VMDReader::InterporateRotation(stepping, bone, f);
            engine::Quaternion rq = VMDReader::InterporateRotation(reference, bone, f);
            // Exact equality is expected because the same keys go through the same arithmetic on
            // both sides.
            if (sp.x != rp.x || sp.y != rp.y || sp.z != rp.z || sq.x != rq.x || sq.y != rq.y || sq.z != rq.z ||
                sq.w != rq.w)
                return where("value of bone " + name);
        }
        for (auto& [name, s] : stepping.FaceKeyFrameGroups) {
            // at() throws if the name is missing, so both readers must hold the same morphs.
            auto& r = reference.FaceKeyFrameGroups.at(name);
            r.frameNumberCash = f;
            const auto* sk = s.GetKeyFrame(f);
            const auto* rk = r.GetKeyFrame(f);
            auto si = [&](const auto* key) { return key ? key - stepping.RawVMD.FaceKeyFrames.data() : -1; };
            auto ri = [&](const auto* key) { return key ? key - reference.RawVMD.FaceKeyFrames.data() : -1; };
            if (si(sk) != ri(rk) || si(s.CurrentMorphKeyFrame) != ri(r.CurrentMorphKeyFrame) ||
                si(s.LastMorphKeyFrame) != ri(r.LastMorphKeyFrame) || si(s.NextMorphKeyFrame) != ri(r.NextMorphKeyFrame))
                return where("lookup of morph " + name);
        }
    }
    return "";
}

}  // namespace motion_test

// Motion file reader on arbitrary bytes: loading, grouping and a few lookups must never crash.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "motion/VMD.h"
#include "engine/Debug.h"
#include "motion/VMDReader.h"

using namespace RendoVMDReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::Debug::SetSink([](engine::LogType, const std::string&) {});
        return true;
    }();
    (void)quiet;
    VMD vmd;
    engine::BinaryReader stream(std::span<const uint8_t>(data, size));
    vmd.LoadFromStream(stream);
    VMDReader reader(std::move(vmd));
    // The frame after the last one, unless the last key already sits on the largest frame number.
    const int last = reader.FrameCount;
    const int after = last < std::numeric_limits<int>::max() ? last + 1 : last;
    const int frames[] = {0, 1, 2, last / 2, last, after, -1};
    for (int f : frames) {
        for (int b = 0; b < BoneNamesCount; ++b) {
            auto bone = static_cast<BoneNames>(b);
            reader.GetBoneKeyFrame(bone, f);
            VMDReader::InterporatePosition(reader, bone, f);
            VMDReader::InterporateRotation(reader, bone, f);
        }
        for (auto& [name, group] : reader.FaceKeyFrameGroups) group.GetKeyFrame(f);
    }
    return 0;
}

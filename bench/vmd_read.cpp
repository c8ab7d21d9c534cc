// bench_vmd_read FILE...: for each motion file, one JSON line with its key counts, the median time
// of a full read (file to lookup tables) against reading and copying the file's bytes in the same
// run, the same without the file read (parse_ms: lookup tables from bytes already in memory,
// against copying those bytes), and the time to evaluate every bone and morph at one frame.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/BinaryReader.h"
#include "engine/Debug.h"
#include "motion/VMD.h"
#include "motion/VMDReader.h"

using namespace RendoVMDReader;
using Clock = std::chrono::steady_clock;

namespace {

template <typename F>
double MedianMs(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<size_t>(runs / 2)];
}

volatile size_t sink;

// What reading the file without parsing costs: its bytes read into memory and copied once. They
// are read into one buffer kept from run to run and starting on a page: the kernel copies into a
// buffer at another offset several times slower, and a fresh one faults its pages in, so where the
// allocator happened to put it would decide the reference.
void CopyFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return;
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::rewind(file);
    constexpr std::align_val_t page{4096};
    struct Free {
        void operator()(char* p) const { ::operator delete(p, page); }
    };
    static std::unique_ptr<char, Free> bytes;
    static size_t capacity = 0;
    if (capacity < static_cast<size_t>(size) + 1) {
        capacity = static_cast<size_t>(size) + 1;
        bytes.reset(static_cast<char*>(::operator new(capacity, page)));
    }
    size_t got = std::fread(bytes.get(), 1, static_cast<size_t>(size), file);
    std::fclose(file);
    std::vector<char> copy(bytes.get(), bytes.get() + got);
    sink = sink + copy.size() + static_cast<size_t>(copy.empty() ? 0 : copy[copy.size() / 2]);
}

void EvaluateAll(VMDReader& reader, int frame) {
    float total = 0;
    for (int b = 0; b < BoneNamesCount; ++b) {
        auto bone = static_cast<BoneNames>(b);
        reader.GetBoneKeyFrame(bone, frame);
        total += VMDReader::InterporatePosition(reader, bone, frame).x;
        total += VMDReader::InterporateRotation(reader, bone, frame).w;
    }
    for (auto& [name, group] : reader.FaceKeyFrameGroups)
        if (const auto* key = group.GetKeyFrame(frame)) total += key->Weight;
    sink = sink + static_cast<size_t>(total);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.vmd...\n", argv[0]);
        return 2;
    }
    engine::Debug::SetSink([](engine::LogType, const std::string&) {});
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        std::ifstream probe(path, std::ios::binary | std::ios::ate);
        if (!probe) {
            std::printf("{\"file\":\"%s\",\"error\":\"cannot open\"}\n", path.c_str());
            continue;
        }
        const long long bytes = static_cast<long long>(probe.tellg());
        VMDReader reader(path);
        const VMD& vmd = reader.RawVMD;
        const int runs = bytes > (1 << 20) ? 41 : 201;
        // Interleave the two measurements so that both see the same machine state.
        std::vector<double> readTimes, copyTimes;
        for (int r = 0; r < runs; ++r) {
            copyTimes.push_back(MedianMs(1, [&] { CopyFile(path); }));
            readTimes.push_back(MedianMs(1, [&] {
                VMDReader fresh(path);
                sink = sink + fresh.RawVMD.BoneKeyFrames.size();
            }));
        }
        // Without the file read: the parse of bytes in memory against a copy of them.
        std::vector<std::uint8_t> inMemory;
        {
            std::ifstream in(path, std::ios::binary);
            inMemory.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::vector<double> parseTimes, memCopyTimes;
        for (int r = 0; r < runs; ++r) {
            parseTimes.push_back(MedianMs(1, [&] {
                VMD parsed;
                engine::BinaryReader stream(std::span<const std::uint8_t>(inMemory.data(), inMemory.size()));
                parsed.LoadFromStream(stream);
                VMDReader fresh(std::move(parsed));
                sink = sink + fresh.RawVMD.BoneKeyFrames.size();
            }));
            memCopyTimes.push_back(MedianMs(1, [&] {
                std::vector<std::uint8_t> copy(inMemory);
                sink = sink + copy[copy.size() / 2];
            }));
        }
        std::sort(parseTimes.begin(), parseTimes.end());
        std::sort(memCopyTimes.begin(), memCopyTimes.end());
        const double parseMs = parseTimes[parseTimes.size() / 2], memCopyMs = memCopyTimes[memCopyTimes.size() / 2];
        std::sort(readTimes.begin(), readTimes.end());
        std::sort(copyTimes.begin(), copyTimes.end());
        const double readMs = readTimes[readTimes.size() / 2], copyMs = copyTimes[copyTimes.size() / 2];
        const int frame = reader.FrameCount / 2;
        // Full searches: each evaluation jumps to the frame after a lookup of another one.
        const double evalMs = MedianMs(501, [&] {
            EvaluateAll(reader, frame + 7);
            EvaluateAll(reader, frame);
        }) / 2;
        const double stepMs = MedianMs(501, [&, f = 0]() mutable { EvaluateAll(reader, static_cast<int>(f++ % (std::int64_t{reader.FrameCount} + 1))); });
        std::string name = path.substr(path.find_last_of('/') + 1);
        std::printf(
            "{\"file\":\"%s\",\"bytes\":%lld,\"bone_keys\":%zu,\"morph_keys\":%zu,\"camera_keys\":%zu,"
            "\"light_keys\":%zu,\"self_shadow_keys\":%zu,\"ik_keys\":%zu,\"frame_count\":%d,\"morph_groups\":%zu,"
            "\"read_ms\":%.4f,\"copy_ms\":%.4f,\"ratio_to_copy\":%.2f,\"parse_ms\":%.4f,\"memory_copy_ms\":%.4f,"
            "\"ratio_to_copy_without_file_read\":%.2f,\"eval_frame_ms\":%.5f,\"eval_step_ms\":%.5f}\n",
            name.c_str(), bytes, vmd.BoneKeyFrames.size(), vmd.FaceKeyFrames.size(), vmd.CameraFrames.size(),
            vmd.LightFrames.size(), vmd.SelfShadowKeyFrames.size(), vmd.IKFrames.size(), reader.FrameCount,
            reader.FaceKeyFrameGroups.size(), readMs, copyMs, copyMs > 0 ? readMs / copyMs : 0.0, parseMs, memCopyMs,
            memCopyMs > 0 ? parseMs / memCopyMs : 0.0, evalMs, stepMs);
        std::fflush(stdout);
    }
    return 0;
}

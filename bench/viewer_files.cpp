// bench_viewer_files [zip ZIP OUTDIR] [vrm FILE]: one JSON line per case.
//   zip: the median time of unpacking ZIP into OUTDIR (UncompressFromZip) against a copy of the
//        archive's bytes in memory, with entry count, unpacked bytes and the peak memory the
//        unpack adds.
//   vrm: the median time of building the VRM file (parse, meshes, materials, textures, avatar,
//        expressions) against reading its bytes, with the model's counts and peak memory.
// Without arguments: a zip made of the real PMX model's folder and the sample VRM file of the
// fixtures folder ($PARLORA_FIXTURES, else ../shared/fixtures beside the source root).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "model/VRMBlendShapeProxy.h"
#include "model/VrmModelLoader.h"
#include "shell/KivoFileUtil.h"
#include "engine/SourceDir.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The key must include its colon and start the line. For "VmRSS:   1234 kB" atol skips the blanks
// and stops at the unit, giving 1234. The result is -1 when the file or the key is not there.
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return -1;
}
// On Linux, writing 5 here sets the peak resident size (VmHWM) back to the current one. The
// temporary stream closes at the semicolon, so the reset has happened before the function returns.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Needs runs >= 1. The odd counts used below, 7 and 21, take sorted indexes 3 and 10, which are
// true middles.
double MedianMs(const std::function<void()>& f, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Peak kB a call adds over the resident size before it.
long PeakKb(const std::function<void()>& f) {
    // Memory the process already holds is in this figure and so is not charged to the call: 80,000
    // kB before and a peak of 92,000 kB give 12,000.
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    f();
    return StatusKb("VmHWM:") - before;
}

// outDir is deleted with everything in it before each unpack, and it still holds the last unpacked
// tree on return.
int BenchZip(const std::string& zip, const std::string& outDir) {
    const auto bytes = engine::File::ReadAllBytes(zip);
    volatile std::size_t sink = 0;
    auto unpack = [&] {
        // Clearing the previous tree is part of the timed call, so unpack_ms includes it.
        fs::remove_all(outDir);
        KivoFileUtil::UncompressFromZip(zip, "", outDir, "UTF-8");
    };
    try {
        // This first, untimed run shows whether the archive unpacks at all, and leaves the tree
        // that is counted below.
        unpack();
    } catch (const std::exception& e) {
        std::printf("{\"case\":\"zip\",\"file\":%s,\"error\":%s}\n", JsonString(zip).c_str(), JsonString(e.what()).c_str());
        return 1;
    }
    std::size_t entries = 0, unpacked = 0;
    for (const auto& e : fs::recursive_directory_iterator(outDir)) {
        // Directories are walked but not counted, so entries means regular files only.
        if (e.is_regular_file()) ++entries, unpacked += e.file_size();
    }
    const long peak = PeakKb(unpack);
    double unpackMs = 0, copyMs = 0;
    // The second round overwrites the first, so only its medians are reported and the first serves
    // as a warm-up for both measurements.
    for (int round = 0; round < 2; ++round) {
        unpackMs = MedianMs(unpack, 7);
        copyMs = MedianMs([&] {
            std::vector<std::uint8_t> copy(bytes);
            // Reading one byte into a volatile keeps the compiler from dropping the unused copy.
            sink = sink + copy[copy.size() / 2];
        }, 21);
    }
    std::printf(
        "{\"case\":\"zip\",\"file\":%s,\"bytes\":%zu,\"entries\":%zu,\"unpacked_bytes\":%zu,\"unpack_ms\":%.3f,"
        "\"copy_ms\":%.4f,\"ratio_to_copy\":%.1f,\"peak_mb\":%.1f}\n",
        JsonString(fs::path(zip).filename().string()).c_str(), bytes.size(), entries, unpacked, unpackMs, copyMs,
        unpackMs / copyMs, static_cast<double>(peak) / 1024.0);
    return 0;
}

int BenchVrm(const std::string& path) {
    // The player is declared first and lives until the function returns, so it outlasts every
    // model built and destroyed here.
    engine::Player player;
    VRM::VrmInstance* probe = nullptr;
    try {
        // An untimed load catches a bad file early and supplies the counts for the report.
        probe = VRM::VrmModelLoader::Load(engine::File::ReadAllBytes(path));
    } catch (const std::exception& e) {
        std::printf("{\"case\":\"vrm\",\"file\":%s,\"error\":%s}\n", JsonString(path).c_str(), JsonString(e.what()).c_str());
        return 1;
    }
    std::size_t vertices = 0, shapes = 0;
    for (auto& m : probe->meshes) vertices += m->vertexCount(), shapes += m->blendShapeCount();
    // The counts are copied into locals because the probe is destroyed before the report is
    // printed.
    const std::size_t meshes = probe->meshes.size(), materials = probe->materials.size(), textures = probe->textures.size();
    const int humanBones = probe->humanBoneCount;
    const std::size_t clips = probe->gameObject()->GetComponent<VRM::VRMBlendShapeProxy>()->clips.size();
    // probe must not be used after this. Removing it also keeps its memory from being in use
    // during the measured builds.
    engine::Object::DestroyImmediate(probe->gameObject());

    // Each run reads the file, builds the model and destroys it again, so instances do not pile up
    // from run to run; build_ms covers all three.
    auto build = [&] {
        auto* vrm = VRM::VrmModelLoader::Load(engine::File::ReadAllBytes(path));
        engine::Object::DestroyImmediate(vrm->gameObject());
    };
    const long peak = PeakKb(build);
    volatile std::size_t sink = 0;
    double buildMs = 0, readMs = 0;
    for (int round = 0; round < 2; ++round) {
        buildMs = MedianMs(build, 7);
        readMs = MedianMs([&] { sink = sink + engine::File::ReadAllBytes(path).size(); }, 21);
    }
    std::printf(
        "{\"case\":\"vrm\",\"file\":%s,\"bytes\":%jd,\"meshes\":%zu,\"vertices\":%zu,\"blend_shapes\":%zu,"
        "\"materials\":%zu,\"textures\":%zu,\"human_bones\":%d,\"expressions\":%zu,\"build_ms\":%.3f,"
        "\"read_ms\":%.4f,\"ratio_to_read\":%.1f,\"peak_mb\":%.1f}\n",
        JsonString(fs::path(path).filename().string()).c_str(), static_cast<intmax_t>(engine::File::Length(path)), meshes,
        vertices, shapes, materials, textures, humanBones, clips, buildMs, readMs, buildMs / readMs,
        static_cast<double>(peak) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The empty sink drops the engine's log messages, so they cannot mix with the JSON lines.
    engine::Debug::SetSink([](engine::LogType, const std::string&) {});
    int failures = 0;
    if (argc > 1) {
        // Cases run in the order given and may be repeated. A failing case is counted and the next
        // one still runs, but an unknown word or a missing operand ends the program with 2.
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "zip") == 0 && i + 2 < argc) {
                failures += BenchZip(argv[i + 1], argv[i + 2]);
                i += 2;
            } else if (std::strcmp(argv[i], "vrm") == 0 && i + 1 < argc) {
                failures += BenchVrm(argv[++i]);
            } else {
                std::fprintf(stderr, "usage: bench_viewer_files [zip ZIP OUTDIR] [vrm FILE]\n");
                return 2;
            }
        }
        return failures ? 1 : 0;
    }
    const char* env = std::getenv("PARLORA_FIXTURES");
    // An unset and an empty variable both fall back to the source tree. PARLORA_SOURCE_DIR has to
    // be a string literal, since it is joined to the next one at compile time.
    const std::string dir = env && *env ? env : PARLORA_SOURCE_DIR "/../shared/fixtures";
    const std::string model = dir + "/models/school-uniform", vrm = dir + "/models/vrm/expressions_overrides.vrm";
    if (!fs::exists(model) || !fs::exists(vrm)) {
        std::fprintf(stderr, "usage: bench_viewer_files [zip ZIP OUTDIR] [vrm FILE] (no fixtures under %s)\n", dir.c_str());
        return 2;
    }
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char work[] = "/tmp/bench_viewer_files-XXXXXX";
    if (!mkdtemp(work)) return 2;
    const std::string zip = std::string(work) + "/school-uniform.zip";
    KivoFileUtil::CompressFolderToZip(zip, "", model, "UTF-8");
    // The output folder lies inside the work folder, so one remove_all below clears both it and
    // the zip, even when a case returned 1.
    failures += BenchZip(zip, std::string(work) + "/out");
    failures += BenchVrm(vrm);
    fs::remove_all(work);
    return failures ? 1 : 0;
}

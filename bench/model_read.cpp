// bench_model_read FILE...: for each PMX or PMD file, one JSON line with the model's counts, the
// median time of a full read (open, read, parse) and its ratio to copying the file's bytes into a
// new buffer, measured in the same run; file_read_ms is the time of reading the file's bytes alone,
// parse_ms the parse of bytes already in memory and ratio_to_copy_without_file_read its ratio to
// the copy. Without arguments it reads the real models of the fixtures folder ($PARLORA_FIXTURES,
// else ../shared/fixtures beside the source root), then two models written by the test writer, of
// about 2 and 20 MB, and a line comparing their read time per MB.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/BinaryReader.h"
#include "model/ModelReader.h"
#include "model/PMDReader.h"
#include "model/PMXReader.h"
#ifdef PARLORA_BENCH_WRITER
#include "PmxWriter.h"
#include "engine/SourceDir.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double MedianMs(F&& f, int minRuns, double minSeconds) {
    std::vector<double> ms;
    const auto start = Clock::now();
    while (static_cast<int>(ms.size()) < minRuns ||
           std::chrono::duration<double>(Clock::now() - start).count() < minSeconds) {
        auto t0 = Clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (ms.size() >= 2000) break;
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

struct Timing {
    bool ok = false;
    std::size_t bytes = 0;
    double readMs = 0;
};

// The parse alone, from bytes already in memory.
std::size_t Parse(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    using namespace Figura::Reader;
    engine::BinaryReader reader(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    if (ModelReader::LowerExtension(path) == ".pmd") return PMDReader().Read(reader, {})->Vertices.size();
    return PMXReader().Read(reader, {})->Vertices.size();
}

Timing Bench(const std::string& path) {
    using Figura::Reader::ModelReader;
    std::shared_ptr<Figura::Model::RawMMDModel> model;
    try {
        model = ModelReader::LoadMmdModel(path, {});
    } catch (const std::exception& e) {
        std::printf("{\"file\":%s,\"error\":%s}\n", JsonString(path).c_str(), JsonString(e.what()).c_str());
        return {};
    }
    const std::vector<std::uint8_t> bytes = ModelReader::ReadAllBytes(path);
    volatile std::size_t sink = 0;
    // Warm both paths once, then time them interleaved over the same span of the run.
    double readMs = 0, copyMs = 0, fileMs = 0, parseMs = 0;
    for (int round = 0; round < 3; ++round) {
        parseMs = MedianMs([&] { sink = sink + Parse(path, bytes); }, 20, 0.3);
        readMs = MedianMs([&] { sink = sink + ModelReader::LoadMmdModel(path, {})->Vertices.size(); }, 20, 0.3);
        copyMs = MedianMs(
            [&] {
                std::vector<std::uint8_t> copy(bytes);
                sink = sink + copy[copy.size() / 2];
            },
            50, 0.3);
        fileMs = MedianMs([&] { sink = sink + ModelReader::ReadAllBytes(path).size(); }, 20, 0.2);
    }
    const auto& m = *model;
    std::printf(
        "{\"file\":%s,\"bytes\":%zu,\"vertices\":%zu,\"triangle_indexes\":%zu,\"materials\":%zu,\"bones\":%zu,"
        "\"morphs\":%zu,\"rigidbodies\":%zu,\"joints\":%zu,\"read_ms\":%.4f,\"copy_ms\":%.4f,\"ratio_to_copy\":%.2f,"
        "\"file_read_ms\":%.4f,\"parse_ms\":%.4f,\"ratio_to_copy_without_file_read\":%.2f,\"ms_per_mb\":%.3f}\n",
        JsonString(std::filesystem::path(path).filename().string()).c_str(), bytes.size(), m.Vertices.size(),
        m.TriangleIndexes.size(), m.Parts.size(), m.Bones.size(), m.Morphs.size(), m.Rigidbodies.size(),
        m.Joints.size(), readMs, copyMs, readMs / copyMs, fileMs, parseMs, parseMs / copyMs,
        readMs / (bytes.size() / 1e6));
    return {true, bytes.size(), readMs};
}

#ifdef PARLORA_BENCH_WRITER
// A model of `vertices` skinned vertices (two bones each, as a body's are) and as many triangles.
std::string WriteModel(const std::string& path, int vertices) {
    testsupport::PmxWriter w;
    w.boneIndexSize = 2;
    w.bones.resize(2);
    w.bones[0].name = "センター";
    w.bones[1].name = "上半身";
    w.bones[1].parent = 0;
    w.vertices.resize(static_cast<std::size_t>(vertices));
    for (int i = 0; i < vertices; ++i) {
        auto& v = w.vertices[static_cast<std::size_t>(i)];
        v.position = {i * 0.001f, (i % 97) * 0.01f, (i % 13) * 0.1f};
        v.uv = {(i % 101) / 100.0f, (i % 89) / 88.0f};
        v.deformType = 1;
        v.bones = {0, 1, 0, 0};
        v.weights = {(i % 11) / 10.0f, 0, 0, 0};
    }
    w.faces.resize(static_cast<std::size_t>(vertices) * 3);
    for (std::size_t i = 0; i < w.faces.size(); ++i) w.faces[i] = static_cast<std::int64_t>((i * 7) % vertices);
    w.Save(path);
    return path;
}
#endif

}  // namespace

static int WrittenModels() {
#ifdef PARLORA_BENCH_WRITER
    const auto dir = std::filesystem::temp_directory_path() / ("bench_model_read_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // About 53 bytes a vertex with its three triangle indexes: 2 and 20 MB.
    Timing small = Bench(WriteModel((dir / "written_2mb.pmx").string(), 38000));
    Timing large = Bench(WriteModel((dir / "written_20mb.pmx").string(), 380000));
    std::filesystem::remove_all(dir);
    if (!small.ok || !large.ok) return 1;
    const double smallPerMb = small.readMs / (small.bytes / 1e6), largePerMb = large.readMs / (large.bytes / 1e6);
    std::printf("{\"case\":\"written_model_scaling\",\"small_bytes\":%zu,\"large_bytes\":%zu,\"small_ms_per_mb\":%.3f,"
                "\"large_ms_per_mb\":%.3f,\"ratio_large_to_small\":%.2f}\n",
                small.bytes, large.bytes, smallPerMb, largePerMb, largePerMb / smallPerMb);
#endif
    return 0;
}

int main(int argc, char** argv) {
    std::vector<std::string> files(argv + 1, argv + argc);
    if (files.empty()) {
        const char* env = std::getenv("PARLORA_FIXTURES");
        std::string dir = env && *env ? env : PARLORA_SOURCE_DIR "/../shared/fixtures";
        for (const char* f : {"/models/school-uniform/School Uniform Miku.pmx", "/models/miku-v2/miku_v2.pmd"})
            if (std::filesystem::exists(dir + f)) files.push_back(dir + f);
        if (files.empty()) {
            std::fprintf(stderr, "usage: bench_model_read FILE... (no fixtures under %s)\n", dir.c_str());
            return 2;
        }
    }
    int failures = 0;
    for (const auto& f : files) failures += Bench(f).ok ? 0 : 1;
    if (argc == 1) failures += WrittenModels();
    return failures ? 1 : 0;
}

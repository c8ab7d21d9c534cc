// bench_model_read FILE...: for each PMX or PMD file, one JSON line with the model's counts, the
// median time of a full read (open, read, parse) and its ratio to copying the file's bytes into a
// new buffer, measured in the same run; file_read_ms is the time of reading the file's bytes alone. Without arguments it reads the real models of the
// fixtures folder ($PARLORA_FIXTURES, else ../shared/fixtures beside the source root).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model/ModelReader.h"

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

int Bench(const std::string& path) {
    using Figura::Reader::ModelReader;
    std::shared_ptr<Figura::Model::RawMMDModel> model;
    try {
        model = ModelReader::LoadMmdModel(path, {});
    } catch (const std::exception& e) {
        std::printf("{\"file\":%s,\"error\":%s}\n", JsonString(path).c_str(), JsonString(e.what()).c_str());
        return 1;
    }
    const std::vector<std::uint8_t> bytes = ModelReader::ReadAllBytes(path);
    volatile std::size_t sink = 0;
    // Warm both paths once, then time them interleaved over the same span of the run.
    double readMs = 0, copyMs = 0, fileMs = 0;
    for (int round = 0; round < 3; ++round) {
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
        "\"file_read_ms\":%.4f}\n",
        JsonString(std::filesystem::path(path).filename().string()).c_str(), bytes.size(), m.Vertices.size(),
        m.TriangleIndexes.size(), m.Parts.size(), m.Bones.size(), m.Morphs.size(), m.Rigidbodies.size(),
        m.Joints.size(), readMs, copyMs, readMs / copyMs, fileMs);
    return 0;
}

}  // namespace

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
    for (const auto& f : files) failures += Bench(f);
    return failures ? 1 : 0;
}

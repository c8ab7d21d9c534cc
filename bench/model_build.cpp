// bench_model_build FILE...: for each PMX or PMD file, one JSON line with the time of the full
// build through the public loader (read, mesh, blend shapes, bones, materials and textures,
// avatar), the time of the file read alone and their ratio, measured in the same run, and the
// peak memory the build adds (VmHWM after the build, with the peak reset just before it, minus the
// resident size before it). blend_shape_deltas is what the sparse blend shapes store, against
// dense_deltas, what one delta per vertex per shape would be. Without arguments it builds the real
// models of the fixtures folder, each in its own process ($PARLORA_FIXTURES, else ../shared/fixtures beside the source root).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "model/MMDModel.h"
#include "model/ModelReader.h"
#include "model/PMXModelLoader.h"
#include "engine/SourceDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// kB of a /proc/self/status line ("VmHWM:", "VmRSS:").
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// Resets VmHWM to the current resident size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

struct Host : engine::MonoBehaviour {
    engine::Transform* result = nullptr;
    bool done = false;
    engine::Routine Build(std::string path) {
        result = co_await PMXModelLoader::LoadPMXModel(path, nullptr);
        done = true;
    }
};

struct Run {
    double ms = 0;
    long peakKb = 0;
    std::size_t deltas = 0, dense = 0;
    int shapes = 0;
    bool ok = false;
};

Run BuildOnce(engine::Player& player, const std::string& path) {
    Run run;
    auto* host = engine::GameObject::Create("Host")->AddComponent<Host>();
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    const auto t0 = Clock::now();
    host->StartCoroutine(host->Build(path));
    player.RunUntil([host] { return host->done; }, 600);
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    run.peakKb = StatusKb("VmHWM:") - before;
    if (host->result) {
        auto* model = host->result->gameObject()->GetComponent<Figura::Rendo3D::MMDModel>();
        run.ok = model && model->Mesh;
        if (run.ok) {
            run.deltas = model->Mesh->blendShapeDeltaCount();
            run.shapes = model->Mesh->blendShapeCount();
            run.dense = static_cast<std::size_t>(run.shapes) * static_cast<std::size_t>(model->Mesh->vertexCount());
        }
        engine::Object::DestroyImmediate(host->result->gameObject());
    }
    engine::Object::DestroyImmediate(host->gameObject());
    engine::Resources::UnloadUnusedAssets();
    return run;
}

int Bench(engine::Player& player, const std::string& path) {
    using Figura::Reader::ModelReader;
    const int rounds = 5;
    std::vector<double> build, read;
    Run first;
    for (int i = 0; i < rounds; ++i) {
        Run r = BuildOnce(player, path);
        if (!r.ok) {
            std::printf("{\"file\":%s,\"error\":\"build failed\"}\n", JsonString(path).c_str());
            return 1;
        }
        if (i == 0) first = r;
        build.push_back(r.ms);
        for (int k = 0; k < 4; ++k) {
            const auto t0 = Clock::now();
            auto raw = ModelReader::LoadMmdModel(path, {});
            read.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    std::sort(build.begin(), build.end());
    std::sort(read.begin(), read.end());
    const double buildMs = build[build.size() / 2], readMs = read[read.size() / 2];
    std::printf(
        "{\"file\":%s,\"build_ms\":%.2f,\"read_ms\":%.2f,\"ratio_to_read\":%.2f,\"peak_mb\":%.1f,"
        "\"blend_shapes\":%d,\"blend_shape_deltas\":%zu,\"dense_deltas\":%zu}\n",
        JsonString(std::filesystem::path(path).filename().string()).c_str(), buildMs, readMs, buildMs / readMs,
        static_cast<double>(first.peakKb) / 1024.0, first.shapes, first.deltas, first.dense);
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
            std::fprintf(stderr, "usage: bench_model_build FILE... (no fixtures under %s)\n", dir.c_str());
            return 2;
        }
    }
    // Each model in a fresh process, so that its peak is not hidden by memory an earlier build
    // left with the allocator.
    int failures = 0;
    for (const auto& f : files) {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            // The build's own log lines (missing textures, material styles) are not the output.
            engine::Debug::SetSink([](engine::LogType, const std::string&) {});
            // The material style's preference is read from a store of its own.
            char dataDir[] = "/tmp/bench_model_build-XXXXXX";
            if (mkdtemp(dataDir)) engine::Application::SetPersistentDataPath(dataDir);
            int rc;
            {
                engine::Player player;
                rc = Bench(player, f);
            }
            std::fflush(stdout);
            std::error_code ec;
            std::filesystem::remove_all(dataDir, ec);
            _exit(rc);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    }
    return failures ? 1 : 0;
}

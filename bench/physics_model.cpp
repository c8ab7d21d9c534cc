// bench_physics_model MODEL [MOTION]: builds the bone physics of a real model file and times one
// physics step of its controller while the model sways. With MOTION, the model is then built by
// the loader and plays the whole motion: a second line gives the deepest overlap of a chain
// point's sphere with a collider it collides with, in millimetres, per collider group.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../tests/physics/DanceOverlap.h"
#include "../tests/physics/PmxScene.h"
#include "engine/Application.h"
#include "engine/Player.h"
#include "model/ModelReader.h"
#include "model/PMXModelLoader.h"
#include "physics/SwayChainProcessor.h"
#include "physics/SwayColliderReader.h"
#include "physics/SwayRuntimeController.h"

using Clock = std::chrono::steady_clock;
using SwayRuntime::Mono::SwayChainProcessor;
using SwayRuntime::Mono::SwayColliderReader;

using SwayRuntime::Mono::SwayRuntimeController;

namespace {

// Two separate measurements run one after the other, each with an engine player of its own. Sway
// reads the model file, generates the physics on a test scene and calls the controller directly,
// so that a single step can be timed. Dance loads the model through the coroutine in LoadHost,
// whose optional stays empty until the load has returned, and then lets DanceOn advance the player
// through the motion. main reaches Dance only when Sway returned 0 and a motion was given.
struct LoadHost : engine::MonoBehaviour {
    std::optional<engine::Transform*> result;
    engine::Routine Run(std::string path) { result = co_await PMXModelLoader::LoadPMXModel(path, nullptr); }
};

// Only the quote and the backslash get a backslash in front; other bytes, such as those of UTF-8
// names, are copied unchanged. The surrounding quotes are part of the result, so the format
// strings use a bare %s for it.
std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

int Dance(const std::string& model, const std::string& motion) {
    engine::Application::SetPersistentDataPath(std::filesystem::temp_directory_path().string());
    engine::PlayerOptions options;
    // The step count is turned into motion time with the same 60 steps per second in the final
    // printf; changing one without the other would falsify real_time_ratio.
    options.fixedDeltaTime = 1.0f / 60.0f;
    engine::Player player(options);
    // This and the next call come before the load starts, because the model is built while the
    // coroutine runs.
    SwayRuntime::Mono::SwayPMXRuntimeGenerate::Register();
    physics_test::HoldPhysicsOfBuiltModels();
    auto* host = engine::GameObject::Create("LoadHost")->AddComponent<LoadHost>();
    host->StartCoroutine(host->Run(model));
    player.RunUntil([&] { return host->result.has_value(); }, 120);
    // Null covers both a load that delivered no model and one that had not finished when RunUntil
    // gave up.
    engine::Transform* root = host->result.value_or(nullptr);
    if (!root) {
        std::fprintf(stderr, "cannot load %s\n", model.c_str());
        return 1;
    }
    // The clock starts after the load, so real_seconds covers the dance alone.
    auto t0 = Clock::now();
    physics_test::DanceResult r = physics_test::DanceOn(root, motion, [&](double dt) { player.Step(dt); });
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::string groups;
    // Builds the inside of a JSON array: the comma goes in front of each entry except the first,
    // and no entries leave an empty array.
    for (auto& [group, g] : r.overlapByGroup) {
        char line[512];
        std::snprintf(line, sizeof line, "%s{\"group\":%d,\"deepest_mm\":%.2f,\"where\":%s,\"point_steps_over_0_1_mm\":%d}",
                      groups.empty() ? "" : ",", group, g.deepestMm, JsonString(g.where).c_str(), g.overlapping);
        groups += line;
    }
    // real_time_ratio is time spent over time simulated: 3600 steps are 60 s of motion, so
    // finishing them in 30 s gives 0.5. Below 1 is faster than real time; zero steps print 0
    // instead of dividing.
    std::printf(
        "{\"case\":\"physics_dance\",\"motion\":%s,\"steps\":%d,\"point_steps_touching\":%d,"
        "\"deepest_overlap_mm\":%.2f,\"groups\":[%s],\"real_seconds\":%.2f,\"real_time_ratio\":%.3f}\n",
        JsonString(motion).c_str(), r.steps, r.contacts, r.deepestOverlapMm, groups.c_str(), seconds,
        r.steps > 0 ? seconds / (r.steps / 60.0) : 0.0);
    return 0;
}

}  // namespace

namespace {

int Sway(const char* path) {
    engine::PlayerOptions options;
    options.fixedDeltaTime = 1.0f / 60.0f;
    engine::Player player(options);
    auto raw = Figura::Reader::ModelReader::LoadMmdModel(path, {});
    if (!raw) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    physics_test::PmxScene scene(raw);
    // Reading the file and setting up the scene are already done, so build_ms holds only the
    // generation of the physics.
    auto t0 = Clock::now();
    SwayRuntime::Mono::SwayPMXRuntimeGenerate::Generate(scene.view);
    double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

    int points = 0, chains = 0, colliders = 0;
    // The argument true makes the search include inactive objects, here and for the colliders.
    for (auto* c : scene.model->GetComponentsInChildren<SwayChainProcessor>(true)) {
        ++chains;
        points += static_cast<int>(c->allPointList.size());
    }
    colliders = static_cast<int>(scene.model->GetComponentsInChildren<SwayColliderReader>(true).size());
    auto* controller = scene.model->GetComponent<SwayRuntimeController>();
    // A model without a controller is not a failure: it gets a line with zero points and chains,
    // and the return value 0 still lets main go on to the dance.
    if (!controller) {
        std::printf("{\"case\":\"physics_model\",\"points\":0,\"chains\":0,\"colliders\":%d,\"build_ms\":%.3f}\n",
                    colliders, buildMs);
        return 0;
    }
    player.Step(1.0 / 60);  // start and restore
    player.Step(1.0 / 60);

    // The model walks to and fro so the chains swing and meet their colliders.
    engine::Transform* root = scene.model->transform();
    std::vector<double> stepUs, readUs;
    const int steps = 1200;
    for (int s = 0; s < steps; ++s) {
        // The position repeats about every 126 steps (2 pi / 0.05) and the turn about every 209,
        // so the two drift against each other and the chains meet changing combinations. The 1200
        // steps are 20 s of simulated time.
        root->SetPosition(engine::Vector3(0.3f * std::sin(s * 0.05f), 0, 0));
        root->SetRotation(engine::Quaternion::Euler(0, 20.0f * std::sin(s * 0.03f), 0));
        auto a = Clock::now();
        // Called directly instead of through player.Step, so the sample holds the controller's
        // work and no other part of an engine frame. The root was moved before the clock was read.
        controller->Run(1.0f / 60.0f);
        auto b = Clock::now();
        // Reference: reading every bone's world position once.
        float sum = 0;
        for (auto* t : scene.view.bones) sum += t->position().y;
        auto c = Clock::now();
        // Using the sum in a condition keeps the compiler from removing the read loop. It comes
        // after the last clock reading, so it costs the sample nothing.
        if (sum == 12345.678f) std::printf(" ");
        stepUs.push_back(std::chrono::duration<double, std::micro>(b - a).count());
        readUs.push_back(std::chrono::duration<double, std::micro>(c - b).count());
    }
    // Takes its argument by value because nth_element reorders it. The input must not be empty;
    // for 1200 samples it returns the one at sorted index 600.
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    double step = median(stepUs), read = median(readUs);
    const double frameUs = 1e6 / 60.0;
    // frame_share_percent relates the step to a 60 Hz frame of about 16667 us: a step of 500 us is
    // 3 percent.
    std::printf(
        "{\"case\":\"physics_model\",\"points\":%d,\"chains\":%d,\"colliders\":%d,\"build_ms\":%.3f,"
        "\"step_median_us\":%.2f,\"frame_share_percent\":%.3f,\"steps_run\":%d,\"bone_read_us\":%.2f,"
        "\"ratio_to_bone_read\":%.1f}\n",
        points, chains, colliders, buildMs, step, 100.0 * step / frameUs, controller->stepsRun(), read,
        read > 0 ? step / read : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_physics_model MODEL [MOTION]\n");
        return 2;
    }
    if (int rc = Sway(argv[1]); rc != 0 || argc < 3) return rc;
    return Dance(argv[1], argv[2]);
}

// bench_physics_model MODEL: builds the bone physics of a real model file and times one
// physics step of its controller while the model sways. Prints one JSON line.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "../tests/physics/PmxScene.h"
#include "engine/Player.h"
#include "model/ModelReader.h"
#include "physics/SwayChainProcessor.h"
#include "physics/SwayColliderReader.h"
#include "physics/SwayRuntimeController.h"

using Clock = std::chrono::steady_clock;
using SwayRuntime::Mono::SwayChainProcessor;
using SwayRuntime::Mono::SwayColliderReader;
using SwayRuntime::Mono::SwayPMXRuntimeGenerate;
using SwayRuntime::Mono::SwayRuntimeController;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_physics_model MODEL\n");
        return 2;
    }
    engine::PlayerOptions options;
    options.fixedDeltaTime = 1.0f / 60.0f;
    engine::Player player(options);
    auto raw = Figura::Reader::ModelReader::LoadMmdModel(argv[1], {});
    if (!raw) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    physics_test::PmxScene scene(raw);
    auto t0 = Clock::now();
    SwayPMXRuntimeGenerate::Generate(scene.view);
    double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

    int points = 0, chains = 0, colliders = 0;
    for (auto* c : scene.model->GetComponentsInChildren<SwayChainProcessor>(true)) {
        ++chains;
        points += static_cast<int>(c->allPointList.size());
    }
    colliders = static_cast<int>(scene.model->GetComponentsInChildren<SwayColliderReader>(true).size());
    auto* controller = scene.model->GetComponent<SwayRuntimeController>();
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
        root->SetPosition(engine::Vector3(0.3f * std::sin(s * 0.05f), 0, 0));
        root->SetRotation(engine::Quaternion::Euler(0, 20.0f * std::sin(s * 0.03f), 0));
        auto a = Clock::now();
        controller->Run(1.0f / 60.0f);
        auto b = Clock::now();
        // Reference: reading every bone's world position once.
        float sum = 0;
        for (auto* t : scene.view.bones) sum += t->position().y;
        auto c = Clock::now();
        if (sum == 12345.678f) std::printf(" ");
        stepUs.push_back(std::chrono::duration<double, std::micro>(b - a).count());
        readUs.push_back(std::chrono::duration<double, std::micro>(c - b).count());
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    double step = median(stepUs), read = median(readUs);
    const double frameUs = 1e6 / 60.0;
    std::printf(
        "{\"case\":\"physics_model\",\"points\":%d,\"chains\":%d,\"colliders\":%d,\"build_ms\":%.3f,"
        "\"step_median_us\":%.2f,\"frame_share_percent\":%.3f,\"steps_run\":%d,\"bone_read_us\":%.2f,"
        "\"ratio_to_bone_read\":%.1f}\n",
        points, chains, colliders, buildMs, step, 100.0 * step / frameUs, controller->stepsRun(), read,
        read > 0 ? step / read : 0.0);
    return 0;
}

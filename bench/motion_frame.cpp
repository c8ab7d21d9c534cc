// One motion frame of the motion player on a real model: both cached poses (bones, ghosts, leg
// and toe IK), the morphs and the blend, over every frame of the motion; against one pass that
// only reads and writes the local pose of every mapped bone (the same run's reference).
// bench_motion_frame MODEL MOTION
// {"case":"motion_frame","frames":...,"frame_us_median":...,"frame_share_60fps_percent":...,...}
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/Routine.h"
#include "model/PMXModelLoader.h"
#include "motion/RendoVMDPlayer.h"

using Clock = std::chrono::steady_clock;

namespace {

struct LoadHost : engine::MonoBehaviour {
    std::optional<engine::Transform*> result;
    engine::Routine Run(std::string path) {
        try {
            result = co_await PMXModelLoader::LoadPMXModel(path, nullptr);
        } catch (...) {
            result = nullptr;
        }
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MODEL MOTION\n", argv[0]);
        return 2;
    }
    const auto data = std::filesystem::temp_directory_path() / "bench_motion_frame";
    std::filesystem::create_directories(data);
    engine::Application::SetPersistentDataPath(data.string());
    engine::PlayerPrefs::Open(data.string());
    engine::Player player;
    auto* host = engine::GameObject::Create("Host")->AddComponent<LoadHost>();
    host->StartCoroutine(host->Run(argv[1]));
    player.RunUntil([&] { return host->result.has_value(); }, 120);
    engine::Transform* model = host->result.value_or(nullptr);
    if (!model) {
        std::fprintf(stderr, "could not load %s\n", argv[1]);
        return 1;
    }
    auto* vmd = model->gameObject()->AddComponent<RendoVMDPlayer>();
    player.Step(1.0 / 30);
    vmd->Play(std::make_shared<RendoVMDReader::VMDReader>(std::string(argv[2])));
    vmd->Pause();
    player.Step(1.0 / 30);  // one motion frame per Update from here on
    vmd->Play();
    const int frames = vmd->VMDReader->FrameCount;
    std::vector<double> cost, reference;
    cost.reserve(frames);
    for (int f = 0; f < frames; ++f) {
        const auto t0 = Clock::now();
        vmd->Update();
        const auto t1 = Clock::now();
        cost.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // Reference: read and write back the local pose of every mapped bone.
        const auto r0 = Clock::now();
        for (const auto& [name, node] : vmd->humanBoneTransformDictionary.entries())
            if (engine::Transform* t = node.get()) t->SetLocalPositionAndRotation(t->localPosition(), t->localRotation());
        const auto r1 = Clock::now();
        reference.push_back(std::chrono::duration<double, std::micro>(r1 - r0).count());
    }
    const double median = Median(cost), ref = Median(reference);
    std::printf(
        "{\"case\":\"motion_frame\",\"model\":\"%s\",\"motion\":\"%s\",\"frames\":%d,\"frame_us_median\":%.2f,"
        "\"frame_share_60fps_percent\":%.4f,\"goal_percent\":0.5,\"reference_us_median\":%.3f,\"ratio_to_reference\":%.1f}\n",
        std::filesystem::path(argv[1]).filename().string().c_str(), std::filesystem::path(argv[2]).filename().string().c_str(),
        frames, median, median / (1e6 / 60.0) * 100.0, ref, ref > 0 ? median / ref : 0.0);
    return 0;
}

// The parlora program: opens the data folder, points the app at its back-end server and runs
// the frame loop on the real clock.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "physics/SwayPMXRuntimeGenerate.h"
#include "scenes/Scenes.h"
#include "shell/ParloraSettings.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

void Usage() {
    std::puts(
        "usage: parlora [--data-dir PATH] [--base-url URL] [--run-for SECONDS]\n"
        "  --data-dir  the persistent data folder (default: $PARLORA_DATA_DIR, else ./parlora-data)\n"
        "  --base-url  scheme and host of the back-end server (default: $PARLORA_BASE_URL, else the build's)\n"
        "  --run-for   stop after this many seconds (default: run until interrupted)");
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir, baseUrl;
    double runFor = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "parlora: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--data-dir") dataDir = value();
        else if (arg == "--base-url") baseUrl = value();
        else if (arg == "--run-for") runFor = std::atof(value());
        else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "parlora: unknown option %s\n", arg.c_str());
            Usage();
            return 2;
        }
    }

    if (!dataDir.empty()) engine::Application::SetPersistentDataPath(dataDir);
    engine::PlayerPrefs::Open(engine::Application::persistentDataPath());
    ParloraSettings::SetBaseUrl(ParloraSettings::ChooseBaseUrl(baseUrl));

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    engine::PlayerOptions options;
    options.virtualClock = false;
    engine::Player player(options);
    engine::Player::AddFrameHook([runFor] {
        if (stopRequested || (runFor >= 0 && engine::Time::realtimeSinceStartupAsDouble() >= runFor))
            engine::Application::Quit();
    });

    SwayRuntime::Mono::SwayPMXRuntimeGenerate::Register();
    Scenes::RegisterScenes();
    engine::SceneManager::LoadScene(Scenes::kLoginScene);
    engine::Debug::Log("parlora: data folder " + engine::Application::persistentDataPath() + ", back-end " +
                       ParloraSettings::BASE_URL);

    player.Run();
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
    return 0;
}

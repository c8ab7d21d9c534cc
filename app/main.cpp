// The parlora program: opens the data folder, points the app at its back-end server and runs
// the frame loop on the real clock.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/AudioDevice.h"
#include "engine/Debug.h"
#include "engine/Microphone.h"
#include "engine/Services.h"
#include "engine/WebCamTexture.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/Window.h"
#include "LocalBackend.h"
#include "physics/SwayPMXRuntimeGenerate.h"
#include "scenes/Scenes.h"
#include "shell/ParloraSettings.h"
#include "stage/DanceMedia.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

void Usage() {
    std::puts(
        "usage: parlora [--data-dir PATH] [--base-url URL] [--run-for SECONDS] [--headless] [--window WxH] [--local-backend]\n"
        "              [--microphone FILE] [--camera FILE] [--dance-media FOLDER]\n"
        "  --data-dir  the persistent data folder (default: $PARLORA_DATA_DIR, else ./parlora-data)\n"
        "  --base-url  scheme and host of the back-end server (default: $PARLORA_BASE_URL, else the build's)\n"
        "  --run-for   stop after this many seconds (default: run until interrupted)\n"
        "  --headless  no window and no sound, even when a display is present\n"
        "  --local-backend  run a local back-end with a sample world on loopback and use it\n"
        "  --window    the window's size in pixels (default: 720x1280)\n"
        "  --microphone  a WAV or MP3 file the microphone hears from each recording's start\n"
        "  --camera    a PNG or JPEG picture the (back) camera shows\n"
        "  --dance-media  folder of the built-in dances' motions and music (default: $PARLORA_DANCE_MEDIA)");
}

}  // namespace

int main(int argc, char** argv) {
    engine::Application::SetCommandLineArgs({argv, argv + argc});
    std::string dataDir, baseUrl, microphoneFile, cameraFile;
    double runFor = -1;
    bool headless = false, localBackend = false;
    engine::WindowOptions window;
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
        else if (arg == "--headless") headless = true;
        else if (arg == "--local-backend") localBackend = true;
        else if (arg == "--microphone") microphoneFile = value();
        else if (arg == "--camera") cameraFile = value();
        else if (arg == "--dance-media") DanceMedia::SetFolder(value());
        else if (arg == "--window") {
            const std::string size = value();
            if (std::sscanf(size.c_str(), "%dx%d", &window.width, &window.height) != 2 || window.width < 1 ||
                window.height < 1) {
                std::fprintf(stderr, "parlora: --window needs WIDTHxHEIGHT, e.g. 720x1280\n");
                return 2;
            }
        }
        else if (arg.find("code=") != std::string::npos) continue;  // a live-room identity code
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
    std::unique_ptr<LocalBackend> local;
    if (localBackend) {
        local = std::make_unique<LocalBackend>();
        baseUrl = local->BaseUrl();
        engine::Debug::Log("parlora: local back-end at " + baseUrl + "; sign in with phone " + LocalBackend::kPhone +
                           " and SMS code " + LocalBackend::kCode);
    }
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

    // A window and sound when a display is there; headless otherwise.
    if (!headless && engine::Window::Open(window)) engine::AudioDevice::Open();

    if (!microphoneFile.empty()) {
        auto microphone = std::make_shared<engine::IMicrophone::Feed>();
        std::string error;
        if (microphone->SetInputFile(microphoneFile, &error)) engine::Services::Set<engine::IMicrophone>(microphone);
        else engine::Debug::LogError("parlora: --microphone: " + error);
    }
    if (!cameraFile.empty()) {
        auto cameras = std::make_shared<engine::ICameraDevices::Feed>();
        std::string error;
        if (cameras->AddDevice({"Camera", false}, cameraFile, 0, 0.5, &error)) engine::Services::Set<engine::ICameraDevices>(cameras);
        else engine::Debug::LogError("parlora: --camera: " + error);
    }

    SwayRuntime::Mono::SwayPMXRuntimeGenerate::Register();
    Scenes::RegisterScenes();
    engine::SceneManager::LoadScene(Scenes::kLoginScene);
    engine::Debug::Log("parlora: data folder " + engine::Application::persistentDataPath() + ", back-end " +
                       ParloraSettings::BASE_URL);

    player.Run();
    engine::AudioDevice::Close();
    engine::Window::Close();
    engine::PlayerPrefs::Save();
    engine::PlayerPrefs::Close();
    return 0;
}

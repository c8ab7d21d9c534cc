/*
 * Holds the process-wide settings in file-level variables behind static accessors, and passes
 * opening an address to the browser service and quitting to the current Player.
 */
#include "engine/Application.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "engine/Player.h"
#include "engine/Services.h"

namespace engine {
namespace {
std::mutex mutex;
std::string dataPath;
RuntimePlatform currentPlatform =
#if defined(_WIN32)
    RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
    RuntimePlatform::OSXPlayer;
#else
    RuntimePlatform::LinuxPlayer;
#endif
std::string appVersion = "1.0";
std::atomic<int> frameRate{-1};
}  // namespace

std::string Application::persistentDataPath() {
    std::lock_guard lock(mutex);
    // A path set by the program wins, then a non-empty environment variable, then a folder
    // relative to the working directory. The fallback is worked out on each call, so setting an
    // empty path brings it back.
    if (!dataPath.empty()) return dataPath;
    const char* env = std::getenv("PARLORA_DATA_DIR");
    return env && *env ? std::string(env) : std::string("parlora-data");
}

void Application::SetPersistentDataPath(const std::string& path) {
    std::lock_guard lock(mutex);
    dataPath = path;
}

RuntimePlatform Application::platform() { return currentPlatform; }
void Application::SetPlatform(RuntimePlatform p) { currentPlatform = p; }

std::string Application::version() { return appVersion; }
void Application::SetVersion(const std::string& v) { appVersion = v; }

int Application::targetFrameRate() { return frameRate.load(); }
// Zero and negative rates are all stored as -1, so readers have one value to test for.
void Application::SetTargetFrameRate(int fps) { frameRate = fps > 0 ? fps : -1; }

namespace {
std::vector<std::string>& CommandLine() {
    // Built on first use, so it is ready even for a call made during another file's static
    // initialisation.
    static std::vector<std::string> args;
    return args;
}
}  // namespace

std::vector<std::string> Application::GetCommandLineArgs() { return CommandLine(); }
void Application::SetCommandLineArgs(std::vector<std::string> args) { CommandLine() = std::move(args); }

void Application::OpenURL(const std::string& url) { Services::Get<IBrowser>().OpenURL(url); }

void Application::Quit() {
    // Does nothing when no Player is running.
    if (Player* p = Player::Current()) p->Quit();
}

}  // namespace engine

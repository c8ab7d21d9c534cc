#pragma once
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { Android, LinuxPlayer, WindowsPlayer, OSXPlayer, IPhonePlayer };

// What the app asks of the running application: its data folder and platform.
class Application {
public:
    // The app's persistent data folder. Set per program run (or per test); until set, the
    // environment variable PARLORA_DATA_DIR, else "parlora-data" in the working folder.
    static std::string persistentDataPath();
    static void SetPersistentDataPath(const std::string& path);

    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform p);  // tests pose as another platform

    static std::string version();
    static void SetVersion(const std::string& v);

    // Frames per second the real-clock loop aims at; -1 (the start value) is the platform's own
    // rate (PlayerOptions::targetFrameRate). Values of 0 and below count as -1.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // The program's command-line arguments, its own name first (as the program was started).
    static std::vector<std::string> GetCommandLineArgs();
    static void SetCommandLineArgs(std::vector<std::string> args);

    // Opens a URL in the browser (the phone's browser service).
    static void OpenURL(const std::string& url);

    // Stops the frame loop of the running Player.
    static void Quit();
};

}  // namespace engine

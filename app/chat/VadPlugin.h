#pragma once

#include <string>
#include <vector>

// The bridge to the phone's voice-activity plugin (engine::IVoiceActivity). Its messages go to the
// scene object "VadReceiver".
class VadPlugin {
public:
    // The plugin's bridge was made (Init succeeded and the plugin is there).
    static inline bool rendoBridge = false;
    // Hands-free listening runs: between a call's start and its hang-up.
    static inline bool isVading = false;

    // Makes the bridge and names the receiver; the plugin's failure is raised to the caller.
    static void Init();
    static void StartRecord();
    static void StopRecord();
    static void Pause();
    static void Resume();
    static bool IsVading() { return isVading; }

    // An instance method of the bridge, by name; nothing without a bridge.
    static void Call(const std::string& method);
    // A static method of the plugin, by name.
    static void CallStatic(const std::string& method, const std::vector<std::string>& args);

    // The folder the plugin writes its recordings in.
    static std::string RecordingFolder();
};

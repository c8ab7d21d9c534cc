/*
 * Forwards recording commands by name to the engine's voice-activity service and keeps the call
 * state that other screens read. Init must connect first: until rendoBridge is true, Call returns
 * without doing anything.
 */
#include "chat/VadPlugin.h"

#include <stdexcept>

#include "engine/Debug.h"
#include "engine/Screen.h"
#include "engine/Services.h"
#include "engine/VoiceActivity.h"

namespace {
engine::IVoiceActivity& Plugin() { return engine::Services::Get<engine::IVoiceActivity>(); }
}  // namespace

void VadPlugin::Init() {
    // Reset first, so an exception while connecting leaves no stale true from an earlier Init.
    rendoBridge = false;
    CallStatic("getInstance", {});
    // These method names must match the ones VadReceiver::ReceiveMessage compares.
    if (rendoBridge) CallStatic("SetRendoCallbackInfo", {"VadReceiver", "OnRecording", "OnVad", "OnResult"});
}

void VadPlugin::StartRecord() {
    engine::Debug::Log("VadPlugin StartRecord");
    Call("StartRecord");
    // Set whether or not a bridge exists, as Call reports nothing back.
    isVading = true;
    // Keeps the screen awake through a hands-free call; StopRecord restores the system's setting.
    engine::Screen::sleepTimeout = engine::SleepTimeout::NeverSleep;
}

void VadPlugin::StopRecord() {
    engine::Debug::Log("VadPlugin StopRecord");
    Call("StopRecord");
    isVading = false;
    engine::Screen::sleepTimeout = engine::SleepTimeout::SystemSetting;
}

// Leaves isVading and the sleep setting alone, so a paused call still counts as running.
void VadPlugin::Pause() {
    engine::Debug::Log("VadPlugin Pause");
    Call("Pause");
}

void VadPlugin::Resume() {
    engine::Debug::Log("VadPlugin Resume");
    Call("Resume");
}

void VadPlugin::Call(const std::string& method) {
    if (!rendoBridge) return;
    engine::IVoiceActivity& plugin = Plugin();
    if (method == "StartRecord") plugin.StartRecord();
    else if (method == "StopRecord") plugin.StopRecord();
    else if (method == "Pause") plugin.Pause();
    else if (method == "Resume") plugin.Resume();
    else engine::Debug::LogError("VadPlugin: the bridge has no method " + method);
}

void VadPlugin::CallStatic(const std::string& method, const std::vector<std::string>& args) {
    engine::IVoiceActivity& plugin = Plugin();
    if (method == "getInstance") {
        rendoBridge = plugin.Connect();
    } else if (method == "SetRendoCallbackInfo" && args.size() == 4) {
        plugin.SetCallbackInfo(args[0], args[1], args[2], args[3]);
    } else {
        // An unknown static method throws, whereas Call only logs an unknown name.
        throw std::invalid_argument("VadPlugin: the plugin has no static method " + method);
    }
}

std::string VadPlugin::RecordingFolder() { return Plugin().RecordingFolder(); }

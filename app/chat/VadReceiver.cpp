/*
 * Takes the voice plugin's messages by method name and passes them to the chat hub. OnVad turns
 * the start of speech into a listening status, and OnResult hands over a finished recording once
 * its path is found to lie in the plugin's folder.
 */
#include "chat/VadReceiver.h"

#include <algorithm>
#include <filesystem>

#include "chat/ChatSample.h"
#include "chat/VadPlugin.h"
#include "engine/Debug.h"

namespace fs = std::filesystem;

namespace {

// A regular file whose real path lies inside the real folder.
bool InsideFolder(const std::string& path, const std::string& folder) {
    std::error_code ec;
    // Resolves links and "..", so the comparison sees where the file really is; a missing file
    // fails here.
    fs::path file = fs::canonical(path, ec);
    if (ec || !fs::is_regular_file(file, ec)) return false;
    fs::path root = fs::canonical(folder, ec);
    if (ec) return false;
    // Compares whole path components: "/data/rec2/a.wav" is not inside "/data/rec", though the
    // text begins alike.
    auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootEnd == root.end() && fileIt != file.end();
}

}  // namespace

bool VadReceiver::ReceiveMessage(const std::string& method, const std::string& argument) {
    if (method == "OnVad") OnVad(argument);
    else if (method == "OnRecording") OnRecording(argument);
    else if (method == "OnResult") OnResult(argument);
    else return false;
    return true;
}

void VadReceiver::OnVad(const std::string& detect) {
    bool detected = detect == "1";
    // Repeated reports are dropped, so the status is set once per change to "1".
    if (detected == isDetected) return;
    if (detected && _chatSample) _chatSample->SetTalkMessage("正在听...");
    isDetected = detected;
}

void VadReceiver::OnRecording(const std::string& /*status*/) {}

void VadReceiver::OnResult(const std::string& path) {
    engine::Debug::Log("VadReceiver 保存的音频路径：" + path);
    if (!InsideFolder(path, VadPlugin::RecordingFolder())) {
        engine::Debug::LogError("VadReceiver: refused a recording outside the plugin's folder: " + path);
        return;
    }
    if (_chatSample) _chatSample->VadSTT(path);
}

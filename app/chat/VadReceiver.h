#pragma once

#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/NativeMessage.h"

class ChatSample;

// Takes the voice-activity plugin's messages (on the scene object "VadReceiver").
class VadReceiver : public engine::MonoBehaviour, public engine::MessageReceiver {
public:
    engine::Ref<ChatSample> _chatSample;
    bool isDetected = false;

    void OnVad(const std::string& detect);
    void OnRecording(const std::string& status);
    // A finished utterance. Only a file inside the plugin's own folder is uploaded (and then
    // deleted); any other path is refused with an error.
    void OnResult(const std::string& path);

    bool ReceiveMessage(const std::string& method, const std::string& argument) override;
};

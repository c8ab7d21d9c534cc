#pragma once

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Text.h"

class ChatSample;

// The push-to-talk button: records while held, at most 30 s, with a countdown.
class RecordBtnScript : public engine::MonoBehaviour {
public:
    engine::Ref<ChatSample> chatSample;
    engine::Ref<engine::GameObject> recordingPanel;
    engine::Ref<engine::Text> countdownText;
    bool recording = false;
    float countdown = 30.0f;

    void Awake() override;
    void Update() override;
    void OnPointerDown();
    // A release always ends a recording under way, also when a turn began meanwhile.
    void OnPointerUp();

private:
    void StartRecording();
    void StopRecording();
    void SetLabel(const std::string& text);
};

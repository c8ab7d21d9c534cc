/*
 * Implements a hold-to-talk button: pressing starts a recording in chatSample, and releasing or
 * running out of time stops it. The recording flag links the pointer events with the per-frame
 * countdown and keeps starts and stops paired.
 */
#include "chat/RecordBtnScript.h"

#include <cmath>

#include "chat/ChatSample.h"
#include "engine/EventTrigger.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void RecordBtnScript::Awake() {
    auto* trigger = GetComponent<engine::EventTrigger>();
    if (!trigger) trigger = gameObject()->AddComponent<engine::EventTrigger>();
    // The listeners hold a Ref and test it, so an event that arrives after this component is
    // destroyed does nothing.
    engine::Ref<RecordBtnScript> self(this);
    engine::EventTrigger::Entry down{engine::EventTriggerType::PointerDown, {}};
    down.callback.AddListener([self] { if (self) self->OnPointerDown(); });
    engine::EventTrigger::Entry up{engine::EventTriggerType::PointerUp, {}};
    up.callback.AddListener([self] { if (self) self->OnPointerUp(); });
    trigger->triggers.push_back(std::move(down));
    trigger->triggers.push_back(std::move(up));
}

void RecordBtnScript::OnPointerDown() {
    // StartRecording uses chatSample without a check and relies on this one.
    if (!chatSample || chatSample->isChatting || recording) return;
    StartRecording();
}

void RecordBtnScript::OnPointerUp() {
    // After a time-out the flag is already false, so the later release does not stop a second
    // time.
    if (recording) StopRecording();
}

void RecordBtnScript::Update() {
    if (!recording) return;
    // The frame that crosses zero only updates the label, and the next one stops the recording.
    if (countdown > 0.0f) {
        countdown -= engine::Time::deltaTime();
        // Rounded to the nearest whole second, halves to even.
        if (countdownText) countdownText->text = "剩余时间: " + std::to_string(static_cast<int>(std::nearbyint(countdown)));
    } else {
        StopRecording();
    }
}

void RecordBtnScript::StartRecording() {
    chatSample->StartRecord();
    if (recordingPanel) recordingPanel->SetActive(true);
    SetLabel("松开结束");
    recording = true;
    countdown = 30.0f;
}

void RecordBtnScript::StopRecording() {
    // Checked again because chatSample may have gone during the recording; the panel and labels
    // are reset regardless.
    if (chatSample) chatSample->StopRecord();
    if (recordingPanel) recordingPanel->SetActive(false);
    SetLabel("按住说话");
    recording = false;
    if (countdownText) countdownText->text = "";
}

void RecordBtnScript::SetLabel(const std::string& text) {
    if (engine::Transform* child = transform()->Find("Text"))
        if (auto* label = child->gameObject()->GetComponent<engine::Text>()) label->text = text;
}

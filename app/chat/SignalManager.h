#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/MonoBehaviour.h"

// Receives recordings that a native recorder sends as text messages: a header
// "Head|<parts>|<length>|<sign>", then parts "Part|<index>|<text>"; the joined parts end in
// ",<Base64 of a WAV segment>"; the sign "end" marks a recording's last segment.
class SignalManager : public engine::MonoBehaviour {
public:
    static constexpr int maxRecordTime = 30;

    std::function<void(std::shared_ptr<engine::AudioClip>)> onAudioClipDone;
    int m_valuePartCount = 0;
    int m_getDataLength = 0;
    int m_audioLength = 0;
    std::vector<std::string> m_audioData;
    static inline std::shared_ptr<engine::AudioClip> m_audioClip;
    std::vector<std::vector<std::uint8_t>> m_audioClipDataList;
    std::string m_currentRecorderSign;
    int m_audioFrequency = 0;

    // One message. Malformed ones (a part without a header, a bad index or count, text that is
    // not Base64, a WAV that does not decode) are logged and dropped.
    void GetAudioData(const std::string& _audioDataString);
    void StartRecordBinding() {}
    void StopRecordBinding() {}

private:
    void StartRecorderFunc() {}
    void EndRecorderFunc() {}
    void SegmentComplete();

    std::vector<bool> m_received;
};

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/MonoBehaviour.h"

// The speech-recognition slot of the chat setting. The base recognises nothing.
class STT : public engine::MonoBehaviour {
public:
    std::string m_SpeechRecognizeURL;
    double stopwatch = 0.0;

    virtual void SpeechToText(std::shared_ptr<engine::AudioClip> /*clip*/,
                              std::function<void(const std::string&)> /*callback*/) {}
    virtual void SpeechToText(const std::vector<std::uint8_t>& /*data*/,
                              std::function<void(const std::string&)> /*callback*/) {}
};

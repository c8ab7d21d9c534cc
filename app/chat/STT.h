#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"

// The speech-recognition slot of the chat setting. The base recognises nothing.
class STT : public engine::MonoBehaviour {
public:
    virtual void SpeechToText(const std::vector<std::uint8_t>& /*data*/,
                              std::function<void(const std::string&)> /*callback*/) {}
};

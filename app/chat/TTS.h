#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/AudioClip.h"
#include "engine/MonoBehaviour.h"

// Times one synthesis for the log.
class Stopwatch {
public:
    void Restart() { start_ = std::chrono::steady_clock::now(); running_ = true; }
    void Stop() {
        if (running_) elapsed_ = std::chrono::steady_clock::now() - start_;
        running_ = false;
    }
    double ElapsedSeconds() const {
        auto d = running_ ? std::chrono::steady_clock::now() - start_ : elapsed_;
        return std::chrono::duration<double>(d).count();
    }

private:
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::duration elapsed_{};
    bool running_ = false;
};

// The speech-synthesis slot of the chat setting. The base does nothing; KivoTTS talks to the
// back-end server. Every call of a real synthesiser ends in exactly one callback.
class TTS : public engine::MonoBehaviour {
public:
    using ClipCallback = std::function<void(std::shared_ptr<engine::AudioClip>)>;
    using ClipTextCallback = std::function<void(std::shared_ptr<engine::AudioClip>, const std::string&)>;

    Stopwatch stopwatch;

    virtual void Speak(const std::string& /*_msg*/, ClipCallback /*_callback*/) {}
    virtual void Speak(const std::string& /*_msg*/, ClipTextCallback /*_callback*/, int /*npcId*/) {}
    virtual void Speak(const std::string& /*_msg*/, ClipTextCallback /*_callback*/,
                       const std::string& /*tempFileNameNoSuffix*/, int /*npcId*/) {}
    virtual void SpeakTest(int /*voiceid*/, ClipCallback /*_callback*/) {}
};

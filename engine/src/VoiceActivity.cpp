#include "engine/VoiceActivity.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Application.h"
#include "engine/AudioClip.h"
#include "engine/Debug.h"
#include "engine/Microphone.h"
#include "engine/NativeMessage.h"
#include "engine/Player.h"

namespace engine {

namespace {
constexpr int kBufferSeconds = 10;
}

IVoiceActivity::Listener::Listener() {
    hook_ = Player::AddFrameHook([this] { Listen(); }, FramePhase::Early);
}

IVoiceActivity::Listener::~Listener() { Player::RemoveFrameHook(hook_); }

bool IVoiceActivity::Listener::Connect() {
    calls.push_back("Connect");
    if (failing) throw std::runtime_error("The voice-activity plugin failed to start");
    return available;
}

void IVoiceActivity::Listener::SetCallbackInfo(const std::string& objectName, const std::string& recordingMethod,
                                               const std::string& vadMethod, const std::string& resultMethod) {
    calls.push_back("SetCallbackInfo");
    object_ = objectName;
    recordingMethod_ = recordingMethod;
    vadMethod_ = vadMethod;
    resultMethod_ = resultMethod;
}

std::string IVoiceActivity::Listener::RecordingFolder() { return Application::persistentDataPath() + "/vad"; }

void IVoiceActivity::Listener::Send(const std::string& method, const std::string& argument) {
    if (!object_.empty() && !method.empty()) NativeMessage::Send(object_, method, argument);
}

// The detection state; samples not yet framed stay.
void IVoiceActivity::Listener::Reset() {
    history_.clear();
    utterance_.clear();
    voicedRun_ = silentRun_ = 0;
    speaking_ = false;
}

void IVoiceActivity::Listener::StartRecord() {
    calls.push_back("StartRecord");
    if (listening_) return;
    clip_ = Microphone::Start("", true, kBufferSeconds, kRate);
    if (!clip_) {
        Debug::LogError("VAD: no microphone to listen to");
        return;
    }
    listening_ = true;
    paused_ = false;
    readPosition_ = 0;
    pending_.clear();
    Reset();
    Send(recordingMethod_, "1");
}

void IVoiceActivity::Listener::StopRecord() {
    calls.push_back("StopRecord");
    if (!listening_) return;
    Microphone::End("");
    listening_ = false;
    clip_.reset();
    pending_.clear();
    Reset();
    Send(recordingMethod_, "0");
}

void IVoiceActivity::Listener::Pause() {
    calls.push_back("Pause");
    paused_ = true;
}

void IVoiceActivity::Listener::Resume() {
    calls.push_back("Resume");
    paused_ = false;
}

void IVoiceActivity::Listener::Listen() {
    if (!listening_ || !clip_) return;
    if (!Microphone::IsRecording("")) {
        Debug::LogWarning("VAD: the microphone stopped");
        listening_ = false;
        clip_.reset();
        Reset();
        return;
    }
    const int position = Microphone::GetPosition("");
    const int total = clip_->samples();
    const auto& data = clip_->data();
    for (int i = readPosition_; i != position; i = (i + 1) % total) pending_.push_back(data[static_cast<std::size_t>(i)]);
    readPosition_ = position;
    std::size_t used = 0;
    for (; used + kFrame <= pending_.size(); used += kFrame) Frame(pending_.data() + used);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

void IVoiceActivity::Listener::Frame(const float* samples) {
    if (paused_) {
        // Nothing is reported while paused; an utterance under way is dropped.
        if (speaking_) Reset();
        voicedRun_ = 0;
        history_.clear();
        return;
    }
    double energy = 0.0;
    for (int i = 0; i < kFrame; ++i) energy += static_cast<double>(samples[i]) * samples[i];
    const bool voiced = std::sqrt(energy / kFrame) > threshold;
    if (!speaking_) {
        history_.insert(history_.end(), samples, samples + kFrame);
        const std::size_t keep = static_cast<std::size_t>(preRollSeconds * kRate) + static_cast<std::size_t>(onsetFrames) * kFrame;
        if (history_.size() > keep) history_.erase(history_.begin(), history_.end() - static_cast<std::ptrdiff_t>(keep));
        voicedRun_ = voiced ? voicedRun_ + 1 : 0;
        if (voicedRun_ >= onsetFrames) {
            speaking_ = true;
            silentRun_ = 0;
            utterance_ = history_;
            history_.clear();
            Send(vadMethod_, "1");
        }
        return;
    }
    utterance_.insert(utterance_.end(), samples, samples + kFrame);
    silentRun_ = voiced ? 0 : silentRun_ + 1;
    if (silentRun_ * static_cast<double>(kFrame) / kRate >= hangoverSeconds) EndUtterance();
}

void IVoiceActivity::Listener::EndUtterance() {
    Send(vadMethod_, "0");
    std::error_code ec;
    std::filesystem::create_directories(RecordingFolder(), ec);
    const std::string path = RecordingFolder() + "/utterance-" + std::to_string(++count_) + ".wav";
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::string error;
    if (!file) {
        error = sf_strerror(nullptr);
    } else {
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        const auto count = static_cast<sf_count_t>(utterance_.size());
        if (sf_write_float(file, utterance_.data(), count) != count) error = sf_strerror(file);
        if (sf_close(file) != 0 && error.empty()) error = "close failed";
    }
    if (error.empty()) Send(resultMethod_, path);
    else Debug::LogError("VAD: cannot write " + path + ": " + error);
    Reset();
}

}  // namespace engine

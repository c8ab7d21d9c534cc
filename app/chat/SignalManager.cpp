/*
 * Rebuilds a recording from text messages and hands it on as a mono clip. GetAudioData sizes the
 * slots from a header and fills them by index, so parts may arrive in any order; the last missing
 * one triggers SegmentComplete. That decodes the segment and stores its bytes until a segment with
 * the sign "end" arrives, then joins them all, decodes the WAV and calls onAudioClipDone.
 */
#include "chat/SignalManager.h"

#include <charconv>

#include "engine/Base64.h"
#include "engine/Debug.h"

using engine::Debug;

namespace {

// The last field keeps any further separators: "Part|2|a|b" with a maximum of 3 gives "Part", "2"
// and "a|b".
std::vector<std::string> Split(const std::string& s, char sep, std::size_t maxFields) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (out.size() + 1 < maxFields) {
        std::size_t at = s.find(sep, start);
        if (at == std::string::npos) break;
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
    out.push_back(s.substr(start));
    return out;
}

// The whole text must be a number that fits an int, so "12x" and an empty string are both refused.
bool ToInt(const std::string& s, int& value) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

void SignalManager::GetAudioData(const std::string& _audioDataString) {
    if (_audioDataString.rfind("Head|", 0) == 0) {
        auto fields = Split(_audioDataString, '|', 4);
        int count = 0, length = 0;
        if (fields.size() != 4 || !ToInt(fields[1], count) || !ToInt(fields[2], length) || count <= 0 ||
            count > 100000) {
            Debug::LogError("SignalManager: bad header " + _audioDataString.substr(0, 64));
            // An empty m_audioData means that no header is in force, so the parts that follow a
            // bad header are refused too.
            m_audioData.clear();
            return;
        }
        m_valuePartCount = count;
        m_audioLength = length;
        m_currentRecorderSign = fields[3];
        // A new header discards whatever had arrived of an unfinished segment.
        m_audioData.assign(static_cast<std::size_t>(count), "");
        m_received.assign(static_cast<std::size_t>(count), false);
        m_getDataLength = 0;
        Debug::Log("接收数据头：" + std::to_string(count) + "   " + std::to_string(length));
        return;
    }
    if (_audioDataString.rfind("Part|", 0) != 0) return;
    auto fields = Split(_audioDataString, '|', 3);
    int index = -1;
    if (m_audioData.empty()) {
        Debug::LogError("SignalManager: a part without a header");
        return;
    }
    if (fields.size() != 3 || !ToInt(fields[1], index) || index < 0 || index >= m_valuePartCount) {
        Debug::LogError("SignalManager: a part with a bad index");
        return;
    }
    auto slot = static_cast<std::size_t>(index);
    // Of 3 parts, the arrivals 0, 0, 2 count as two, so the segment still waits for part 1.
    if (!m_received[slot]) ++m_getDataLength;  // a repeated part replaces its text
    m_received[slot] = true;
    m_audioData[slot] = fields[2];
    if (m_getDataLength == m_valuePartCount) SegmentComplete();
}

void SignalManager::SegmentComplete() {
    std::string joined;
    for (const auto& part : m_audioData) joined += part;
    // Emptied before decoding, so a part repeated after completion is refused instead of
    // completing the segment twice.
    m_audioData.clear();
    m_received.clear();
    // The announced length is only logged; completeness is judged by the number of parts.
    Debug::Log("接收长度:" + std::to_string(joined.size()) + " 需接收长度:" + std::to_string(m_audioLength));
    // Base64 contains no comma, so everything up to the last one is prefix: "x,y,QUJD" leaves
    // "QUJD".
    auto comma = joined.rfind(',');
    auto bytes = engine::Base64::Decode(comma == std::string::npos ? joined : joined.substr(comma + 1));
    if (!bytes) {
        Debug::LogError("SignalManager: a segment that is not Base64");
        return;
    }
    Debug::Log("已接收长度 :" + std::to_string(bytes->size()));
    if (m_currentRecorderSign != "end") {
        m_audioClipDataList.push_back(std::move(*bytes));
        return;
    }
    // The earlier segments in the order they came, the final one last.
    m_audioClipDataList.push_back(std::move(*bytes));
    std::size_t total = 0;
    for (const auto& segment : m_audioClipDataList) total += segment.size();
    Debug::Log("总长度 :" + std::to_string(total));
    std::vector<std::uint8_t> wav;
    wav.reserve(total);
    for (std::size_t i = 0; i < m_audioClipDataList.size(); ++i) {
        wav.insert(wav.end(), m_audioClipDataList[i].begin(), m_audioClipDataList[i].end());
        Debug::Log(std::string(i == 0 ? "已赋值0:" : "已赋值 :") + std::to_string(wav.size()));
    }
    m_audioClipDataList.clear();
    std::string error;
    // The joined bytes are decoded as one WAV, so the order of the segments matters.
    auto decoded = engine::AudioClip::DecodeWav(wav, &error);
    if (!decoded) {
        Debug::LogError("SignalManager: the recording is no WAV: " + error);
        return;
    }
    auto clip = engine::AudioClip::Create("TestWAV", decoded->samples(), 1, decoded->frequency());
    if (!clip) return;
    std::vector<float> left(static_cast<std::size_t>(decoded->samples()));
    // Samples are interleaved by channel; with 2 channels, entries 0, 1 and 2 come from positions
    // 0, 2 and 4.
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = decoded->data()[i * decoded->channels()];
    clip->SetData(left, 0);
    m_audioClip = clip;
    Debug::Log("音频长度：" + std::to_string(clip->length()) + " 名称：" + clip->name);
    if (onAudioClipDone) onAudioClipDone(clip);
}

/*
 * Picks an audio type by searching a text for an MP3 extension, the text being an address or a
 * response header.
 */
#include "shell/KivoUtil.h"

#include "engine/Debug.h"
#include "engine/WebRequest.h"

namespace {
engine::AudioType TypeOf(const std::string& name) {
    if (name.empty()) return engine::AudioType::WAV;
    // Matches anywhere in the text, so "a.mp3?v=2" is MPEG, but mixed case such as "a.Mp3" gives
    // WAV.
    if (name.find(".mp3") != std::string::npos || name.find(".MP3") != std::string::npos)
        return engine::AudioType::MPEG;
    return engine::AudioType::WAV;
}
}  // namespace

engine::AudioType KivoUtil::GetAudioTypeFromStringUrl(const std::string& url) {
    engine::Debug::Log("GetAudioType url = " + url);
    return TypeOf(url);
}

engine::AudioType KivoUtil::GetAudioTypeFromAttachFile(const engine::WebRequest* request) {
    if (!request) return engine::AudioType::WAV;
    auto header = request->GetResponseHeader("Content-Disposition");
    if (!header) return engine::AudioType::WAV;
    engine::Debug::Log("contentDisposition = " + *header);
    return TypeOf(*header);
}

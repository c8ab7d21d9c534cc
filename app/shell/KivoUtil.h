#pragma once

#include <string>

#include "engine/AudioClip.h"

namespace engine {
class WebRequest;
}

// The audio type of an audio file from the server: MPEG for ".mp3" or ".MP3", else WAV.
class KivoUtil {
public:
    static engine::AudioType GetAudioTypeFromStringUrl(const std::string& url);
    // The same rule on a finished request's "Content-Disposition" header; WAV without one.
    static engine::AudioType GetAudioTypeFromAttachFile(const engine::WebRequest* request);
};

/*
 * Checks how an audio type is chosen from an address or from a response's attachment header. Both
 * ways fall back to WAV when they find no MP3 name. The header cases run real requests against the
 * fake server and step the app until each one has finished.
 */
#include "shell/KivoUtil.h"

#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "TestApp.h"
#include "engine/Debug.h"
#include "engine/Routine.h"
#include "engine/WebRequest.h"

using engine::AudioType;

TEST(KivoUtil, AudioTypeFromTheUrlsSuffix) {
    engine::LogCapture log;
    struct Case { const char* url; AudioType type; };
    const Case cases[] = {
        {"", AudioType::WAV},
        {"https://cdn/voice.mp3", AudioType::MPEG},
        {"https://cdn/voice.MP3?sign=abc", AudioType::MPEG},
        {"https://cdn/voice.Mp3", AudioType::WAV},  // only the two spellings count
        {"https://cdn/voice.ogg", AudioType::WAV},
        {"https://cdn/voice.wav", AudioType::WAV},
    };
    for (const Case& c : cases) EXPECT_EQ(KivoUtil::GetAudioTypeFromStringUrl(c.url), c.type) << c.url;
    // The address is logged as it was passed in.
    EXPECT_EQ(log.Count("GetAudioType url = https://cdn/voice.ogg"), 1);
}

TEST(KivoUtil, AudioTypeFromTheAttachmentHeader) {
    FakeBackend server;
    TestApp app;
    server.On("GET", "/mp3", Reply::Bytes("x").Header("Content-Disposition", "attachment; filename=\"a.mp3\""));
    server.On("GET", "/plain", Reply::Bytes("x"));
    auto fetch = [&](const std::string& path) {
        auto request = engine::WebRequest::Get(server.BaseUrl() + path);
        request.Start();
        // The request advances while the app runs, so the header is read only once it is done.
        app.RunUntil([&] { return request.isDone(); });
        return KivoUtil::GetAudioTypeFromAttachFile(&request);
    };
    EXPECT_EQ(fetch("/mp3"), AudioType::MPEG);
    EXPECT_EQ(fetch("/plain"), AudioType::WAV);
    // A null request is allowed and gives the fallback.
    EXPECT_EQ(KivoUtil::GetAudioTypeFromAttachFile(nullptr), AudioType::WAV);
}

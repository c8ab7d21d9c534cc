/*
 * Runs KivoTTS against a fake HTTP backend and checks both ends of each synthesis. A test sets the
 * backend's reply, calls Speak or SpeakTest, and steps the app until the callback has counted
 * itself. It then looks at the clip and text delivered, the request the backend received, the
 * audio file in the data folder and the path recorded in ParloraSettings. Speak comes in two
 * forms: one takes a temp name and goes through a file, the other synthesises directly and leaves
 * no file.
 */
#include "chat/KivoTTS.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "AudioWriter.h"
#include "ChatRig.h"
#include "engine/Debug.h"

namespace fs = std::filesystem;
using engine::AudioClip;

namespace {

const char* kTts = "/api/front/ai/chat/tts";

// Keeps what the callback delivered. Counting the calls, rather than setting a flag, lets a test
// tell one callback from two.
struct Result {
    int calls = 0;
    std::shared_ptr<AudioClip> clip;
    std::string text;
};

class KivoTTSTest : public ::testing::Test {
protected:
    // Members are built in this order: app needs the server's URL, and tts is created only once
    // app and env exist.
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    ChatEnvironment env;
    KivoTTS* tts = engine::GameObject::Create("TTS")->AddComponent<KivoTTS>();

    // The callback holds r by reference, so the Result must stay in scope until the callback has
    // run.
    TTS::ClipTextCallback Into(Result& r) {
        return [&r](std::shared_ptr<AudioClip> clip, const std::string& text) {
            ++r.calls;
            r.clip = std::move(clip);
            r.text = text;
        };
    }
    // Checks nothing itself, so each test states its own expectation about r.calls afterwards.
    void Wait(const Result& r, double limit = 20.0) {
        app.RunUntil([&] { return r.calls > 0; }, limit);
        app.RunFor(0.1);  // a second callback would show up here
    }
    std::string LastAudioPath() const { return app.dataPath() + "/lastaudiotemp.mp3"; }
};

}  // namespace

TEST_F(KivoTTSTest, TempFileSynthesisPostsTheTextWritesLastAudioTempAndPlaysItBack) {
    auto mp3 = EncodeToneMp3(1.0);
    server.On("POST", kTts, Reply::Bytes(AsString(mp3), "audio/mpeg"));
    Result r;
    tts->Speak("你好呀", Into(r), ParloraSettings::NAME_LAST_AUDDIO_TEMP, 5);
    Wait(r);

    ASSERT_EQ(r.calls, 1);
    ASSERT_TRUE(r.clip);
    // MP3 stores whole frames, so the decoded length may differ slightly from the 1.0 s that was
    // encoded.
    EXPECT_NEAR(r.clip->length(), 1.0, 0.03);
    EXPECT_EQ(r.text, "你好呀");
    // The reply's bytes reach the disk unchanged; the file is not re-encoded.
    EXPECT_EQ(ReadFile(LastAudioPath()), AsString(mp3));
    EXPECT_EQ(ParloraSettings::sLastAudioTempPath, LastAudioPath());
    EXPECT_TRUE(ParloraSettings::sCustomAudioTempPath.empty());

    auto request = server.Last(kTts);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.Header("Authori-zation"), "token-123");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    // Compared as raw text, so key order and the absence of spaces count too. The voice id 5
    // passed to Speak arrives as npcId.
    EXPECT_EQ(request.body, R"({"text":"你好呀","npcId":5,"audioType":1})");
}

TEST_F(KivoTTSTest, TheVoiceIsTheGivenIdElseTheCurrentCharactersElseNone) {
    server.On("POST", kTts, Reply::Bytes(AsString(EncodeToneMp3(0.2)), "audio/mpeg"));
    struct Case { int npcId; bool current; int sent; };
    // Zero and negative ids both mean "not given": -1 with current character 7 sends 7, and
    // without a character it sends 0, not -1.
    for (Case c : {Case{5, true, 5}, Case{0, true, 7}, Case{-1, true, 7}, Case{0, false, 0}, Case{-1, false, 0}}) {
        env.npcs->current = c.current ? env.npcs->Add("Mio", 7) : nullptr;
        Result r;
        tts->Speak("嗨", Into(r), c.npcId);  // direct synthesis
        Wait(r);
        ASSERT_EQ(r.calls, 1);
        EXPECT_TRUE(r.clip);
        auto body = server.Last(kTts).Json();
        ASSERT_TRUE(body);
        EXPECT_EQ((*body)["npcId"], c.sent) << c.npcId << " " << c.current;
    }
    // Direct synthesis writes no file.
    EXPECT_FALSE(fs::exists(LastAudioPath()));
    EXPECT_TRUE(ParloraSettings::sLastAudioTempPath.empty());
}

TEST_F(KivoTTSTest, TempNamesChooseWhichPathIsRecorded) {
    server.On("POST", kTts, Reply::Bytes(AsString(EncodeToneMp3(0.2)), "audio/mpeg"));
    Result custom, other, unnamed;
    // This one name records its path in sCustomAudioTempPath; the two other non-empty names tried
    // in this file go to sLastAudioTempPath.
    tts->Speak("铃声", Into(custom), ParloraSettings::NAME_CUSTOME_AUDDIO_TEMP, 0);
    Wait(custom);
    EXPECT_EQ(ParloraSettings::sCustomAudioTempPath, app.dataPath() + "/customaudiotemp.mp3");
    EXPECT_TRUE(ParloraSettings::sLastAudioTempPath.empty());

    tts->Speak("问候", Into(other), "greeting", 0);
    Wait(other);
    EXPECT_EQ(ParloraSettings::sLastAudioTempPath, app.dataPath() + "/greeting.mp3");

    tts->Speak("无名", Into(unnamed), "", 0);  // behaves as direct synthesis
    Wait(unnamed);
    EXPECT_TRUE(unnamed.clip);
    // Still the path from the "greeting" call, which shows that an empty name records nothing.
    EXPECT_EQ(ParloraSettings::sLastAudioTempPath, app.dataPath() + "/greeting.mp3");
    EXPECT_TRUE(custom.clip && other.clip);
}

TEST_F(KivoTTSTest, EmptyTextCallsBackAtOnceWithoutARequest) {
    Result direct, named;
    tts->Speak("", Into(direct), 0);
    tts->Speak("", Into(named), ParloraSettings::NAME_LAST_AUDDIO_TEMP, 0);
    // No app step has run yet, so the callback must have been made inside Speak itself.
    EXPECT_EQ(direct.calls, 1);
    EXPECT_EQ(named.calls, 1);
    EXPECT_FALSE(direct.clip || named.clip);
    EXPECT_EQ(named.text, "");
    // Gives a stray request time to reach the backend before the count is read.
    app.RunFor(0.5);
    EXPECT_EQ(server.Count(kTts), 0);
}

TEST_F(KivoTTSTest, EveryFailureEndsInOneCallbackWithoutAClip) {
    engine::LogCapture log;
    struct Case { const char* name; Reply reply; bool fileWritten; };
    // Only the JSON reply leaves a file: its body is complete and not empty, so it is written and
    // recorded before decoding fails. The other replies fail before the write.
    const Case cases[] = {
        {"HTTP 500", Reply::Status(500, "busy"), false},
        {"dropped connection", Reply::Drop(), false},
        {"time-out", Reply::NeverAnswer(), false},
        {"empty body", Reply::Bytes("", "audio/mpeg"), false},
        {"not audio", Reply::Json(R"({"code":500,"message":"quota"})"), true},
        {"cut short", Reply::Bytes(AsString(EncodeToneMp3(1.0)), "audio/mpeg").CutShort(), false},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        // Cleared for each case, or the file left by "not audio" would make "cut short" look as if
        // it had written one.
        fs::remove(LastAudioPath(), ec);
        ParloraSettings::sLastAudioTempPath.clear();
        server.On("POST", kTts, c.reply);
        // The direct pass writes no file, so the file checks below the loop reflect the named
        // pass.
        for (bool named : {true, false}) {
            Result r;
            if (named) tts->Speak("你好", Into(r), ParloraSettings::NAME_LAST_AUDDIO_TEMP, 0);
            else tts->Speak("你好", Into(r), 0);
            Wait(r, 20.0);
            EXPECT_EQ(r.calls, 1) << c.name;
            EXPECT_FALSE(r.clip) << c.name;
            EXPECT_EQ(r.text, "你好") << c.name;
        }
        EXPECT_EQ(fs::exists(LastAudioPath()), c.fileWritten) << c.name;
        EXPECT_EQ(!ParloraSettings::sLastAudioTempPath.empty(), c.fileWritten) << c.name;
    }
    EXPECT_TRUE(log.Contains("GetVoiceTempFile 语音合成失败2: HTTP/1.1 500 Internal Server Error"));
    EXPECT_TRUE(log.Contains("生成的音频为size <= 0"));
    EXPECT_TRUE(log.Contains("GetVoiceTempFile 加载音频失败: "));
    EXPECT_TRUE(log.Contains("GetVoiceTempFile 语音合成失败2: Failed to receive data"));
    EXPECT_TRUE(log.Contains("GetVoiceDirect 语音合成失败2: Failed to receive data"));
}

TEST_F(KivoTTSTest, AServerThatIsDownEndsInOneCallback) {
    std::string deadUrl;
    {
        FakeBackend gone;
        deadUrl = gone.BaseUrl();
    }
    ParloraSettings::SetBaseUrl(deadUrl);
    Result r;
    tts->Speak("你好", Into(r), ParloraSettings::NAME_LAST_AUDDIO_TEMP, 0);
    Wait(r);
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.clip);
}

TEST_F(KivoTTSTest, OverlappingSynthesesThroughOneFileEachGetTheirOwnAudio) {
    // The first reply arrives last; both go through "lastaudiotemp".
    auto longTone = EncodeToneMp3(2.0), shortTone = EncodeToneMp3(0.5, 880.0);
    // Replies are chosen by the text in the request, not by arrival order, so the test holds
    // whichever request comes in first.
    server.On("POST", kTts, [&](const ReceivedRequest& req) {
        auto body = req.Json();
        bool first = body && (*body)["text"] == "第一句";
        Reply reply = Reply::Bytes(AsString(first ? longTone : shortTone), "audio/mpeg");
        if (first) reply.Delay(0.25);  // under the half second a young request is waited for
        return reply;
    });
    Result first, second;
    tts->Speak("第一句", Into(first), ParloraSettings::NAME_LAST_AUDDIO_TEMP, 0);
    tts->Speak("第二句", Into(second), ParloraSettings::NAME_LAST_AUDDIO_TEMP, 0);
    app.RunUntil([&] { return first.calls && second.calls; }, 20.0);
    ASSERT_TRUE(first.clip && second.clip);
    // The lengths, 2.0 s and 0.5 s, lie far outside the tolerance of each other, so swapped audio
    // would fail here.
    EXPECT_NEAR(first.clip->length(), 2.0, 0.05);
    EXPECT_NEAR(second.clip->length(), 0.5, 0.05);
    EXPECT_EQ(ReadFile(LastAudioPath()), AsString(longTone));  // the latest write
}

TEST_F(KivoTTSTest, WavAudioTypeAsksForWavAndWritesAWavFile) {
    ParloraSettings::sTTSAudioType = engine::AudioType::WAV;
    server.On("POST", kTts, Reply::Bytes(AsString(EncodeToneWav(0.25)), "audio/wav"));
    Result r;
    tts->Speak("你好", Into(r), ParloraSettings::NAME_LAST_AUDDIO_TEMP, 0);
    Wait(r);
    ASSERT_TRUE(r.clip);
    // WAV holds the exact samples, so no MP3-style tolerance is needed.
    EXPECT_FLOAT_EQ(r.clip->length(), 0.25f);
    EXPECT_EQ(ParloraSettings::sLastAudioTempPath, app.dataPath() + "/lastaudiotemp.wav");
    EXPECT_EQ((*server.Last(kTts).Json())["audioType"], 2);
}

TEST_F(KivoTTSTest, RealVoiceFileIsDecoded) {
    auto path = AudioFixture("audio/voice0000.mp3");
    if (!path) GTEST_SKIP() << "set PARLORA_FIXTURES to the shared fixtures folder";
    server.On("POST", kTts, Reply::Bytes(ReadFile(*path), "audio/mpeg"));
    Result r;
    tts->Speak("你好", Into(r), ParloraSettings::NAME_LAST_AUDDIO_TEMP, 0);
    Wait(r);
    ASSERT_TRUE(r.clip);
    EXPECT_GT(r.clip->length(), 0.2f);
}

TEST_F(KivoTTSTest, VoiceTestPostsTheVoiceAndGivesUpAfterTenSeconds) {
    const char* path = "/api/front/ai/chat/tts/test";
    server.On("POST", path, Reply::Bytes(AsString(EncodeToneMp3(0.3)), "audio/mpeg"));
    int calls = 0;
    std::shared_ptr<AudioClip> clip;
    tts->SpeakTest(3, [&](std::shared_ptr<AudioClip> c) { ++calls; clip = std::move(c); });
    app.RunUntil([&] { return calls > 0; });
    EXPECT_TRUE(clip);
    EXPECT_EQ(server.Last(path).body, R"({"voiceid":3,"audioType":1})");

    // clip still holds the first result, so finding it null below proves that the callback
    // delivered null.
    server.On("POST", path, Reply::Bytes(AsString(EncodeToneMp3(1.0)), "audio/mpeg").CutShort());
    calls = 0;
    tts->SpeakTest(3, [&](std::shared_ptr<AudioClip> c) { ++calls; clip = std::move(c); });
    app.RunUntil([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(clip);

    server.On("POST", path, Reply::NeverAnswer());
    calls = 0;
    tts->SpeakTest(4, [&](std::shared_ptr<AudioClip> c) { ++calls; clip = std::move(c); });
    // Nothing may arrive in the first 9 s, and the callback must come within the next 5, which
    // brackets the ten-second limit.
    app.RunFor(9.0);
    EXPECT_EQ(calls, 0);
    app.RunUntil([&] { return calls > 0; }, 5.0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(clip);
}

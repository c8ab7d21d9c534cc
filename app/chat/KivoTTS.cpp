/*
 * Turns text into speech by posting it to the back-end and decoding the audio that comes back. The
 * Speak overloads start a coroutine that either decodes the reply straight from memory or first
 * stores it in a temp file and decodes that. SpeakTest takes a separate route that sends a voice
 * id and no text. ParloraSettings::sTTSAudioType ties the steps together, as it sets the format
 * requested, the file suffix and the decoder. A null clip tells the callback that synthesis
 * failed.
 */
#include "chat/KivoTTS.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "chat/ChatNpcServices.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/PlayerPrefs.h"
#include "engine/Services.h"
#include "engine/WebRequest.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"
#include "shell/ServerRequest.h"

using engine::AudioClip;
using engine::Debug;

namespace {

engine::WebRequest JsonPost(const std::string& url, const std::string& json, int timeout) {
    return ServerRequest::PostJson(url, json, {.timeoutSeconds = timeout});
}

// A whole reply with status 200; a transfer cut short is a failure whatever its status.
bool Received(const engine::WebRequest& request) {
    return ServerRequest::TransferSucceeded(request) && request.responseCode() == 200;
}

// The audio type is read again here, after the wait, so it must still be the one the request was
// built with for the bytes to decode.
std::shared_ptr<AudioClip> DecodeReply(const engine::WebRequest& request) {
    auto bytes = request.data();
    return AudioClip::Decode(bytes, ParloraSettings::sTTSAudioType);
}

}  // namespace

// Also the default initialiser of audioType in both request bodies, so each body takes the setting
// in force when it is built.
int KivoTTS::AudioTypeCode() { return ParloraSettings::sTTSAudioType == engine::AudioType::MPEG ? 1 : 2; }

// The name alone decides the path, so a second synthesis under the same name overwrites the first.
// With WAV, "abc" becomes abc.wav in the persistent folder.
std::string KivoTTS::GetTempFilePath(const std::string& tempFileNameNoSuffix) {
    const char* ext = ParloraSettings::sTTSAudioType == engine::AudioType::WAV ? ".wav" : ".mp3";
    return engine::Application::persistentDataPath() + "/" + tempFileNameNoSuffix + ext;
}

// A positive id wins. Zero or a negative id means the character now being talked to, and 0 is sent
// when there is none or it has no property.
int KivoTTS::ChooseNpcId(int npcId) {
    if (npcId > 0) return npcId;
    auto& npcs = engine::Services::Get<ChatNpcServices>();
    if (auto* npc = npcs.chattingNPC())
        if (auto property = npcs.GetNpcProperty(npc)) return property->npcId;
    return 0;
}

void KivoTTS::Speak(const std::string& _msg, ClipCallback _callback) {
    // No caller in the app: synthesise in the current character's voice, clip only.
    Speak(_msg, ClipTextCallback([cb = std::move(_callback)](std::shared_ptr<AudioClip> clip, const std::string&) {
              if (cb) cb(std::move(clip));
          }),
          0);
}

void KivoTTS::Speak(const std::string& _msg, ClipTextCallback _callback, int npcId) {
    // Empty text sends no request: the callback runs at once, before Speak returns, so callers
    // must be ready for it that early.
    if (_msg.empty()) {
        if (_callback) _callback(nullptr, "");
        return;
    }
    StartCoroutine(GetVoiceDirect(_msg, std::move(_callback), npcId));
}

void KivoTTS::Speak(const std::string& _msg, ClipTextCallback _callback, const std::string& tempFileNameNoSuffix,
                    int npcId) {
    if (_msg.empty()) {
        if (_callback) _callback(nullptr, "");
        return;
    }
    StartCoroutine(GetVoice(_msg, std::move(_callback), tempFileNameNoSuffix, npcId));
}

void KivoTTS::SpeakTest(int voiceid, ClipCallback _callback) {
    Debug::Log("SpeakTest voiceid=" + std::to_string(voiceid));
    StartCoroutine(GetSpeakTest(voiceid, std::move(_callback)));
}

engine::Routine KivoTTS::GetVoice(std::string text, ClipTextCallback callback, std::string tempFileNameNoSuffix,
                                  int npcId) {
    // An empty name means the caller wants no file. The chosen routine is awaited, so this one
    // ends only after the callback has run.
    if (tempFileNameNoSuffix.empty())
        co_await GetVoiceDirect(std::move(text), std::move(callback), npcId);
    else
        co_await GetVoiceTempFile(std::move(text), std::move(callback), std::move(tempFileNameNoSuffix), npcId);
}

engine::Routine KivoTTS::GetVoiceDirect(std::string text, ClipTextCallback callback, int npcId) {
    stopwatch.Restart();
    Debug::Log("GetVoiceDirect 语音合成开始2: _msg=" + text);
    // The character is settled before the wait, so switching to another one meanwhile does not
    // change the voice of this request.
    SpeechData data{text, ChooseNpcId(npcId)};
    std::string json = engine::json::Write(data);
    Debug::Log("GetVoiceDirect : json=" + json);
    auto request = JsonPost(ParloraSettings::TTS_URL, json, 15);
    co_await request.Send();
    if (Received(request)) {
        Debug::Log("GetVoiceDirect 语音合成成功2: _msg=" + text);
        auto clip = DecodeReply(request);
        if (callback) callback(clip, text);
    } else {
        Debug::Log("GetVoiceDirect 语音合成失败2: " + request.error());
        if (callback) callback(nullptr, text);
    }
    stopwatch.Stop();
    Debug::Log("GetVoiceDirect 语音合成耗时2：" + std::to_string(stopwatch.ElapsedSeconds()));
}

// Same request as GetVoiceDirect, but the audio also stays on disk and its path is published in
// ParloraSettings. The clip is decoded from the stored file rather than from the reply, so a
// non-null clip also shows that the file can be read back.
engine::Routine KivoTTS::GetVoiceTempFile(std::string text, ClipTextCallback callback,
                                          std::string tempFileNameNoSuffix, int npcId) {
    stopwatch.Restart();
    Debug::Log("GetVoiceTempFile 语音合成开始2: _msg=" + text);
    SpeechData data{text, ChooseNpcId(npcId)};
    std::string json = engine::json::Write(data);
    Debug::Log("GetVoiceTempFile : json=" + json);
    auto request = JsonPost(ParloraSettings::TTS_URL, json, 15);
    co_await request.Send();
    if (!Received(request)) {
        Debug::Log("GetVoiceTempFile 语音合成失败2: " + request.error());
        if (callback) callback(nullptr, text);
    } else {
        Debug::Log("GetVoiceTempFile 语音合成成功2: _msg=" + text);
        auto bytes = request.data();
        // A status of 200 can come with no audio. Leaving here keeps the previous temp file and
        // the published paths untouched.
        if (bytes.empty()) {
            Debug::Log("生成的音频为size <= 0");
            if (callback) callback(nullptr, text);
            stopwatch.Stop();
            co_return;
        }
        std::string path = GetTempFilePath(tempFileNameNoSuffix);
        // The custom-audio name has its own path setting, so ordinary synthesis does not overwrite
        // the path of the custom recording.
        if (tempFileNameNoSuffix == ParloraSettings::NAME_CUSTOME_AUDDIO_TEMP)
            ParloraSettings::sCustomAudioTempPath = path;
        else
            ParloraSettings::sLastAudioTempPath = path;
        // The file is shared by every synthesis of this name, so it is written and read back in
        // one step: no other synthesis can replace it in between.
        std::string error;
        // Stays null when the write or the read fails, so the single test below covers those cases
        // and a failed decode, with error holding the reason.
        std::shared_ptr<AudioClip> clip;
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // Closing by hand flushes the buffer, so a late failure such as a full disk shows in
            // the stream state tested next. The destructor would swallow it.
            out.close();
            if (!out) error = "Cannot write file " + path;
        }
        if (error.empty()) {
            std::ifstream in(path, std::ios::binary);
            // The empty braces are the end-of-stream iterator, so this reads the whole file.
            std::vector<std::uint8_t> stored{std::istreambuf_iterator<char>(in), {}};
            // The iterators read from the buffer and leave the stream's flags alone, so what this
            // catches is a file that did not open: failbit is set and eofbit is not.
            if (!in.good() && !in.eof()) error = "Cannot read file://" + path;
            else clip = AudioClip::Decode(stored, ParloraSettings::sTTSAudioType, &error,
                                          std::filesystem::path(path).filename().string());
        }
        if (clip) {
            Debug::Log("GetVoiceTempFile 加载音频成功: " + path);
            if (callback) callback(clip, text);
        } else {
            Debug::Log("GetVoiceTempFile 加载音频失败: " + error);
            if (callback) callback(nullptr, text);
        }
    }
    stopwatch.Stop();
    Debug::Log("GetVoiceTempFile 语音合成耗时2：" + std::to_string(stopwatch.ElapsedSeconds()));
}

// Previews a voice by its own id, without looking up a character, and waits 10 seconds where
// normal synthesis waits 15.
engine::Routine KivoTTS::GetSpeakTest(int voiceid, ClipCallback callback) {
    SpeakTestData data{voiceid};
    std::string json = engine::json::Write(data);
    Debug::Log(" : json=" + json);
    auto request = JsonPost(ParloraSettings::TTS_TEST_URL, json, 10);
    co_await request.Send();
    if (Received(request)) {
        if (callback) callback(DecodeReply(request));
    } else {
        Debug::Log("语音合成失败2: " + request.error());
        if (callback) callback(nullptr);
    }
}

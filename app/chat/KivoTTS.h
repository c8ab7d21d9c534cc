#pragma once

#include <string>

#include "chat/TTS.h"
#include "engine/Json.h"
#include "engine/Routine.h"

// Speech synthesis by the back-end server: POSTs the text and hands back a decoded clip.
class KivoTTS : public TTS {
public:
    struct SpeechData {
        std::string text;
        int npcId = 0;
        int audioType = AudioTypeCode();
    };
    struct SpeakTestData {
        int voiceid = 0;
        int audioType = AudioTypeCode();
    };

    // 1 for MPEG, 2 for anything else, from ParloraSettings::sTTSAudioType.
    static int AudioTypeCode();
    // The persistent folder + "/" + name + ".mp3" (".wav" when the audio type is WAV).
    static std::string GetTempFilePath(const std::string& tempFileNameNoSuffix);

    void Speak(const std::string& _msg, ClipCallback _callback) override;
    void Speak(const std::string& _msg, ClipTextCallback _callback, int npcId) override;
    void Speak(const std::string& _msg, ClipTextCallback _callback, const std::string& tempFileNameNoSuffix,
               int npcId) override;
    void SpeakTest(int voiceid, ClipCallback _callback) override;

private:
    engine::Routine GetVoice(std::string text, ClipTextCallback callback, std::string tempFileNameNoSuffix,
                             int npcId);
    engine::Routine GetVoiceDirect(std::string text, ClipTextCallback callback, int npcId);
    engine::Routine GetVoiceTempFile(std::string text, ClipTextCallback callback,
                                     std::string tempFileNameNoSuffix, int npcId);
    engine::Routine GetSpeakTest(int voiceid, ClipCallback callback);
    static int ChooseNpcId(int npcId);
};
JSON_RECORD(KivoTTS::SpeechData, text, npcId, audioType)
JSON_RECORD(KivoTTS::SpeakTestData, voiceid, audioType)

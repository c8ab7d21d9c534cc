#pragma once
// The chat hub with its clients, a chat panel and a current character, for the voice tests.

#include <memory>
#include <string>

#include "AudioWriter.h"
#include "ChatRig.h"
#include "chat/ChatPanelScipt.h"
#include "chat/ChatSample.h"
#include "chat/KivoLLM.h"
#include "chat/KivoTTS.h"
#include "chat/VadPlugin.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Json.h"
#include "engine/Microphone.h"
#include "engine/Scene.h"
#include "engine/Text.h"

inline const char* kSttPath = "/api/front/ai/chat/stt/recognize";
inline const char* kTextPath = "/api/front/ai/chat/text";
inline const char* kVisionPath = "/api/front/ai/chat/vision";
inline const char* kTtsPath = "/api/front/ai/chat/tts";

// The language model's envelope around a reply document.
inline std::string LlmReplyOf(const std::string& answer) {
    engine::json::Value doc = {{"answer", answer}, {"emo", 0}, {"mode", 0}, {"isGroup", 0}};
    engine::json::Value envelope = {{"code", 200}, {"message", engine::json::Dump(doc)}, {"data", ""}};
    return engine::json::Dump(envelope);
}

struct VoiceRig {
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    ChatEnvironment env;
    ChatSample* hub = nullptr;
    engine::InputField* input = nullptr;
    engine::Text* bubble = nullptr;
    engine::Button* send = nullptr;
    engine::GameObject* npc = nullptr;

    VoiceRig() {
        VadPlugin::isVading = false;
        VadPlugin::rendoBridge = false;
        ChatPanelScipt::isChatVoiceEnable = true;
        {
            engine::BuildScope scope;
            auto* agent = engine::GameObject::Create("ChatAgent");
            hub = agent->AddComponent<ChatSample>();
            hub->m_ChatSettings.m_ChatModel = agent->AddComponent<KivoLLM>();
            hub->m_ChatSettings.m_TextToSpeech = agent->AddComponent<KivoTTS>();
            hub->m_VoiceInputs = agent->AddComponent<VoiceInputs>();
            auto* panel = engine::GameObject::Create("ChatPanel");
            input = engine::GameObject::Create("InputField", panel->transform())->AddComponent<engine::InputField>();
            bubble = engine::GameObject::Create("MsgText", panel->transform())->AddComponent<engine::Text>();
            send = engine::GameObject::Create("Button", panel->transform())->AddComponent<engine::Button>();
        }
        npc = env.npcs->Add("Mio", 7);
        env.npcs->current = npc;
        hub->UpdateNPC(npc);
        hub->UpdateChatPanel(input, bubble, send);
        app.Step(0.02);
    }
    ~VoiceRig() {
        VadPlugin::isVading = false;
        VadPlugin::rendoBridge = false;
    }

    // Replies of the recogniser, the model and the speech synthesiser.
    void Answer(const std::string& recognised, const std::string& answer, double speechSeconds = 0.3) {
        server.On("POST", kSttPath, Reply::Json(R"({"code":200,"message":")" + recognised + R"("})"));
        server.On("POST", kTextPath, Reply::Json(LlmReplyOf(answer)));
        server.On("POST", kVisionPath, Reply::Json(LlmReplyOf(answer)));
        server.On("POST", kTtsPath, Reply::Bytes(AsString(EncodeToneMp3(speechSeconds)), "audio/mpeg"));
    }

    // A microphone that hears the given file; false when the file cannot be read.
    std::shared_ptr<engine::IMicrophone::Feed> Microphone() {
        auto mic = std::make_shared<engine::IMicrophone::Feed>();
        engine::Services::Set<engine::IMicrophone>(mic);
        return mic;
    }
};

// The decoded samples of a fixture file, mixed to mono, and their rate.
inline std::shared_ptr<engine::AudioClip> DecodeFile(const std::string& path) {
    std::string bytes = ReadFile(path);
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    bool mp3 = path.size() > 4 && path.substr(path.size() - 4) == ".mp3";
    return mp3 ? engine::AudioClip::DecodeMp3(data) : engine::AudioClip::DecodeWav(data);
}

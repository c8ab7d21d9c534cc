#pragma once
// Shared pieces of the chat tests: a recording character registry, token and back-end setup.

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeBackend.h"
#include "TestApp.h"
#include "chat/ChatNpcServices.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Services.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"

// Characters as the character manager would report them, with every call recorded.
class FakeNpcs : public ChatNpcServices {
public:
    engine::GameObject* current = nullptr;
    std::string actPath;
    std::map<engine::GameObject*, NpcInfo> properties;
    std::vector<engine::GameObject*> extras;

    std::vector<int> states;                 // "state" values set on the current character
    std::vector<int> emotions;               // setChattingNPCEmo
    std::vector<std::pair<std::string, int>> targetEmotions;  // setTargetNPCEmo by name
    std::vector<std::string> animatorCalls;  // UpdateNPC(Default)Animator

    engine::GameObject* chattingNPC() override { return current; }
    std::string chattingNPCActPath() override { return actPath; }
    std::optional<NpcInfo> GetNpcProperty(engine::GameObject* npc) override {
        auto it = properties.find(npc);
        if (it == properties.end()) return std::nullopt;
        return it->second;
    }
    std::vector<engine::GameObject*> exChatingNpcs() override { return extras; }
    void setChattingNPCEmo(int emo) override { emotions.push_back(emo); }
    void setTargetNPCEmo(engine::GameObject* npc, int emo) override {
        targetEmotions.emplace_back(properties[npc].name, emo);
    }
    void UpdateNPCDefaultAnimator(engine::GameObject* npc) override { animatorCalls.push_back("default:" + npc->name); }
    void UpdateNPCAnimator(engine::GameObject* npc, const std::string& path) override {
        animatorCalls.push_back(path + ":" + npc->name);
    }
    void SetNPCAnimator(engine::GameObject* npc, const std::string& para, int value) override {
        if (npc == current && para == "state") states.push_back(value);
    }

    // A character object with an audio source and a record.
    engine::GameObject* Add(const std::string& name, int npcId) {
        auto* go = engine::GameObject::Create(name);
        go->AddComponent<engine::AudioSource>();
        properties[go] = {npcId, name, "", 0};
        return go;
    }
};

// Installs a FakeNpcs (the TestApp resets services when it ends), a token and the default audio type.
struct ChatEnvironment {
    std::shared_ptr<FakeNpcs> npcs = std::make_shared<FakeNpcs>();

    ChatEnvironment() {
        engine::Services::Set<ChatNpcServices>(npcs);
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "token-123");
        ParloraSettings::sTTSAudioType = engine::AudioType::MPEG;
        ParloraSettings::sLastAudioTempPath.clear();
        ParloraSettings::sCustomAudioTempPath.clear();
    }
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string AsString(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

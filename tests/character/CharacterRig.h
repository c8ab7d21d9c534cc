#pragma once
// Shared pieces of the character tests: a recording chat hub and performer, character objects.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "character/NPCAnimator.h"
#include "character/NPCChatLinks.h"
#include "character/NPCProperty.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Resources.h"
#include "engine/RuntimeAnimatorController.h"

// The chat hub as the character side sees it, recording every call.
class RecordingHub : public NPCChatHub {
public:
    bool chatting = false;
    std::vector<std::string> calls;
    std::vector<engine::GameObject*> updated;

    bool isChatting() const override { return chatting; }
    void UpdateNPC(engine::GameObject* npc) override {
        calls.push_back("UpdateNPC");
        updated.push_back(npc);
    }
    void clearChatHistoryAndMem() override { calls.push_back("clear"); }
    void clearShortMem() override { calls.push_back("clearShortMem"); }
    void SpeakTextTest(int voiceid, std::function<void(std::shared_ptr<engine::AudioClip>)> callback) override {
        calls.push_back("SpeakTextTest:" + std::to_string(voiceid));
        if (callback) callback(nullptr);
    }
    void PlayVoiceNoType(std::shared_ptr<engine::AudioClip>) override { calls.push_back("PlayVoiceNoType"); }
    void SendData(const std::string& postWord) override { calls.push_back("SendData:" + postWord); }
    void SendInteractChat(const std::string& userAct, int type) override {
        calls.push_back("SendInteractChat:" + userAct + ":" + std::to_string(type));
    }
};

class FlagPerformer : public NPCPerformer {
public:
    bool dancing = false;
    bool isDancing() const override { return dancing; }
};

// A character object with an animator on a controller, a record and the character animator.
inline engine::GameObject* MakeCharacter(const std::string& name, int sex, const std::string& controller = "Dance/Act_Default") {
    engine::BuildScope scope;
    auto* go = engine::GameObject::Create(name);
    go->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(
        engine::Resources::Load<engine::RuntimeAnimatorController>(controller));
    go->AddComponent<engine::AudioSource>();
    auto* property = go->AddComponent<NPCProperty>();
    property->name = name;
    property->sex = sex;
    go->AddComponent<NPCAnimator>();
    return go;
}

// The override of the base clip named `motion` on the character's animator, "" when none.
inline std::string OverrideOf(engine::GameObject* npc, const std::string& motion) {
    auto controller = std::dynamic_pointer_cast<engine::AnimatorOverrideController>(
        npc->GetComponent<engine::Animator>()->runtimeAnimatorController());
    if (!controller) return "";
    auto clip = controller->GetOverride(controller->BaseClip(motion));
    return clip ? clip->name : "";
}

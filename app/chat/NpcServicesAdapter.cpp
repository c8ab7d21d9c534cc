/*
 * Answers the chat code's questions about characters and passes its commands on, using
 * GlobalNPCScript's static state and the components on each character's object. The adapter keeps
 * no state, so each call sees the manager as it is at that moment.
 */
#include "chat/NpcServicesAdapter.h"

#include "character/GlobalNPCScript.h"
#include "character/NPCAnimator.h"
#include "character/NPCProperty.h"

engine::GameObject* NpcServicesAdapter::chattingNPC() { return GlobalNPCScript::chattingNPC.get(); }

std::string NpcServicesAdapter::chattingNPCActPath() { return GlobalNPCScript::chattingNPCActPath; }

// A character that is gone and one without an NPCProperty both give nullopt, so callers need a
// single test.
std::optional<ChatNpcServices::NpcInfo> NpcServicesAdapter::GetNpcProperty(engine::GameObject* npc) {
    if (!engine::IsAlive(npc)) return std::nullopt;
    auto* property = npc->GetComponent<NPCProperty>();
    if (!property) return std::nullopt;
    return NpcInfo{property->npcId, property->name, property->calluser, property->voiceid};
}

// Destroyed entries are skipped and the slot numbers dropped: with slots 1, 2 and 3 and slot 2
// destroyed, two pointers come back. They own nothing, so callers check them again before later
// use.
std::vector<engine::GameObject*> NpcServicesAdapter::exChatingNpcs() {
    std::vector<engine::GameObject*> out;
    for (auto& [slot, obj] : GlobalNPCScript::exChatingNpcDictionary)
        if (obj) out.push_back(obj.get());
    return out;
}

void NpcServicesAdapter::setChattingNPCEmo(int emo) { GlobalNPCScript::setChattingNPCEmo(emo); }

void NpcServicesAdapter::setTargetNPCEmo(engine::GameObject* npc, int emo) { GlobalNPCScript::setTargetNPCEmo(npc, emo); }

void NpcServicesAdapter::UpdateNPCDefaultAnimator(engine::GameObject* npc) { GlobalNPCScript::UpdateNPCDefaultAnimator(npc); }

void NpcServicesAdapter::UpdateNPCAnimator(engine::GameObject* npc, const std::string& actPath) {
    GlobalNPCScript::UpdateNPCAnimator(npc, actPath);
}

void NpcServicesAdapter::SetNPCAnimator(engine::GameObject* npc, const std::string& para, int value) {
    if (!engine::IsAlive(npc)) return;
    if (auto* animator = npc->GetComponent<NPCAnimator>()) animator->SetAnimator(para, value);
}

#pragma once
// The chat hub's view of the character manager (ChatNpcServices) over GlobalNPCScript's statics.
// The main scene installs it with engine::Services::Set<ChatNpcServices>.

#include "chat/ChatNpcServices.h"

class NpcServicesAdapter : public ChatNpcServices {
public:
    engine::GameObject* chattingNPC() override;
    std::string chattingNPCActPath() override;
    std::optional<NpcInfo> GetNpcProperty(engine::GameObject* npc) override;
    std::vector<engine::GameObject*> exChatingNpcs() override;
    void setChattingNPCEmo(int emo) override;
    void setTargetNPCEmo(engine::GameObject* npc, int emo) override;
    void UpdateNPCDefaultAnimator(engine::GameObject* npc) override;
    void UpdateNPCAnimator(engine::GameObject* npc, const std::string& actPath) override;
    void SetNPCAnimator(engine::GameObject* npc, const std::string& para, int value) override;
};

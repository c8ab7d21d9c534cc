#pragma once
// A tap on a character makes it the one spoken to: an extra character swaps places with the
// current one in the slots, and the chat panel of the screen's orientation opens.
#include <functional>
#include <memory>

#include "character/NPCChatLinks.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

#include "character/GlobalNPCScript.h"

class NPCClick : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> chatPanel;
    engine::Ref<engine::GameObject> chatPanelPortrait;
    std::shared_ptr<NPCChatHub> chatSample;
    engine::Ref<GlobalNPCScript> _globalNPCScript;

    // The stage's desk-pet flag and the hands-free listening flag, filled from above; unset reads
    // as off.
    static inline std::function<bool()> isDeskPetMode;
    static inline std::function<bool()> isVading;

    void Update() override;
    void SetChattingNPC(engine::GameObject* hitObj);
};

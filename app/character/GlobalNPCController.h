#pragma once
// A button that switches among a fixed set of character objects, picked at random.
#include <memory>
#include <vector>

#include "character/NPCChatLinks.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

class GlobalNPCController : public engine::MonoBehaviour {
public:
    std::shared_ptr<NPCChatHub> chatSample;
    std::shared_ptr<NPCPerformer> npcDance;
    std::vector<engine::Ref<engine::GameObject>> gameObjects;
    engine::Ref<engine::Button> button;
    int npcIndex = 0;

    void Start() override;
    void OnClick();
    void UpdateNPC(int index);
};

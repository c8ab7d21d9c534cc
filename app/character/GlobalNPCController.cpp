/*
 * Shows one object of a fixed list and hides the others. A click draws an index, and UpdateNPC
 * switches the objects and passes the shown one to the chat and dance partners.
 */
#include "character/GlobalNPCController.h"

#include <random>

#include "engine/Debug.h"

void GlobalNPCController::Start() {
    engine::Ref<GlobalNPCController> self(this);
    if (button) button->onClick.AddListener([self] {
        if (self) self->OnClick();
    });
}

void GlobalNPCController::OnClick() {
    engine::Debug::LogWarning("NPCChange Click");
    // With an empty list the upper bound below would be -1, under the lower bound, which the
    // distribution does not allow.
    if (gameObjects.empty()) return;
    std::mt19937 generator(std::random_device{}());
    std::uniform_int_distribution<int> pick(0, static_cast<int>(gameObjects.size()) - 1);
    const int index = pick(generator);
    // The draw may hit the current index; the click then changes nothing.
    if (index != npcIndex) {
        UpdateNPC(index);
        npcIndex = index;
    }
}

void GlobalNPCController::UpdateNPC(int index) {
    if (index < 0 || index >= static_cast<int>(gameObjects.size())) return;
    for (int i = 0; i < static_cast<int>(gameObjects.size()); ++i)
        if (gameObjects[i]) gameObjects[i]->SetActive(i == index);
    engine::GameObject* shown = gameObjects[index].get();
    if (chatSample) chatSample->UpdateNPC(shown);
    if (npcDance) npcDance->UpdateNPC(shown);
}

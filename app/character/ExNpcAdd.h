/*
 * Keeps the bar's widgets and its links to the dialog, the character manager and the chat hub. It
 * holds no slot contents itself: methods take a slot index and work on GlobalNPCScript's static
 * dictionary.
 */
#pragma once
// The group-chat bar: fills, empties and re-places the two extra character slots.
#include <memory>

#include "character/NPCChatLinks.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MonoBehaviour.h"
#include "shell/SelectDialog.h"

#include "character/GlobalNPCScript.h"

class ExNpcAdd : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> leftAddButton, rightAddButton;
    engine::Ref<engine::Image> leftAvatarBg, rightAvatarBg;
    engine::Ref<engine::Button> leftRemoveButton, rightRemoveButton;
    engine::Ref<engine::Button> syncLocalButton;
    engine::Ref<engine::GameObject> npcFunPanel;
    engine::Ref<SelectDialog> _selectDialog;
    engine::Ref<GlobalNPCScript> _globalNpcScript;
    std::shared_ptr<NPCChatHub> _chatSample;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void AddNpc(int slot);
    // Only asks; RemoveSlot does the work once the user confirms.
    void RemoveNpc(int slot);
    // The confirmed removal of a slot.
    void RemoveSlot(int slot);
    void Relocate();

private:
    // On true the user has already been told by a toast.
    bool TurnRunning() const;
    engine::Image* AvatarOf(int slot) const;
};

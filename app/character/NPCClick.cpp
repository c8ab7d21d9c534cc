/*
 * Turns a touch or left click into a ray through the main camera and makes the character it hits
 * the one spoken to. Update filters the hit by tag, mode and open panel, then calls
 * SetChattingNPC, which changes the shared current character and slot map in GlobalNPCScript and
 * tells the chat hub. The chat panel for the screen's orientation opens last, when the new
 * character is already in place.
 */
#include "character/NPCClick.h"

#include "character/GlobalNPCScript.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "shell/ScreenUtil.h"

using engine::Debug;
using engine::GameObject;

void NPCClick::Update() {
    engine::Vector3 pointer;
    // Only the first finger counts, and only in the frame it lands; the mouse is read when no such
    // touch is found.
    if (engine::Input::touchCount() > 0 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Began) {
        const auto p = engine::Input::GetTouch(0).position;
        pointer = {p.x, p.y, 0.0f};
    } else if (engine::Input::GetMouseButtonDown(0)) {
        pointer = engine::Input::mousePosition();
    } else {
        return;
    }
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(pointer), hit)) return;
    GameObject* hitObject = hit.collider->gameObject();
    Debug::Log("NPCClick hit point " + std::to_string(hit.point.x) + "," + std::to_string(hit.point.y) + "," +
               std::to_string(hit.point.z));
    Debug::Log("NPCClick hit collider " + hit.collider->typeName());
    Debug::Log("NPCClick hit object " + hitObject->name);
    Debug::Log("NPCClick hit tag " + hitObject->tag);
    // The two flags are tested for being set before they are called, as calling an empty
    // std::function throws.
    if (hitObject->tag != "NPC" || (isDeskPetMode && isDeskPetMode()) || (isVading && isVading())) return;
    if (chatPanel) Debug::Log(std::string("NPCClick chatPanel shown ") + (chatPanel->activeSelf() ? "true" : "false"));
    if (chatPanelPortrait)
        Debug::Log(std::string("NPCClick chatPanelPortrait shown ") + (chatPanelPortrait->activeSelf() ? "true" : "false"));
    const bool landscape = ScreenUtil::IsLandscape();
    // While the panel for this orientation is open, a tap on a character changes nothing.
    if (landscape && chatPanel && chatPanel->activeSelf()) return;
    if (!landscape && chatPanelPortrait && chatPanelPortrait->activeSelf()) return;
    SetChattingNPC(hitObject);
    // Both panels have to be set; exactly one is then switched on and the other off.
    if (chatPanel && chatPanelPortrait) {
        Debug::Log(landscape ? "NPCClick IsLandscape" : "NPCClick IsPortrait");
        chatPanel->SetActive(landscape);
        chatPanelPortrait->SetActive(!landscape);
    }
}

// Exchanges the tapped character with the current one when it sits in a slot. With slots 1:B and
// 2:C and A current, a tap on C leaves 1:B and 2:A with C current.
void NPCClick::SetChattingNPC(GameObject* hitObj) {
    auto& slots = GlobalNPCScript::exChatingNpcDictionary;
    GameObject* current = GlobalNPCScript::chattingNPC.get();
    bool swapped = false;
    if (!slots.empty() && hitObj != current) {
        for (auto it = slots.begin(); it != slots.end(); ++it) {
            if (it->second.get() != hitObj) continue;
            // The key is copied before the erase, which invalidates the iterator; the break below
            // keeps the loop from advancing it. Without a current character the slot simply
            // disappears.
            const int slot = it->first;
            slots.erase(it);
            if (current) slots[slot] = current;
            GlobalNPCScript::chattingNPC = hitObj;
            swapped = true;
            if (_globalNPCScript) _globalNPCScript->RefreshChatNpcNamesText();
            break;
        }
    }
    // Also covers a character found in no slot: it becomes current and the slots stay unchanged.
    GlobalNPCScript::chattingNPC = hitObj;
    if (chatSample) chatSample->UpdateNPC(hitObj);
    // The panels that show the current character's texts follow it, so a save there never
    // writes one character's texts on another.
    if (swapped && _globalNPCScript) {
        if (_globalNPCScript->npcDetailPanel) _globalNPCScript->npcDetailPanel->refreshPanel();
        if (_globalNPCScript->voiceQuickPanelScript) _globalNPCScript->voiceQuickPanelScript->refreshVoiceText();
    }
}

/*
 * Handles the two extra character slots of the group chat, whose contents live in
 * GlobalNPCScript's statics. AddNpc does not load anything: it notes the wanted slot and avatar
 * image there and opens the picking panel. RemoveNpc and Relocate first ask in a dialog and act
 * from its confirm callback. While this component is enabled the adding flag is set, which makes
 * GlobalNPCScript::LoadNpc fill an extra slot instead of replacing the main character.
 */
#include "character/ExNpcAdd.h"

#include "character/GlobalNPCScript.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Toast.h"
#include "shell/GlobalConstants.h"

using engine::GameObject;

void ExNpcAdd::Start() {
    engine::Ref<ExNpcAdd> self(this);
    auto on = [self](engine::Ref<engine::Button>& button, std::function<void(ExNpcAdd&)> action) {
        if (button) button->onClick.AddListener([self, action] {
            if (self) action(*self);
        });
    };
    on(leftAddButton, [](ExNpcAdd& b) { b.AddNpc(GlobalConstants::INDEX_EXNPC_LEFT); });
    on(rightAddButton, [](ExNpcAdd& b) { b.AddNpc(GlobalConstants::INDEX_EXNPC_RIGHT); });
    on(leftRemoveButton, [](ExNpcAdd& b) { b.RemoveNpc(GlobalConstants::INDEX_EXNPC_LEFT); });
    on(rightRemoveButton, [](ExNpcAdd& b) { b.RemoveNpc(GlobalConstants::INDEX_EXNPC_RIGHT); });
    on(syncLocalButton, [](ExNpcAdd& b) { b.Relocate(); });
}

void ExNpcAdd::OnEnable() {
    GlobalNPCScript::isExNpcAdding = true;
    // Slots may already be filled, for example restored at start-up, so their avatars are loaded
    // again here by character id.
    for (int slot : {GlobalConstants::INDEX_EXNPC_LEFT, GlobalConstants::INDEX_EXNPC_RIGHT}) {
        auto it = GlobalNPCScript::exChatingNpcDictionary.find(slot);
        if (it == GlobalNPCScript::exChatingNpcDictionary.end() || !it->second) continue;
        auto* property = it->second->GetComponent<NPCProperty>();
        engine::Image* image = AvatarOf(slot);
        if (!property || !image) continue;
        image->gameObject()->SetActive(true);
        if (_globalNpcScript) _globalNpcScript->LoadAvatarImageAsync(property->npcId, image);
    }
}

void ExNpcAdd::OnDisable() {
    engine::Debug::Log("ExNpcAdd OnDisable");
    GlobalNPCScript::isExNpcAdding = false;
}

// Also shows the toast when a turn is running, so callers simply return on true. A missing hub, or
// one not present, counts as idle.
bool ExNpcAdd::TurnRunning() const {
    if (_chatSample && _chatSample->present() && _chatSample->isChatting()) {
        engine::Toast::Show("请在当前说话结束后再使用...");
        return true;
    }
    return false;
}

// Any index other than the left one yields the right image; the result may be null.
engine::Image* ExNpcAdd::AvatarOf(int slot) const {
    return slot == GlobalConstants::INDEX_EXNPC_LEFT ? leftAvatarBg.get() : rightAvatarBg.get();
}

void ExNpcAdd::AddNpc(int slot) {
    if (TurnRunning()) return;
    if (npcFunPanel) npcFunPanel->SetActive(true);
    // LoadExNpc reads this index and the image below when the picked character arrives, so both
    // must name the same slot.
    GlobalNPCScript::exNpcIndex = slot;
    GlobalNPCScript::selectExNpcAvatarImage = AvatarOf(slot);
    if (engine::Image* image = AvatarOf(slot)) image->gameObject()->SetActive(true);
}

void ExNpcAdd::RemoveNpc(int slot) {
    if (TurnRunning() || !_selectDialog) return;
    engine::Ref<ExNpcAdd> self(this);
    _selectDialog->Show(slot == GlobalConstants::INDEX_EXNPC_LEFT ? "是否移除掉【左侧】角色" : "是否移除掉【右侧】角色",
                        [self, slot] {
                            if (self) self->RemoveSlot(slot);
                        },
                        nullptr);
}

void ExNpcAdd::RemoveSlot(int slot) {
    // Deleting the saved id keeps the next start from restoring the slot; this happens even if the
    // slot is empty now.
    engine::PlayerPrefs::DeleteKey(slot == GlobalConstants::INDEX_EXNPC_LEFT ? GlobalConstants::KEY_EX_NPC_LEFT
                                                                             : GlobalConstants::KEY_EX_NPC_RIGHT);
    if (_selectDialog) _selectDialog->Hide();
    auto& slots = GlobalNPCScript::exChatingNpcDictionary;
    auto it = slots.find(slot);
    if (it != slots.end()) {
        if (GameObject* obj = it->second.get()) {
            if (auto* property = obj->GetComponent<NPCProperty>(); property && _globalNpcScript &&
                                                                   _globalNpcScript->chatSample) {
                // Sent before the object is destroyed, because the name is read from its property.
                _globalNpcScript->chatSample->SendData("（" + property->name + "离开场景）");
            }
            obj->SetActive(false);
            // The template (in a slot after a tap swap) is hidden, never destroyed.
            if (!_globalNpcScript || obj != _globalNpcScript->defaultNpc.get()) engine::Object::Destroy(obj);
        }
        // Must precede the refresh of the names text, which is built from this dictionary and
        // would still list the removed character.
        slots.erase(it);
    }
    if (engine::Image* image = AvatarOf(slot)) image->gameObject()->SetActive(false);
    if (_globalNpcScript) _globalNpcScript->RefreshChatNpcNamesText();
}

void ExNpcAdd::Relocate() {
    if (!_selectDialog) return;
    engine::Ref<ExNpcAdd> self(this);
    _selectDialog->Show("是否重定位角色？",
                        [self] {
                            if (!self || !self->_globalNpcScript) return;
                            if (self->_selectDialog) self->_selectDialog->Hide();
                            // Moves each extra character back beside the current main one; entries
                            // without a property component are left where they are.
                            for (auto& [slot, obj] : GlobalNPCScript::exChatingNpcDictionary) {
                                if (obj && obj->GetComponent<NPCProperty>())
                                    self->_globalNpcScript->RelocationExNpc(obj.get(), slot);
                            }
                        },
                        nullptr);
}

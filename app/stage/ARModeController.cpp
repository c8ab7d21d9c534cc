/*
 * Switches the stage between the normal scene and AR. Entering swaps the scene objects for the AR
 * root and panel; the first tracked picture then takes the characters, and leaving restores them
 * from savedNPCStates. Tracking events arrive through listeners that Start adds and OnDestroy
 * removes, and they count only while isARMode is set. hasAttached lets one picture win per
 * session.
 */
#include "stage/ARModeController.h"

#include "character/GlobalNPCScript.h"
#include "engine/Debug.h"
#include "shell/ParloraSettings.h"
#include "shell/SafeBrowser.h"

using engine::GameObject;
using engine::TargetStatus;

void ARModeController::Start() {
    engine::Ref<ARModeController> self(this);
    for (auto& target : imageTargetObjects) {
        if (!target) continue;
        auto* observer = target->GetComponent<engine::ImageTargetObserver>();
        if (!observer) continue;
        // The listener holds a Ref to the controller and tests it, so an event arriving after the
        // controller is gone does nothing.
        const std::size_t id = observer->OnTargetStatusChanged.AddListener(
            [self](engine::ImageTargetObserver* o, TargetStatus s) { if (self) self->OnImageTargetStatusChanged(o, s); });
        // The id is kept with its observer because RemoveListener needs it in OnDestroy.
        imageTargetObservers.emplace_back(observer, id);
    }
}

void ARModeController::OnDestroy() {
    for (auto& [observer, id] : imageTargetObservers)
        if (observer) observer->OnTargetStatusChanged.RemoveListener(id);
    imageTargetObservers.clear();
}

void ARModeController::EnterARMode() {
    // Entering twice would save the characters' AR parents as their own.
    if (isARMode) return;
    isARMode = true;
    // Cleared on entry so that the next picture found can take the characters again.
    hasAttached = false;
    if (_arPanel) _arPanel->SetActive(true);
    if (arRoot) arRoot->SetActive(true);
    SetNormalObjectsActive(false);
    SetCanvasToARMode(true);
}

void ARModeController::ExitARMode() {
    isARMode = false;
    hasAttached = false;
    if (_arPanel) _arPanel->SetActive(false);
    if (arRoot) arRoot->SetActive(false);
    SetNormalObjectsActive(true);
    SetCanvasToARMode(false);
    // RestoreCharacters sets world poses, and it runs before the targets are moved below, so the
    // characters are no longer their children and are not carried along.
    RestoreCharacters();
    GlobalNPCScript::SetAllNpcVisible(false);
    for (auto& target : imageTargetObjects)
        if (target) target->transform()->SetPosition({0, 0, 0});
}

void ARModeController::ToggleARMode() {
    if (isARMode) ExitARMode();
    else EnterARMode();
    // Runs after the switch: on entry the characters stay hidden until a picture is tracked, and
    // on exit this shows them again after ExitARMode has hidden them.
    GlobalNPCScript::SetAllNpcVisible(!isARMode);
}

void ARModeController::GotoLearnMore() { SafeBrowser::OpenURL(ParloraSettings::BASE_URL + kLearnMorePath); }

void ARModeController::SetNormalObjectsActive(bool isActive) {
    for (auto& o : normalObjects)
        if (o) o->SetActive(isActive);
}

void ARModeController::SetCanvasToARMode(bool useAR) {
    for (auto& canvas : canvasList) {
        if (!canvas) continue;
        if (useAR) {
            canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
            canvas->worldCamera = arCamera;
            // Places the canvas one unit in front of the AR camera.
            canvas->planeDistance = 1.0f;
        } else {
            canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceOverlay;
            canvas->worldCamera = nullptr;
        }
    }
}

void ARModeController::OnImageTargetStatusChanged(engine::ImageTargetObserver* observer, TargetStatus status) {
    if (!isARMode || !observer) return;
    engine::Debug::Log(std::string("[ARModeController] ImageTarget 状态变化: ") + engine::TargetStatusName(status) +
                       ", 来自: " + observer->gameObject()->name);
    // EXTENDED_TRACKED counts as found too. Once attached, later events from this or another
    // picture change nothing until AR mode is left and entered again.
    if ((status != TargetStatus::TRACKED && status != TargetStatus::EXTENDED_TRACKED) || hasAttached) return;
    if (_arPanel) _arPanel->SetActive(false);
    hasAttached = true;
    AttachCharactersToImageTarget(observer->gameObject());
    GlobalNPCScript::SetAllNpcVisible(true);
}

void ARModeController::AttachCharactersToImageTarget(GameObject* target) {
    savedNPCStates.clear();
    if (GlobalNPCScript::chattingNPC) SaveAndAttach(GlobalNPCScript::chattingNPC.get(), target, {0, 0, 0});
    for (auto& [slot, npc] : GlobalNPCScript::exChatingNpcDictionary) {
        if (!npc) continue;
        // The chatting character stands at the origin of the picture, slot 1 one unit to its left
        // on the x axis and slot 2 one unit to its right.
        const engine::Vector3 offset = slot == 2 ? engine::Vector3(1, 0, 0)
                                     : slot == 1 ? engine::Vector3(-1, 0, 0)
                                                 : engine::Vector3(0, 0, 0);
        SaveAndAttach(npc.get(), target, offset);
    }
}

void ARModeController::SaveAndAttach(GameObject* npc, GameObject* target, const engine::Vector3& localPosition) {
    if (!npc || !target) return;
    engine::Transform* t = npc->transform();
    // Must come before SetParent and SetLocalPosition, which overwrite the parent and position
    // saved here.
    savedNPCStates.push_back({npc, t->position(), t->rotation(), t->parent()});
    t->SetParent(target->transform(), true);
    t->SetLocalPosition(localPosition);
}

void ARModeController::RestoreCharacters() {
    for (NPCOriginalState& state : savedNPCStates) {
        if (!state.npc) continue;
        engine::Transform* t = state.npc->transform();
        t->SetParent(state.parent.get(), true);
        // Set after the parent, so the final world pose does not depend on what reparenting did to
        // it.
        t->SetPositionAndRotation(state.position, state.rotation);
    }
    // Emptied so that a second exit cannot move the characters back to an old pose.
    savedNPCStates.clear();
}

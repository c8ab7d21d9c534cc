/*
 * Declares the controller and the record it keeps for each attached character. The scene
 * references are filled from outside; the bookkeeping lists pair every attach with a restore and
 * every added listener with a removal.
 */
#pragma once
// AR mode: the characters stand side by side on a tracked printed picture, the scene objects are
// hidden and the canvases draw over the AR camera; leaving puts every character back.
#include <vector>

#include "chat/StageServices.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/ImageTarget.h"
#include "engine/MonoBehaviour.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

// World pose and former parent of one character, taken just before it moves onto the picture. A
// character destroyed meanwhile is skipped at restore.
struct NPCOriginalState {
    engine::Ref<engine::GameObject> npc;
    engine::Vector3 position;
    engine::Quaternion rotation = engine::Quaternion::identity;
    engine::Ref<engine::Transform> parent;
};

class ARModeController : public engine::MonoBehaviour, public ARModeState {
public:
    static inline const std::string kLearnMorePath = "/ar_mode.html";

    engine::Ref<engine::GameObject> arRoot;
    engine::Ref<engine::Camera> arCamera;
    // Switched off on entry and all switched on at exit, whatever state they had before.
    std::vector<engine::Ref<engine::GameObject>> normalObjects;
    std::vector<engine::Ref<engine::Canvas>> canvasList;
    std::vector<engine::Ref<engine::GameObject>> imageTargetObjects;
    engine::Ref<engine::GameObject> _arPanel;
    // True from the first tracked picture until AR mode is left or entered anew.
    bool hasAttached = false;
    std::vector<std::pair<engine::Ref<engine::ImageTargetObserver>, std::size_t>> imageTargetObservers;
    // Filled while attaching and emptied by RestoreCharacters.
    std::vector<NPCOriginalState> savedNPCStates;

    ARModeController() = default;
    ARModeController(const ARModeController& other) = default;

    void Start() override;
    void OnDestroy() override;

    void EnterARMode();
    void ExitARMode();
    void ToggleARMode();
    void GotoLearnMore();
    void SetNormalObjectsActive(bool isActive);
    void SetCanvasToARMode(bool useAR);
    void AttachCharactersToImageTarget(engine::GameObject* target);
    void SaveAndAttach(engine::GameObject* npc, engine::GameObject* target, const engine::Vector3& localPosition);
    void RestoreCharacters();
    void OnImageTargetStatusChanged(engine::ImageTargetObserver* observer, engine::TargetStatus status);
};

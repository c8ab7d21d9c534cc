#pragma once
// The character list's share flows: ticking characters of the shown page and naming a share,
// which gives a code to copy, and redeeming a typed code. It sits on the list panel's object and
// works on the list's items (each with its NPCProperty and a "ShareToggle" child).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "character/NpcListLink.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Toggle.h"
#include "shell/LoadingViewScript.h"
#include "shell/SelectDialog.h"

class NpcListShares : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> layoutGroup;  // the list's items
    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<LoadingViewScript> loadingViewScript;
    engine::Ref<engine::Button> npcShareButton;
    engine::Ref<engine::Button> npcShareGetButton;
    std::shared_ptr<NpcListLink> npcList;  // fetches the page again after a redeem
    bool isNpcSharingMode = false;

    void Start() override;
    void OnDisable() override { SetNpcSharingMode(false); }

    void NpcShareBtnOnClick();
    void SetNpcSharingMode(bool sharing);
    void UpdateNpcShareInfo();
    std::string GetNpcTobeShareName() const;
    std::vector<int> GetNpcTobeShareList() const;
    void NpcShareBtnOnClickConfirm();
    void NpcShareBtnOnClickCancel();
    void RequestUserNpcShare();
    void NpcShareGetBtnOnClick();
    void RequestUserNpcShareGet();
    void RequestUserNpcShareGet(const std::string& code);

private:
    std::vector<engine::Toggle*> ShareToggles() const;
    engine::Routine CreateRoutine(std::string body);
    engine::Routine RedeemRoutine(std::string code);
    std::vector<engine::Ref<engine::Toggle>> bound_;
};

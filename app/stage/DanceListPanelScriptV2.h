/*
 * Declares the panel's state, which its button handlers and request routines share: the last page
 * received, the cards drawn from it, the selected card and the sharing flag. Public methods start
 * the work, and the private routines carry it across the wait for the server. The page and its
 * cards change together when a list reply arrives.
 */
#pragma once
// The user's server dance library: a paged grid of cards, a new empty dance, the selected dance
// opened in the detail panel, and the shares made from marked cards or claimed by code.
#include <optional>
#include <string>
#include <vector>

#include "character/GlobalNPCScript.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "shell/LoadingViewScript.h"
#include "shell/Response.h"
#include "shell/SelectDialog.h"
#include "stage/DanceRecords.h"

// The detail panel's header forward-declares the list class in turn, so neither header includes
// the other; the full type is needed just in the source file.
class DanceDetailPanel;

// The selection outline of a card; its enabled flag shows it.
class CardOutline : public engine::MonoBehaviour {};

class DanceListPanelScriptV2 : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> itemPrefab;   // card template, the grid's first child
    engine::Ref<engine::GameObject> layoutGroup;  // the grid
    engine::Ref<LoadingViewScript> loadingViewScript;
    // Empty until the first good list reply; a failed request leaves the previous page in place.
    std::optional<ParloraListPageData<UserDance>> danceListPage;
    engine::Ref<GlobalNPCScript> globalNPCScript;
    // Shown and hidden together with this panel, and shown again when a card is selected.
    std::vector<engine::Ref<engine::GameObject>> relativePanels;
    engine::Ref<engine::Button> _addButton, _deleteButton, _shareButton, _shareGetButton, _pageUpButton, _pageDownButton;
    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<engine::GameObject> selectedNpcItem;
    // The current page's cards in the order drawn, without the template. A ref may have died, so
    // test it before use.
    std::vector<engine::Ref<engine::GameObject>> npcObjectList;
    // Counts from 1, and is replaced by the page the server reports.
    int _pageNumber = 1;
    int _pageTotal = 0;
    int _pageLimit = 20;
    engine::Ref<engine::Text> _pageInfoText;
    engine::Ref<DanceDetailPanel> _danceDetailPanel;
    // Change it through SetSharingMode, which also updates the toggles of existing cards.
    bool isNpcSharingMode = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void RequestUserDanceList();
    void PageUp();
    void PageDown();
    void RequestUserDanceInfo(const UserDance& dance, engine::GameObject* card);
    void RequestUserDanceInfo(const UserDance& dance, engine::GameObject* card, bool reload);
    void AddBtnOnClick();
    void RequestUserDanceAdd();
    void DeleteBtnOnClick() {}
    void RemoveItem(engine::GameObject* card);
    void SaveListData() {}
    void SetItemSelected(engine::GameObject* card);
    void RefreshListView();
    void RefreshPageInfoText();
    void ShowLoadingView(const std::string& text);
    void HideLoadingView();

    // Shares.
    void ShareBtnOnClick();
    void ShareBtnOnClickConfirm();
    void ShareBtnOnClickCancel();
    void SetSharingMode(bool on);
    void UpdateNpcShareInfo();
    std::string GetTobeShareName() const;
    std::vector<int> GetTobeShareList() const;
    void ShareGetBtnOnClick();
    void RequestUserShareGet();
    void RequestUserShareGet(const std::string& code);

private:
    engine::Routine ListRoutine();
    engine::Routine InfoRoutine(int id);
    engine::Routine AddRoutine();
    // Arguments are values because a routine outlives the call that starts it.
    engine::Routine ShareRoutine(std::string name, std::vector<int> ids);
    engine::Routine ShareGetRoutine(std::string code);
    void MakeCard(const UserDance& dance);
    int CountShareToggles() const;
};

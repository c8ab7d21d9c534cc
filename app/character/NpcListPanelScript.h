#pragma once
// The character list: one page of the user's characters as the server keeps them, with paging,
// search, selection, add, delete and pin. Every change is a request followed by a fresh fetch.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "character/NpcRecords.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "shell/Response.h"

#include "shell/LoadingViewScript.h"
#include "shell/SelectDialog.h"

class GlobalNPCScript;

class NpcListPanelScript : public engine::MonoBehaviour {
public:
    // Scene references.
    engine::Ref<engine::GameObject> itemPrefab;
    engine::Ref<engine::Transform> layoutGroup;
    engine::Ref<LoadingViewScript> loadingViewScript;
    engine::Ref<GlobalNPCScript> globalNPCScript;
    std::vector<engine::Ref<engine::GameObject>> npcRelativePanels;
    engine::Ref<engine::Button> npcAddButton, npcDeleteButton, npcShareButton, npcShareGetButton, refreshButton;
    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<engine::Text> _pageInfoText;
    engine::Ref<engine::Button> _pageUpButton, _pageDownButton;
    std::vector<engine::Ref<engine::GameObject>> _otherDetailPanels;
    engine::Ref<engine::InputField> _searchInputField;
    engine::Ref<engine::Button> _searchRefreshButton, _searchClearButton;
    std::shared_ptr<engine::Sprite> stickieSprite, notStickieSprite;

    // State.
    std::optional<ParloraListPageData<SimpleNpc>> npcInfoPage;
    engine::Ref<engine::GameObject> selectedNpcItem;
    std::vector<engine::Ref<engine::GameObject>> npcObjectList;
    int _pageNumber = 1;
    int _pageTotal = 0;
    int _pageLimit = 20;
    bool isNpcSharingMode = false;
    int listRepliesHandled = 0;  // list replies come back so far, shown or dropped as outdated

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void RequestUserNpcList();
    void NpcAddBtnOnClick();
    void NpcDeleteBtnOnClick();
    void RequestUserNpcAdd();
    void RequestUserNpcDelete();
    void RequestUserNpcInfo(const SimpleNpc& simpleNpc, engine::GameObject* itemObject, bool reload);
    void RequestUserNpcInfo(const SimpleNpc& simpleNpc, engine::GameObject* itemObject) {
        RequestUserNpcInfo(simpleNpc, itemObject, true);
    }
    void RefreshListView();
    void SetNpcItemSelected(engine::GameObject* itemObject);
    void setPageNum(int pageNum);
    void PageUp();
    void PageDown();
    void ClearSearch();
    void SetRelativePanelShow(bool show);
    void hideOtherDetailPanel();
    void ShowLoadingView(const std::string& text);
    void HideLoadingView();
    void RemoveItem(engine::GameObject* child);
    void SaveListData() {}
    void OnItemTapped(engine::GameObject* item);
    void RequestStickyPost(const SimpleNpc& npc);
    // Redeems a share code through the share part on this object; the list is shown first, as
    // the redeem runs here and ends with a fresh fetch.
    void RequestUserNpcShareGet(const std::string& code);

    static inline const engine::Color kSelectedTint{0.91f, 0.77f, 0.34f, 1.0f};

private:
    void AddItem(const SimpleNpc& npc, bool selected);
    void SetItemHighlight(engine::GameObject* item, bool on);
    int CurrentNpcId() const;
    engine::Routine ListRoutine(int serial);
    engine::Routine InfoRoutine(SimpleNpc npc, bool reload, int serial);
    engine::Routine AddRoutine();
    engine::Routine DeleteRoutine(int npcId);
    engine::Routine StickyRoutine(int npcId, int type);
    int listSerial_ = 0;
    int infoSerial_ = 0;
};

#include "character/GlobalNPCScript.h"

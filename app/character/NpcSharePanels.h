#pragma once
// The share lists: the user's own shares with a public/private toggle each, and the paged,
// searchable list of public shares whose items claim a share through the character list's
// redeem flow.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "character/NpcListLink.h"
#include "character/NpcShareRecords.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "shell/LoadingViewScript.h"
#include "shell/SelectDialog.h"

// Every share code in `text` replaced by its masked form, for the log.
std::string MaskShareCodes(std::string text, const std::vector<std::string>& codes);

class MyNPCSharePanelScript : public engine::MonoBehaviour {
public:
    // Item template with "Index", "Name", "ShareCode" (texts) and "PublicToggle".
    engine::Ref<engine::GameObject> itemPrefab;
    engine::Ref<engine::GameObject> layoutGroup;
    engine::Ref<LoadingViewScript> loadingViewScript;
    engine::Ref<SelectDialog> selectDialog;
    std::vector<UserNpcShare> _userNpcShareArray;

    void OnEnable() override { RequestUserNpcShareList(); }
    void RequestUserNpcShareList();
    void RequestUserNpcShareUpdate(UserNpcShareProperty* property, int visible,
                                   std::function<void(const UserNpcShare&)> callback);
    void ShowLoadingView(const std::string& text);
    void HideLoadingView();
    void RefreshListView();

private:
    engine::Routine GetUserNpcShareListRequest();
    engine::Routine PostUserNpcShareUpdateRequest(engine::Ref<UserNpcShareProperty> property, int visible,
                                                  std::function<void(const UserNpcShare&)> callback);
    void OnPublicToggleChanged(engine::Ref<UserNpcShareProperty> property, engine::Ref<engine::Toggle> toggle, bool isOn);
};

class PubNPCSharePanelScript : public engine::MonoBehaviour {
public:
    // Item template with "Index", "Name" (texts), "GetButton" and "NPCAvatarBg" (image).
    engine::Ref<engine::GameObject> itemPrefab;
    engine::Ref<engine::GameObject> layoutGroup;
    engine::Ref<LoadingViewScript> loadingViewScript;
    engine::Ref<SelectDialog> selectDialog;
    std::shared_ptr<NpcListLink> _npcListPanelScript;  // the character list, whose redeem flow claims
    engine::Ref<engine::Text> _pageInfoText;
    engine::Ref<engine::Button> _pageUpButton;
    engine::Ref<engine::Button> _pageDownButton;
    engine::Ref<engine::InputField> _searchInputField;
    engine::Ref<engine::Button> _searchRefreshButton;
    engine::Ref<engine::Button> _searchClearButton;
    engine::Ref<engine::GameObject> _npcFunPanel;

    std::vector<UserNpcShareV2> _userNpcShareArray;
    int _pageNumber = 1;
    int _pageTotal = 0;
    int _pageLimit = 10;

    void Start() override;
    void OnEnable() override { RequestUserNpcShareList(); }
    void RequestUserNpcShareList();
    void RefreshListView();
    void RefreshPageInfoText();
    void ShowLoadingView(const std::string& text);
    void HideLoadingView();
    void PageUp();
    void PageDown();

private:
    engine::Routine GetUserNpcShareListRequest();
    void ClaimShare(const std::string& shareCode);
};

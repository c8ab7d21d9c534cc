/*
 * Declares the panels' scene references, their cached records and the coroutines behind their
 * public calls. The reference fields are filled from outside, and the code tests them before use,
 * so a panel works with parts of its layout absent. Each panel loads its content in OnEnable, so
 * hiding and showing it again refreshes it.
 */
#pragma once
// The dance library's cover picture panel and the two share panels: the user's own shares with
// their public switch, and everybody's public shares with a claim button each.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/Texture2D.h"
#include "engine/Toggle.h"
#include "shell/LoadingViewScript.h"
#include "shell/SelectDialog.h"
#include "stage/DanceRecords.h"

// A forward declaration is enough for the references below; code that calls into the list panel
// has to include its header.
class DanceListPanelScriptV2;

class DanceImagePanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> changeButton, closeButton, uploadButton;
    engine::Ref<engine::Image> avatarImage;
    // The picked picture waiting for upload; null until a file has been decoded.
    std::shared_ptr<engine::Texture2D> selectedTexture;
    engine::Ref<DanceListPanelScriptV2> _danceListPanelScriptV2;
    // A copy taken from the selected card in OnEnable, so a selection made later is not seen until
    // the panel is enabled again. Empty means that uploading is refused.
    std::optional<UserDance> _userDance;

    void Start() override;
    void OnEnable() override;
    void OnChangeClick();
    void PickImage();
    void OnUploadClick();
    void UploadAvatar();
    void LoadAvatarImage(const UserDance& dance, engine::Image* image);
    void OnCloseClick();
    void Hide();

private:
    engine::Routine PickRoutine();
    engine::Routine UploadRoutine(int id, std::vector<std::uint8_t> jpeg);
};

class MySharePanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> itemPrefab, layoutGroup;
    engine::Ref<LoadingViewScript> loadingViewScript;
    std::vector<UserShare> _userShareArray;
    engine::Ref<SelectDialog> selectDialog;

    void OnEnable() override;
    void RequestMyShareList();
    // Posts the row's share with the new visibility; the callback hears whether it took.
    void RequestUserShareUpdate(UserShareProperty* property, int visible, std::function<void(bool)> callback);
    void RefreshListView();

private:
    engine::Routine ListRoutine();
    // Takes the body by value because the coroutine outlives the call that starts it.
    engine::Routine UpdateRoutine(UserShareMyUpdateResquest body, std::function<void(bool)> callback);
    void OnPublicToggle(engine::Ref<engine::GameObject> row, bool on);
};

class PubSharePanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> itemPrefab, layoutGroup;
    engine::Ref<LoadingViewScript> loadingViewScript;
    std::vector<UserShare> _userShareArray;
    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<DanceListPanelScriptV2> _danceListPanelScript;
    // Page numbers start at 1. The number and the total are both overwritten by each successful
    // reply, while the limit is only sent.
    int _pageNumber = 1;
    int _pageTotal = 0;
    int _pageLimit = 10;
    engine::Ref<engine::Text> _pageInfoText;
    engine::Ref<engine::Button> _pageUpButton, _pageDownButton;

    void Start() override;
    void OnEnable() override;
    void RequestUserNpcShareList();
    void PageUp();
    void PageDown();
    void RefreshListView();
    void RefreshPageInfoText();

private:
    engine::Routine ListRoutine();
};

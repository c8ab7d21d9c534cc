/*
 * Runs three panels of the dance library: one picks and uploads a dance's cover, the others list
 * shares, the user's own and the public ones. Network work happens in coroutines that show a
 * loading view where the panel has one, await the request, check the transfer and then check the
 * code inside the reply. The share panels keep the decoded records in _userShareArray and rebuild
 * their rows from it by copying a template object. Changes to a share and claims by code go
 * through a confirmation dialog first.
 */
#include "stage/DanceSharePanels.h"

#include "character/FilePicker.h"
#include "character/GlobalNPCScript.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/ImageConversion.h"
#include "engine/Sprite.h"
#include "engine/Toast.h"
#include "engine/Transform.h"
#include "shell/JsonUtil.h"
#include "shell/ListPager.h"
#include "shell/MD5Util.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"
#include "stage/DanceListPanelScriptV2.h"

using engine::Debug;
using engine::GameObject;

namespace {

// Gives null when the root, the child or the component is absent, so callers can skip parts that a
// row's prefab doesn't have.
template <class T>
T* PartOf(GameObject* root, const char* path) {
    engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

// Destroys every child of the container but the template.
void ClearRows(GameObject* container, GameObject* keep) {
    // Counting down keeps the indices still to be visited valid, because detaching a child shifts
    // those after it. With children [template, a, b], b goes first, then a, and the template
    // stays.
    for (int i = container->transform()->childCount() - 1; i >= 0; --i) {
        GameObject* child = container->transform()->GetChild(i)->gameObject();
        if (child == keep) continue;
        // Detaching takes the row out of the container at once, so the rebuilt list doesn't depend
        // on when Destroy releases the object.
        child->transform()->SetParent(nullptr);
        engine::Object::Destroy(child);
    }
}

// Covers the full texture with the pivot at its centre. The texture must not be null and must
// already have its final size, since the rectangle is taken from it here.
std::shared_ptr<engine::Sprite> WholeSprite(const std::shared_ptr<engine::Texture2D>& texture) {
    return engine::Sprite::Create(
        texture, engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())), {0.5f, 0.5f});
}

}  // namespace

// ---- cover picture ----

void DanceImagePanelScript::Start() {
    if (changeButton) changeButton->onClick.AddListener([this] { OnChangeClick(); });
    if (uploadButton) uploadButton->onClick.AddListener([this] { OnUploadClick(); });
    if (closeButton) closeButton->onClick.AddListener([this] { OnCloseClick(); });
}

// The selected card's dance, and its cover when it has one.
void DanceImagePanelScript::OnEnable() {
    // Cleared first, so that opening the panel without a selected card, or with a card that has no
    // dance, can't upload to the dance of an earlier opening.
    _userDance.reset();
    GameObject* card = _danceListPanelScriptV2 ? _danceListPanelScriptV2->selectedNpcItem.get() : nullptr;
    if (auto* property = card ? card->GetComponent<DanceProperty>() : nullptr; property && property->hasDance)
        _userDance = property->_userDance;
    if (_userDance && avatarImage) LoadAvatarImage(*_userDance, avatarImage.get());
}

void DanceImagePanelScript::LoadAvatarImage(const UserDance& dance, engine::Image* image) {
    // The prefix test also admits "https". An empty path or one such as "/a.jpg" starts no
    // download and leaves the current picture.
    if (!image || !dance.imagePath.starts_with("http")) return;
    StartCoroutine(GlobalNPCScript::LoadImage(dance.imagePath, engine::Ref<engine::Image>(image)));
}

void DanceImagePanelScript::OnChangeClick() { PickImage(); }

void DanceImagePanelScript::PickImage() { StartCoroutine(PickRoutine()); }

engine::Routine DanceImagePanelScript::PickRoutine() {
    FilePickerDialog dialog{"", "Load Files and Folders", "Load", true};
    auto answer = co_await FilePicker::WaitForLoadDialog(std::move(dialog));
    const std::string path = FilePicker::PicturePath(answer);
    // No usable picture path, as after a cancelled dialog, ends the routine and keeps any earlier
    // choice.
    if (path.empty()) co_return;
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    if (!engine::ImageConversion::LoadImage(*texture, engine::File::ReadAllBytes(path))) {
        Debug::LogWarning("cover picture does not decode: " + path);
        co_return;
    }
    // Stored only after the decode has succeeded, so a broken file leaves both the earlier choice
    // and the shown cover as they were. Nothing is sent yet; the upload button does that.
    selectedTexture = texture;
    if (avatarImage) avatarImage->sprite = WholeSprite(texture);
}

void DanceImagePanelScript::OnUploadClick() {
    if (!_userDance) {
        engine::Toast::Show("数据异常");
        return;
    }
    if (!selectedTexture) return;
    UploadAvatar();
}

// Checks both values itself, since it is public and can be called without passing through
// OnUploadClick.
void DanceImagePanelScript::UploadAvatar() {
    if (!_userDance || !selectedTexture) return;
    Debug::Log("dance id=" + std::to_string(_userDance->id));
    // The id and the encoded bytes are handed over by value, so picking another picture or
    // reopening the panel doesn't change an upload already under way.
    StartCoroutine(UploadRoutine(_userDance->id, engine::ImageConversion::EncodeToJPG(*selectedTexture)));
}

engine::Routine DanceImagePanelScript::UploadRoutine(int id, std::vector<std::uint8_t> jpeg) {
    // The file name comes from the content, so the same JPEG bytes give the same name on each
    // upload.
    const std::string name = MD5Util::GetByteArrayMD5(jpeg) + ".jpg";
    std::vector<engine::MultipartFormSection> form;
    form.push_back(engine::MultipartFormSection::File("file", std::string(jpeg.begin(), jpeg.end()), name, "image/jpg"));
    // The dance id travels in the query string, while the form carries just the picture.
    auto request = ServerRequest::PostMultipart(ParloraSettings::USER_DANCE_IMAGE_UPLOAD_URL + "?id=" + std::to_string(id),
                                                std::move(form));
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    // A finished transfer is not yet success: the body must also parse and carry code 200.
    if (reply && reply->code == 200) {
        engine::Toast::Show("上传图片成功");
        // The list is fetched again through its panel, as the cached _userDance still holds the
        // old imagePath.
        if (_danceListPanelScriptV2) _danceListPanelScriptV2->RefreshListView();
    } else {
        // `reply` can be empty here, so its message is read only after a test.
        engine::Toast::Show("上传图片失败。原因【" + (reply ? reply->message : std::string("Unreadable reply")) + "】");
    }
}

void DanceImagePanelScript::OnCloseClick() { Hide(); }

void DanceImagePanelScript::Hide() { gameObject()->SetActive(false); }

// ---- own shares ----

void MySharePanelScript::OnEnable() { RequestMyShareList(); }

void MySharePanelScript::RequestMyShareList() { StartCoroutine(ListRoutine()); }

engine::Routine MySharePanelScript::ListRoutine() {
    if (loadingViewScript) loadingViewScript->Show("正在获取列表数据");
    auto request = ServerRequest::Get(ServerRequest::Url(ParloraSettings::USER_SHARE_MY_LIST_URL, {{"type", "0"}}));
    co_await request.Send();
    // Hidden before any of the exits below, so a failed request doesn't leave the loading view up.
    if (loadingViewScript) loadingViewScript->Hide();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    std::optional<std::vector<UserShare>> shares;
    // The message field is itself JSON text holding the array, so the reply is parsed in two
    // stages. `shares` stays empty when the first stage fails or the code is not 200, and the test
    // below covers these cases together.
    if (reply && reply->code == 200) shares = JsonUtil::FromJsonArray<UserShare>(reply->message);
    if (!shares) {
        engine::Toast::Show("获取列表失败");
        co_return;
    }
    _userShareArray = std::move(*shares);
    if (!_userShareArray.empty()) RefreshListView();
}

void MySharePanelScript::RefreshListView() {
    if (!itemPrefab || !layoutGroup) return;
    // The template is switched on while it is copied so that the copies start out active, and
    // switched off again at the end so that it doesn't show as a row itself.
    itemPrefab->SetActive(true);
    ClearRows(layoutGroup.get(), itemPrefab.get());
    for (std::size_t i = 0; i < _userShareArray.size(); ++i) {
        const UserShare& share = _userShareArray[i];
        GameObject* row = engine::Object::Instantiate(itemPrefab.get(), layoutGroup->transform());
        // A component already on the prefab is reused; one is added only when there is none.
        auto* property = row->GetComponent<UserShareProperty>() ? row->GetComponent<UserShareProperty>()
                                                                : row->AddComponent<UserShareProperty>();
        property->id = share.id;
        property->uid = share.uid;
        property->name = share.name;  // the update sends it back
        property->shareJson = share.shareJson;
        property->shareCode = share.shareCode;
        property->visible = share.visible;
        property->pullCount = share.pullCount;
        // Rows are numbered from 1, so the share at index 0 shows "1".
        if (auto* t = PartOf<engine::Text>(row, "Index")) t->text = std::to_string(i + 1);
        // A share without a name keeps the text that came with the template.
        if (auto* t = PartOf<engine::Text>(row, "Name"); t && !share.name.empty()) t->text = share.name;
        if (auto* t = PartOf<engine::Text>(row, "ShareCode")) t->text = share.shareCode;
        if (auto* toggle = PartOf<engine::Toggle>(row, "PublicToggle")) {
            // Sets the switch without raising its event; otherwise filling the list could open the
            // confirmation dialog. Only the value 10 counts as public.
            toggle->SetIsOnWithoutNotify(share.visible == 10);
            // The listener holds a reference that can be tested, not a raw pointer, because a
            // refresh may destroy the row while a dialog about it is still open.
            engine::Ref<GameObject> rowRef(row);
            toggle->onValueChanged.AddListener([this, rowRef](bool on) { OnPublicToggle(rowRef, on); });
        }
    }
    itemPrefab->SetActive(false);
}

// By the time this runs the switch has already moved, so the dialog asks afterwards. Confirming
// posts the new state; cancelling moves the switch back. Without a dialog nothing is posted.
void MySharePanelScript::OnPublicToggle(engine::Ref<GameObject> row, bool on) {
    if (!selectDialog || !row) return;
    selectDialog->Show(
        std::string("是否将该分享的公开状态设置为：") + (on ? "打开" : "关闭"),
        [this, row, on] {
            if (!row) return;
            // Switched on sends 10, switched off sends 1. The dialog closes only after the server
            // has accepted the change, so after a failure it stays open for another try or a
            // cancel.
            RequestUserShareUpdate(row->GetComponent<UserShareProperty>(), on ? 10 : 1, [this](bool ok) {
                if (ok && selectDialog) selectDialog->Hide();
            });
        },
        [row, on] {
            if (!row) return;
            // Restores the opposite of the requested state without an event; a notifying call
            // would land in OnPublicToggle again and ask a second time.
            if (auto* toggle = PartOf<engine::Toggle>(row.get(), "PublicToggle")) toggle->SetIsOnWithoutNotify(!on);
        });
}

void MySharePanelScript::RequestUserShareUpdate(UserShareProperty* property, int visible, std::function<void(bool)> callback) {
    if (!property) return;
    // The request body copies the id and name now, so the row may be destroyed while the request
    // is running. The name goes along unchanged although only the visibility differs.
    StartCoroutine(UpdateRoutine(UserShareMyUpdateResquest{property->id, property->name, visible}, std::move(callback)));
}

engine::Routine MySharePanelScript::UpdateRoutine(UserShareMyUpdateResquest body, std::function<void(bool)> callback) {
    if (loadingViewScript) loadingViewScript->Show("正在更新...");
    auto request = ServerRequest::PostRecord(ParloraSettings::USER_SHARE_MY_UPDATE_URL, body);
    co_await request.Send();
    if (loadingViewScript) loadingViewScript->Hide();
    bool ok = false;
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
    } else {
        auto reply = engine::json::Read<Response>(request.text());
        // Success needs a readable reply, code 200 and a message that parses as a share record.
        // The order matters: `reply` is tested before it is dereferenced.
        ok = reply && reply->code == 200 && engine::json::Read<UserShare>(reply->message).has_value();
        engine::Toast::Show(ok ? "更新成功" : "更新失败");
    }
    // Reached after failed transfers too, so a caller hears exactly one result once the request
    // has finished.
    if (callback) callback(ok);
}

// ---- public shares ----

void PubSharePanelScript::Start() {
    if (_pageUpButton) _pageUpButton->onClick.AddListener([this] { PageUp(); });
    if (_pageDownButton) _pageDownButton->onClick.AddListener([this] { PageDown(); });
}

void PubSharePanelScript::OnEnable() { RequestUserNpcShareList(); }

void PubSharePanelScript::RequestUserNpcShareList() {
    // A call made while the panel or one of its parents is hidden is dropped; OnEnable asks for
    // the list when the panel is shown again.
    if (gameObject()->activeInHierarchy()) StartCoroutine(ListRoutine());
}

engine::Routine PubSharePanelScript::ListRoutine() {
    if (loadingViewScript) loadingViewScript->Show("正在获取列表数据");
    auto request = ServerRequest::Get(ServerRequest::Url(ParloraSettings::USER_SHARE_PUB_LIST_URL,
                                                         {{"page", std::to_string(_pageNumber)},
                                                          {"limit", std::to_string(_pageLimit)},
                                                          {"type", "0"}}));
    co_await request.Send();
    if (loadingViewScript) loadingViewScript->Hide();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    // Unlike the user's own list, the page arrives as a nested object in `data`, not as JSON text
    // in the message, so one parse is enough. `data` is optional and has to be tested before use.
    auto reply = engine::json::Read<ParloraResponse<std::optional<ParloraListPageData<UserShare>>>>(request.text());
    if (!reply || reply->code != 200 || !reply->data) {
        engine::Toast::Show("获取列表失败");
        co_return;
    }
    // The server's answer replaces the requested page number, with 1 as the lowest value: a
    // reported page of 0 is kept as 1.
    _pageNumber = std::max(1, reply->data->page);
    _pageTotal = reply->data->totalPage;
    _userShareArray = reply->data->list;
    if (!_userShareArray.empty()) RefreshListView();
}

void PubSharePanelScript::PageUp() {
    // A request goes out only when the pager reports a move, so a refused step costs no network
    // traffic.
    if (ListPager::Previous(_pageNumber)) RequestUserNpcShareList();
}

void PubSharePanelScript::PageDown() {
    if (ListPager::Next(_pageNumber, _pageTotal)) RequestUserNpcShareList();
}

void PubSharePanelScript::RefreshPageInfoText() {
    if (_pageInfoText) _pageInfoText->text = std::to_string(_pageNumber) + "/" + std::to_string(_pageTotal);
}

void PubSharePanelScript::RefreshListView() {
    // Done before the check of the list objects, so the page text is updated even when there is no
    // template or container.
    RefreshPageInfoText();
    if (!itemPrefab || !layoutGroup) return;
    itemPrefab->SetActive(true);
    ClearRows(layoutGroup.get(), itemPrefab.get());
    for (std::size_t i = 0; i < _userShareArray.size(); ++i) {
        const UserShare& share = _userShareArray[i];
        GameObject* row = engine::Object::Instantiate(itemPrefab.get(), layoutGroup->transform());
        // Counts within the page: with 10 rows per page, the first row of page 2 shows "1", not
        // "11".
        if (auto* t = PartOf<engine::Text>(row, "Index")) t->text = std::to_string(i + 1);
        if (auto* t = PartOf<engine::Text>(row, "Name"); t && !share.name.empty()) t->text = share.name;
        // Paths starting with "/" are accepted here as well, which the cover panel's loader
        // doesn't do. The coroutine belongs to the panel, and the image is passed as a reference
        // object because its row may be replaced before the picture arrives.
        if (share.imagePath.starts_with("/") || share.imagePath.starts_with("http"))
            if (auto* image = PartOf<engine::Image>(row, "NPCAvatarBg"))
                StartCoroutine(GlobalNPCScript::LoadImage(share.imagePath, engine::Ref<engine::Image>(image)));
        // Copied for the listener, since `share` points into _userShareArray, which the next page
        // overwrites.
        const std::string code = share.shareCode;
        if (auto* get = PartOf<engine::Button>(row, "GetButton"))
            get->onClick.AddListener([this, code] {
                if (!selectDialog) return;
                selectDialog->Show("是否一键领取：\n" + code,
                                   [this, code] {
                                       // Claiming is left to the dance list panel; this panel only
                                       // supplies the code, and cancelling does nothing.
                                       if (_danceListPanelScript) _danceListPanelScript->RequestUserShareGet(code);
                                   },
                                   [] {});
            });
    }
    itemPrefab->SetActive(false);
}

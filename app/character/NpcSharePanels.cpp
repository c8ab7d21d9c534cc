/*
 * Fills two lists of shares from the server: the user's own, where a toggle makes a share public
 * or private, and the public one, with pages, search and a button to claim. Both panels follow the
 * same path: a request shows the loading view and starts a coroutine, the reply replaces
 * _userNpcShareArray, and RefreshListView rebuilds the items from that array. Each item carries a
 * UserNpcShareProperty with its share's fields. Claiming is handed to the character list's panel.
 * Share codes read from a reply are masked before the reply is logged.
 */
#include "character/NpcSharePanels.h"

#include <algorithm>
#include <optional>

#include "character/GlobalNPCScript.h"
#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Toast.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "shell/ListPager.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"

using engine::Debug;
using engine::GameObject;

namespace {

// Null when the child or its component is missing; callers then leave that part out, so a template
// may lack any of the named parts.
template <class T>
T* PartOf(GameObject* item, const std::string& name) {
    engine::Transform* t = item->transform()->Find(name);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

// Removes the children except `keep`, the template. It runs from the end because detaching a child
// shifts the later indices: with template, A, B it takes B at 2, A at 1 and skips 0. Detaching
// before Destroy empties the layout at once, whenever the destruction itself takes place.
void ClearItems(GameObject* layoutGroup, GameObject* keep) {
    for (int i = layoutGroup->transform()->childCount() - 1; i >= 0; --i) {
        GameObject* child = layoutGroup->transform()->GetChild(i)->gameObject();
        if (child == keep) continue;
        child->transform()->SetParent(nullptr);
        engine::Object::Destroy(child);
    }
}

template <class Share>
std::vector<std::string> CodesOf(const std::vector<Share>& shares) {
    std::vector<std::string> codes;
    for (const auto& s : shares) codes.push_back(s.shareCode);
    return codes;
}

// Copies the fields both share records have; imagepath is left to the public list.
template <class Share>
void FillProperty(UserNpcShareProperty* p, const Share& share) {
    p->id = share.id;
    p->uid = share.uid;
    p->name = share.name;
    p->npcJson = share.npcJson;
    p->shareCode = share.shareCode;
    p->visible = share.visible;
    p->pullCount = share.pullCount;
}

template <class Share>
void LogShare(std::size_t index, const Share& share) {
    Debug::Log("share[" + std::to_string(index) + "] id=" + std::to_string(share.id) + " name=" + share.name +
               " shareCode=" + MaskShareCode(share.shareCode));
}

// One page of the public list; `list` absent when the reply has none.
struct PubSharePage {
    int page = 0;
    int limit = 0;
    int totalPage = 0;
    int total = 0;
    std::optional<std::vector<UserNpcShareV2>> list;
};
JSON_RECORD(PubSharePage, page, limit, totalPage, total, list)

struct PubShareReply {
    int code = 0;
    std::string message;
    // Missing data or a missing list counts as a failed fetch, while a list that is there but
    // empty is shown as an empty page.
    std::optional<PubSharePage> data;
};
JSON_RECORD(PubShareReply, code, message, data)

}  // namespace

// Keeps the first two characters and puts four stars after them, whatever the length: "AB12CD"
// gives "AB****" and an empty code gives "****".
std::string MaskShareCode(const std::string& code) {
    std::size_t cut = 0;
    for (int chars = 0; chars < 2 && cut < code.size(); ++chars) {
        // Takes a lead byte, then the loop takes its UTF-8 continuation bytes (10xxxxxx), so a
        // character isn't split. For "分享x" the cut is at byte 6, after two characters of three
        // bytes.
        ++cut;
        while (cut < code.size() && (static_cast<unsigned char>(code[cut]) & 0xC0) == 0x80) ++cut;
    }
    return code.substr(0, cut) + "****";
}

std::string MaskShareCodes(std::string text, const std::vector<std::string>& codes) {
    for (const auto& code : codes) {
        // An empty code would match at every position, and as each replacement lengthens the text,
        // the search would not end.
        if (code.empty()) continue;
        const std::string masked = MaskShareCode(code);
        // The search goes on behind the inserted mask. The mask starts with the code's own first
        // characters, so for the code "A" a search from the same place would find "A****" again
        // without end.
        for (std::size_t at = 0; (at = text.find(code, at)) != std::string::npos; at += masked.size())
            text.replace(at, code.size(), masked);
    }
    return text;
}

// ---- my shares ----

void MyNPCSharePanelScript::ShowLoadingView(const std::string& text) {
    if (loadingViewScript) loadingViewScript->Show(text);
}

void MyNPCSharePanelScript::HideLoadingView() {
    if (loadingViewScript) loadingViewScript->Hide();
}

void MyNPCSharePanelScript::RequestUserNpcShareList() {
    ShowLoadingView("请求数据中......");
    Debug::Log("GetUserNpcShareListRequest in");
    StartCoroutine(GetUserNpcShareListRequest());
}

// Every way out has to hide the loading view that RequestUserNpcShareList showed, the early return
// included.
engine::Routine MyNPCSharePanelScript::GetUserNpcShareListRequest() {
    auto request = ServerRequest::Get(ParloraSettings::USER_NPC_SHARE_MY_LIST_URL);
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        Debug::LogWarning("GetUserNpcShareListRequest failed: " + request.error());
        engine::Toast::Show("请求我的分享数据失败。" + request.error());
        HideLoadingView();
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    std::optional<UserNpcShareListResponse> list;
    std::string wrapped;
    if (reply && reply->code == 200) {
        // The message is itself JSON text, a bare array, while the record reader needs an object:
        // [{"id":7}] becomes {"arrays":[{"id":7}]}.
        wrapped = "{\"arrays\":" + reply->message + "}";
        list = engine::json::Read<UserNpcShareListResponse>(wrapped);
    }
    // Parsing comes before logging because the codes to mask are known only from the parsed list.
    // They are copies, so moving the array out later doesn't touch them.
    const std::vector<std::string> codes = list ? CodesOf(list->arrays) : std::vector<std::string>{};
    Debug::Log("GetUserNpcShareListRequest  response=" + MaskShareCodes(request.text(), codes));
    if (!list) {
        engine::Toast::Show("请求我的分享数据失败");
    } else {
        Debug::Log("GetUserNpcShareListRequest arrays=" + MaskShareCodes(wrapped, codes));
        _userNpcShareArray = std::move(list->arrays);
        // An empty list is shown as empty: the shares shown before are gone on the server.
        RefreshListView();
    }
    HideLoadingView();
}

void MyNPCSharePanelScript::RefreshListView() {
    Debug::Log("RefreshListView length=" + std::to_string(_userNpcShareArray.size()));
    if (!itemPrefab || !layoutGroup) return;
    // The template is active while it is cloned so that the copies start active, and is hidden
    // again at the end. A return added in between would leave it showing as an item.
    itemPrefab->SetActive(true);
    ClearItems(layoutGroup.get(), itemPrefab.get());
    engine::Ref<MyNPCSharePanelScript> self(this);
    for (std::size_t i = 0; i < _userNpcShareArray.size(); ++i) {
        const UserNpcShare& share = _userNpcShareArray[i];
        LogShare(i, share);
        GameObject* item = engine::Object::Instantiate(itemPrefab.get(), layoutGroup->transform());
        auto* property = item->GetComponent<UserNpcShareProperty>();
        if (!property) property = item->AddComponent<UserNpcShareProperty>();
        FillProperty(property, share);
        if (auto* t = PartOf<engine::Text>(item, "Index")) t->text = std::to_string(i + 1);
        // A share without a name keeps the template's text.
        if (auto* t = PartOf<engine::Text>(item, "Name"); t && !share.name.empty()) t->text = share.name;
        if (auto* t = PartOf<engine::Text>(item, "ShareCode")) t->text = share.shareCode;
        if (auto* toggle = PartOf<engine::Toggle>(item, "PublicToggle")) {
            // A value of 10 means public and ticks the toggle; any other value unticks it. It is
            // set silently, as only the user's tap should ask for confirmation.
            toggle->SetIsOnWithoutNotify(share.visible == 10);
            // Held as Refs because the listener and the dialog's callbacks can outlive the item: a
            // rebuild of the list destroys it.
            engine::Ref<UserNpcShareProperty> p(property);
            engine::Ref<engine::Toggle> t(toggle);
            toggle->onValueChanged.AddListener([self, p, t](bool isOn) {
                if (self) self->OnPublicToggleChanged(p, t, isOn);
            });
        }
    }
    itemPrefab->SetActive(false);
}

// Runs after the toggle has already flipped, so the dialog confirms a change that is on screen.
// Ticking asks with 【打开】 and posts 10 on confirm; unticking asks with 【取消】 and posts 1.
void MyNPCSharePanelScript::OnPublicToggleChanged(engine::Ref<UserNpcShareProperty> property,
                                                  engine::Ref<engine::Toggle> toggle, bool isOn) {
    if (!selectDialog) return;
    engine::Ref<MyNPCSharePanelScript> self(this);
    selectDialog->Show(
        std::string("是否") + (isOn ? "【打开】" : "【取消】") + "公开分享？",
        [self, property, isOn] {
            if (self && property) self->RequestUserNpcShareUpdate(property.get(), isOn ? 10 : 1, [](const UserNpcShare&) {});
        },
        [toggle, isOn] {
            // Puts the toggle back on cancel. Without the silent setter this would call the
            // listener again and open a second dialog for the opposite change.
            if (toggle) toggle->SetIsOnWithoutNotify(!isOn);
        });
}

void MyNPCSharePanelScript::RequestUserNpcShareUpdate(UserNpcShareProperty* property, int visible,
                                                      std::function<void(const UserNpcShare&)> callback) {
    if (!property) return;
    ShowLoadingView("数据更新中......");
    Debug::Log("PostUserNpcShareUpdateRequest in");
    StartCoroutine(PostUserNpcShareUpdateRequest(property, visible, std::move(callback)));
}

engine::Routine MyNPCSharePanelScript::PostUserNpcShareUpdateRequest(engine::Ref<UserNpcShareProperty> property, int visible,
                                                                    std::function<void(const UserNpcShare&)> callback) {
    UserNpcShareMyUpdateResquest body;
    // Everything needed from the property is copied before the request is awaited, since its item
    // may be destroyed in the meantime.
    body.id = property->id;
    body.name = property->name;  // the share keeps its name
    body.visible = visible;
    const std::string code = property->shareCode;
    auto request = ServerRequest::PostRecord(ParloraSettings::USER_NPC_SHARE_MY_UPDATE_URL, body);
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        Debug::LogWarning("PostUserNpcShareUpdateRequest failed: " + request.error());
        engine::Toast::Show("更新失败。" + request.error());
        HideLoadingView();
        co_return;
    }
    Debug::Log("PostUserNpcShareUpdateRequest  response=" + MaskShareCodes(request.text(), {code}));
    auto reply = engine::json::Read<Response>(request.text());
    std::optional<UserNpcShare> updated;
    // Here the message holds a single share object, so it is read directly without the wrapping
    // the list needs. If it can't be read, the update counts as failed even with code 200.
    if (reply && reply->code == 200) updated = engine::json::Read<UserNpcShare>(reply->message);
    if (!updated) {
        engine::Toast::Show("更新失败");
    } else {
        Debug::Log("PostUserNpcShareUpdateRequest message=" + MaskShareCodes(reply->message, {code, updated->shareCode}));
        // The requested value goes to the item's property, if it still exists, and to the array.
        // The array matters because RefreshListView builds from it; otherwise the next rebuild
        // would show the old state.
        if (property) property->visible = visible;
        for (auto& share : _userNpcShareArray)
            if (share.id == body.id) share.visible = visible;
        // The callback may be empty, and it runs only after the stored state has been updated.
        if (callback) callback(*updated);
        engine::Toast::Show("更新成功");
        if (selectDialog) selectDialog->Hide();
    }
    HideLoadingView();
}

// ---- public shares ----

void PubNPCSharePanelScript::Start() {
    engine::Ref<PubNPCSharePanelScript> self(this);
    if (_pageUpButton) _pageUpButton->onClick.AddListener([self] {
        if (self) self->PageUp();
    });
    if (_pageDownButton) _pageDownButton->onClick.AddListener([self] {
        if (self) self->PageDown();
    });
    if (_searchRefreshButton) _searchRefreshButton->onClick.AddListener([self] {
        if (self) self->RequestUserNpcShareList();
    });
    if (_searchClearButton) _searchClearButton->onClick.AddListener([self] {
        if (!self) return;
        // Emptied before the fetch, because the request reads the search text straight from the
        // field.
        if (self->_searchInputField) self->_searchInputField->SetText("");
        self->RequestUserNpcShareList();
    });
}

void PubNPCSharePanelScript::ShowLoadingView(const std::string& text) {
    if (loadingViewScript) loadingViewScript->Show(text);
}

void PubNPCSharePanelScript::HideLoadingView() {
    if (loadingViewScript) loadingViewScript->Hide();
}

void PubNPCSharePanelScript::PageUp() {
    // The fetch sends _pageNumber, so it comes after ListPager and is left out when that returns
    // false, as in PageDown.
    if (ListPager::Previous(_pageNumber)) RequestUserNpcShareList();
}

void PubNPCSharePanelScript::PageDown() {
    if (ListPager::Next(_pageNumber, _pageTotal)) RequestUserNpcShareList();
}

void PubNPCSharePanelScript::RequestUserNpcShareList() {
    ShowLoadingView("正在获取列表数据");
    Debug::Log("GetUserNpcShareListRequest in");
    StartCoroutine(GetUserNpcShareListRequest());
}

engine::Routine PubNPCSharePanelScript::GetUserNpcShareListRequest() {
    const std::string search = _searchInputField ? _searchInputField->text() : std::string();
    // The page sent is at least 1, even if _pageNumber is 0. The search text is escaped so that
    // characters such as "&" stay part of the name.
    const std::string url = ServerRequest::Url(ParloraSettings::USER_NPC_SHARE_PUB_LIST_URL_V2,
                                               {{"page", std::to_string(std::max(_pageNumber, 1))},
                                                {"limit", std::to_string(_pageLimit)},
                                                {"name", ServerRequest::EscapeQueryValue(search)}});
    Debug::Log("GetUserNpcShareListRequest requestUrl=" + url);
    auto request = ServerRequest::Get(url);
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        HideLoadingView();
        co_return;
    }
    auto reply = engine::json::Read<PubShareReply>(request.text());
    // Each test guards the next access, so the list is touched only when reply, data and list are
    // all there. Unlike in the user's own list, the shares come as a nested object, not as text in
    // the message.
    const bool listed = reply && reply->code == 200 && reply->data && reply->data->list;
    Debug::Log("GetUserNpcShareListRequest  response=" +
               MaskShareCodes(request.text(), listed ? CodesOf(*reply->data->list) : std::vector<std::string>{}));
    if (!listed) {
        engine::Toast::Show("获取列表失败");
    } else {
        // The server's page replaces the requested one, so the page text and the next step start
        // from what is really shown. The list is moved out only now, after the log above has read
        // its codes.
        _pageNumber = std::max(reply->data->page, 1);
        _userNpcShareArray = std::move(*reply->data->list);
        _pageTotal = reply->data->totalPage;
        RefreshListView();
    }
    HideLoadingView();
}

void PubNPCSharePanelScript::RefreshPageInfoText() {
    if (_pageInfoText) _pageInfoText->text = std::to_string(_pageNumber) + "/" + std::to_string(_pageTotal);
}

void PubNPCSharePanelScript::RefreshListView() {
    Debug::Log("RefreshListView length=" + std::to_string(_userNpcShareArray.size()));
    // Done before the template check, so the page text is right even when no items can be built.
    RefreshPageInfoText();
    if (!itemPrefab || !layoutGroup) return;
    itemPrefab->SetActive(true);
    ClearItems(layoutGroup.get(), itemPrefab.get());
    engine::Ref<PubNPCSharePanelScript> self(this);
    for (std::size_t i = 0; i < _userNpcShareArray.size(); ++i) {
        const UserNpcShareV2& share = _userNpcShareArray[i];
        LogShare(i, share);
        GameObject* item = engine::Object::Instantiate(itemPrefab.get(), layoutGroup->transform());
        auto* property = item->GetComponent<UserNpcShareProperty>();
        if (!property) property = item->AddComponent<UserNpcShareProperty>();
        FillProperty(property, share);
        property->imagepath = share.imagepath;
        if (auto* t = PartOf<engine::Text>(item, "Index")) t->text = std::to_string(i + 1);
        if (auto* t = PartOf<engine::Text>(item, "Name"); t && !share.name.empty()) t->text = share.name;
        if (auto* button = PartOf<engine::Button>(item, "GetButton")) {
            // A copy for the listener: `share` refers into _userNpcShareArray, which the next
            // fetch replaces while the button may still exist.
            const std::string code = share.shareCode;
            button->onClick.AddListener([self, code] {
                if (self) self->ClaimShare(code);
            });
        }
        // Any other path, an empty one included, leaves the template's picture. "http" covers
        // "https" too. The loads run on their own, so the list doesn't wait for its pictures.
        if (share.imagepath.starts_with("/") || share.imagepath.starts_with("http")) {
            if (auto* image = PartOf<engine::Image>(item, "NPCAvatarBg"))
                StartCoroutine(GlobalNPCScript::LoadImage(share.imagepath, engine::Ref<engine::Image>(image)));
        }
    }
    itemPrefab->SetActive(false);
}

// Asks first and redeems on confirm. The code is captured by value, as the answer comes after this
// call has returned.
void PubNPCSharePanelScript::ClaimShare(const std::string& shareCode) {
    if (!selectDialog) return;
    engine::Ref<PubNPCSharePanelScript> self(this);
    selectDialog->Show("是否一键领取：\n" + shareCode, [self, shareCode] {
        if (!self) return;
        // Activated before the claim is passed on, because the redeem runs as a coroutine on the
        // character list's side and ends by refreshing that list.
        if (self->_npcFunPanel) self->_npcFunPanel->SetActive(true);
        if (self->_npcListPanelScript) self->_npcListPanelScript->RequestUserNpcShareGet(shareCode);
    }, nullptr);
}

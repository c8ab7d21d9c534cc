/*
 * Shows the user's characters page by page and makes the tapped or remembered entry the current
 * character. RequestUserNpcList starts a fetch, ListRoutine stores the page, and RefreshListView
 * rebuilds the entries from it; selecting an entry fetches its full record and hands it to
 * GlobalNPCScript. Adding, deleting and pinning don't edit entries in place but fetch the page
 * again on success. The counters listSerial_ and infoSerial_ number the requests, so that a late
 * reply can be recognised and dropped.
 */
#include "character/NpcListPanelScript.h"

#include "character/GlobalNPCScript.h"
#include "character/NPCProperty.h"
#include "character/NpcListShares.h"
#include "character/UserNpcFavorController.h"
#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/Outline.h"
#include "engine/PlayerPrefs.h"
#include "engine/Toast.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "shell/GlobalConstants.h"
#include "shell/GlobalStringResource.h"
#include "shell/LoadingViewScript.h"
#include "shell/ParloraSettings.h"
#include "shell/SelectDialog.h"
#include "shell/ServerRequest.h"

using engine::GameObject;
using engine::PlayerPrefs;
using G = GlobalConstants;

namespace {

// A missing item, child or component gives null, so callers can treat each part of the entry
// template as optional.
template <class T>
T* Part(GameObject* item, const char* path) {
    if (!item) return nullptr;
    engine::Transform* t = item->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Fills in what a list entry knows; prompt, calluser and detail stay at their defaults. Used for
// loading the avatar, not as a full record.
Npc ToNpc(const SimpleNpc& s) {
    Npc npc;
    npc.npcId = s.npcId;
    npc.name = s.name;
    npc.sex = s.sex;
    npc.modify = s.modify;
    npc.pos = s.pos;
    npc.imagepath = s.imagepath;
    npc.modelpath = s.modelpath;
    npc.voiceid = s.voiceid;
    npc.favorPercent = s.favorPercent;
    return npc;
}

}  // namespace

void NpcListPanelScript::Start() {
    auto bind = [](engine::Ref<engine::Button>& button, std::function<void()> action) {
        if (button) button->onClick.AddListener(std::move(action));
    };
    bind(npcAddButton, [this] { NpcAddBtnOnClick(); });
    bind(npcDeleteButton, [this] { NpcDeleteBtnOnClick(); });
    bind(refreshButton, [this] { RequestUserNpcList(); });
    bind(_pageUpButton, [this] { PageUp(); });
    bind(_pageDownButton, [this] { PageDown(); });
    bind(_searchRefreshButton, [this] { RequestUserNpcList(); });
    bind(_searchClearButton, [this] { ClearSearch(); });
    // Draws without waiting for a page, which also hides the template while the first fetch is
    // under way.
    RefreshListView();
}

void NpcListPanelScript::OnEnable() {
    // The page is missing on the first opening and after a refresh was asked for while the panel
    // was closed. A held page with entries is shown again without a request.
    if (!npcInfoPage || npcInfoPage->list.empty()) RequestUserNpcList();
    SetRelativePanelShow(true);
}

void NpcListPanelScript::RequestUserNpcShareGet(const std::string& code) {
    auto* shares = GetComponent<NpcListShares>();
    if (!shares) return;
    // The panel is switched on before the redeem starts; this runs OnEnable, which may itself
    // fetch the page.
    if (!gameObject()->activeInHierarchy()) gameObject()->SetActive(true);
    shares->RequestUserNpcShareGet(code);
}

void NpcListPanelScript::OnDisable() {
    if (selectDialog) selectDialog->Hide();
    isNpcSharingMode = false;
    hideOtherDetailPanel();
    SetRelativePanelShow(false);
}

// Stores the number in the preferences as well, because RequestUserNpcList reads it back from
// there: a change to _pageNumber alone would be lost at the next fetch.
void NpcListPanelScript::setPageNum(int pageNum) {
    engine::Debug::Log("setPageNum _pageNumber=" + std::to_string(pageNum));
    _pageNumber = pageNum;
    PlayerPrefs::SetInt(G::KEY_USER_NPC_LIST_PAGE_NUM, pageNum);
}

void NpcListPanelScript::SetRelativePanelShow(bool show) {
    for (auto& panel : npcRelativePanels)
        if (panel) panel->SetActive(show);
}

void NpcListPanelScript::hideOtherDetailPanel() {
    for (auto& panel : _otherDetailPanels)
        if (panel) panel->SetActive(false);
}

void NpcListPanelScript::ShowLoadingView(const std::string& text) {
    if (loadingViewScript) loadingViewScript->Show(text);
}

void NpcListPanelScript::HideLoadingView() {
    if (loadingViewScript) loadingViewScript->Hide();
}

void NpcListPanelScript::RemoveItem(GameObject* child) {
    if (!engine::IsAlive(child)) return;
    engine::Debug::Log("RemoveItem index = " + std::to_string(child->transform()->GetSiblingIndex() - 1));
    child->transform()->SetParent(nullptr);
    engine::Object::Destroy(child);
}

// Returns 0 when there is no current character or it carries no record, so a listed character with
// a real id then counts as a different one.
int NpcListPanelScript::CurrentNpcId() const {
    GameObject* current = GlobalNPCScript::chattingNPC.get();
    auto* property = current ? current->GetComponent<NPCProperty>() : nullptr;
    return property ? property->npcId : 0;
}

void NpcListPanelScript::RequestUserNpcList() {
    if (!gameObject()->activeInHierarchy()) {
        // Closed: the page is fetched when the panel opens again.
        npcInfoPage.reset();
        return;
    }
    _pageNumber = PlayerPrefs::GetInt(G::KEY_USER_NPC_LIST_PAGE_NUM);
    engine::Debug::Log("RefreshListView _pageNumber=" + std::to_string(_pageNumber));
    // With no page stored yet the preference reads 0, and the list starts at page 1.
    if (_pageNumber <= 0) _pageNumber = 1;
    ShowLoadingView("正在获取列表数据");
    StartCoroutine(ListRoutine(++listSerial_));
}

engine::Routine NpcListPanelScript::ListRoutine(int serial) {
    std::string name = _searchInputField ? _searchInputField->text() : "";
    auto request = ServerRequest::Get(ServerRequest::Url(ParloraSettings::USER_NPC_SIMPLE_LIST_URL,
                                                         {{"page", std::to_string(_pageNumber)},
                                                          {"limit", std::to_string(_pageLimit)},
                                                          {"name", ServerRequest::EscapeQueryValue(name)}}));
    co_await request.Send();
    // Counts replies that are dropped below as well.
    ++listRepliesHandled;
    // Only the newest fetch decides what is shown.
    if (serial != listSerial_) co_return;
    // Placed after the serial check: with fetches 4 and 5 under way, the reply to 4 leaves here
    // early and the loading view stays up for 5.
    HideLoadingView();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<ParloraResponse<ParloraListPageData<SimpleNpc>>>(request.text());
    if (!reply || reply->code != 200) {
        engine::Toast::Show("获取角色列表失败");
        co_return;
    }
    npcInfoPage = reply->data;
    // The page the server reports replaces the one asked for, so the pager and the next fetch
    // follow what is really shown.
    setPageNum(reply->data.page);
    _pageTotal = reply->data.totalPage;
    RefreshListView();
}

void NpcListPanelScript::RefreshListView() {
    if (_pageInfoText) _pageInfoText->text = std::to_string(_pageNumber) + "/" + std::to_string(_pageTotal);
    if (itemPrefab) itemPrefab->SetActive(true);
    if (layoutGroup) {
        // Collects the entries first and destroys them afterwards, so the child indexes stay valid
        // during the walk. The template is left out, as the new entries are cloned from it.
        std::vector<GameObject*> old;
        for (int i = 0; i < layoutGroup->childCount(); ++i) {
            GameObject* child = layoutGroup->GetChild(i)->gameObject();
            if (child != itemPrefab.get()) old.push_back(child);
        }
        for (GameObject* child : old) engine::Object::Destroy(child);
    }
    npcObjectList.clear();
    if (npcInfoPage) {
        const int lastId = PlayerPrefs::GetInt(G::KEY_LAST_NPC_ID);
        // A copy, so the loop doesn't depend on npcInfoPage staying unchanged while entries are
        // added and record requests are started.
        const auto list = npcInfoPage->list;
        // Without a remembered character the first entry is selected. With 42 remembered, AddItem
        // selects the entry with id 42, and a page without 42 gets no selection.
        for (size_t i = 0; i < list.size(); ++i) AddItem(list[i], lastId < 1 && i == 0);
    }
    if (itemPrefab) itemPrefab->SetActive(false);
}

void NpcListPanelScript::AddItem(const SimpleNpc& npc, bool selected) {
    if (!itemPrefab || !layoutGroup) return;
    GameObject* item = engine::Object::Instantiate(itemPrefab.get(), layoutGroup.get());
    auto* property = item->GetComponent<NPCProperty>();
    if (!property) property = item->AddComponent<NPCProperty>();
    // Holds just the fields of the list entry that are set here; a tap uses the id to find the
    // entry in the page again.
    property->npcId = npc.npcId;
    property->name = npc.name;
    property->sex = npc.sex;
    property->pos = npc.pos;
    property->imagepath = npc.imagepath;
    property->voiceid = npc.voiceid;
    property->modify = npc.modify;

    // The listener holds a handle, so a tap that arrives after the entry was destroyed does
    // nothing.
    engine::Ref<GameObject> itemRef(item);
    auto tap = [this, itemRef] {
        if (itemRef) OnItemTapped(itemRef.get());
    };
    if (auto* b = Part<engine::Button>(item, "NPCAvatarBg")) b->onClick.AddListener(tap);
    if (auto* b = Part<engine::Button>(item, "NPCAvatarNameBg")) b->onClick.AddListener(tap);
    if (auto* t = Part<engine::Text>(item, "NPCAvatarNameBg/NPCName")) t->text = npc.name;
    if (auto* heart = Part<UserNpcFavorController>(item, "HeartImage")) heart->UpdateFavorPercent(npc.favorPercent);
    // Other paths keep the template's picture. The prefix http covers https as well.
    if (StartsWith(npc.imagepath, "/") || StartsWith(npc.imagepath, "http")) {
        if (auto* image = Part<engine::Image>(item, "NPCAvatarBg"); image && globalNPCScript)
            globalNPCScript->LoadAvatarImageAsync(ToNpc(npc), image);
    }
    if (auto* pin = Part<engine::Button>(item, "StickieButton")) {
        if (auto* image = pin->gameObject()->GetComponent<engine::Image>())
            image->sprite = npc.stickie != 0 ? stickieSprite : notStickieSprite;
        // The entry is captured by value with the pin state it was listed with; the fetch after a
        // successful change builds a new button with the new state.
        pin->onClick.AddListener([this, npc] { RequestStickyPost(npc); });
    }
    npcObjectList.push_back(itemRef);

    const int lastId = PlayerPrefs::GetInt(G::KEY_LAST_NPC_ID);
    if (selected || (lastId >= 1 && lastId == npc.npcId)) {
        SetNpcItemSelected(item);
        // The page's own selection: the record fills no extra slot, and an entry that is not the
        // current character yet brings its model.
        if (!GlobalNPCScript::isExNpcAdding) RequestUserNpcInfo(npc, item, npc.npcId != CurrentNpcId());
    }
}

void NpcListPanelScript::OnItemTapped(GameObject* item) {
    SetRelativePanelShow(true);
    hideOtherDetailPanel();
    // Tapping the selected entry again just brings the side panels back and closes the detail
    // panels, without a new request.
    if (selectedNpcItem && selectedNpcItem.get() == item) return;
    SetNpcItemSelected(item);
    auto* property = item->GetComponent<NPCProperty>();
    if (!property || !npcInfoPage) return;
    // The request needs the page's record, which is found by id; if the page no longer holds that
    // id, nothing is fetched.
    for (const SimpleNpc& npc : npcInfoPage->list)
        if (npc.npcId == property->npcId) {
            RequestUserNpcInfo(npc, item, true);
            return;
        }
}

void NpcListPanelScript::SetItemHighlight(GameObject* item, bool on) {
    // The previously selected entry may have been destroyed by a rebuild of the list, and there is
    // then nothing to reset.
    if (!engine::IsAlive(item)) return;
    if (auto* outline = item->GetComponent<engine::Outline>()) outline->SetEnabled(on);
    if (auto* image = Part<engine::Image>(item, "NPCAvatarNameBg"))
        image->color = on ? kSelectedTint : engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
}

void NpcListPanelScript::SetNpcItemSelected(GameObject* itemObject) {
    // The short memory is emptied when the new character's record arrives, not here.
    if (itemObject && selectedNpcItem.get() != itemObject) {
        SetItemHighlight(selectedNpcItem.get(), false);
        SetItemHighlight(itemObject, true);
        selectedNpcItem = engine::Ref<GameObject>(itemObject);
    }
    SetRelativePanelShow(true);
}

void NpcListPanelScript::RequestUserNpcInfo(const SimpleNpc& simpleNpc, GameObject* /*itemObject*/, bool reload) {
    ShowLoadingView("正在获取数据");
    // Each selection takes a new number. If records 7 and 8 are both under way, InfoRoutine
    // ignores the reply to 7 in whatever order they arrive.
    StartCoroutine(InfoRoutine(simpleNpc, reload, ++infoSerial_));
}

// Takes the entry by value: the coroutine is still running after its caller has returned, when a
// reference into the page could be dangling.
engine::Routine NpcListPanelScript::InfoRoutine(SimpleNpc simpleNpc, bool reload, int serial) {
    auto request = ServerRequest::PostRecord(ParloraSettings::USER_NPC_GETINFO_URL, UserNPCInfoRequest(simpleNpc.npcId));
    co_await request.Send();
    // A later selection wins over a record still on its way.
    if (serial != infoSerial_) co_return;
    HideLoadingView();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    // This reply carries the record as JSON in message, while the voice update reads it from data.
    // A missing reply, another code or unreadable JSON all end as an empty optional.
    std::optional<Npc> npc = reply && reply->code == 200 ? engine::json::Read<Npc>(reply->message) : std::nullopt;
    if (!npc) {
        engine::Toast::Show("获取角色列表失败");
        co_return;
    }
    if (!globalNPCScript) co_return;
    // Another character becomes current: its chat starts from an empty short memory.
    if (!GlobalNPCScript::isExNpcAdding && npc->npcId != CurrentNpcId() && globalNPCScript->chatSample &&
        globalNPCScript->chatSample->present())
        globalNPCScript->chatSample->clearShortMem();
    // Comes after the id comparison above, because loading can make this character the current one
    // and hide that it was a change.
    globalNPCScript->LoadNpc(*npc, GlobalNPCScript::chattingNPC.get(), reload);
}

void NpcListPanelScript::PageUp() {
    // The new number is stored first because the fetch reads it from the preferences. On page 1
    // this stores 0, which fails the test below and is set back to 1 with a notice.
    setPageNum(_pageNumber - 1);
    if (_pageNumber > 0) {
        RequestUserNpcList();
    } else {
        setPageNum(1);
        engine::Toast::Show(GlobalStringResource::STRING_TIPS_ALREAY_FIRST);
    }
}

void NpcListPanelScript::PageDown() {
    setPageNum(_pageNumber + 1);
    // On page 5 of 5 the stored 6 exceeds the total and goes back to 5. If the total is 0, then 0
    // is stored, and the next fetch turns it into page 1.
    if (_pageTotal >= _pageNumber) {
        RequestUserNpcList();
    } else {
        setPageNum(_pageTotal);
        engine::Toast::Show(GlobalStringResource::STRING_TIPS_ALREAY_LAST);
    }
}

void NpcListPanelScript::ClearSearch() {
    // Emptied before the fetch, since ListRoutine takes the search text from this field.
    if (_searchInputField) _searchInputField->SetText("");
    RequestUserNpcList();
}

void NpcListPanelScript::NpcAddBtnOnClick() {
    if (selectDialog) selectDialog->Show("确认添加新的角色位吗？", [this] { RequestUserNpcAdd(); }, nullptr);
}

void NpcListPanelScript::NpcDeleteBtnOnClick() {
    if (selectDialog) selectDialog->Show("确认删除当前选中角色吗？", [this] { RequestUserNpcDelete(); }, nullptr);
}

void NpcListPanelScript::RequestUserNpcAdd() {
    if (selectDialog) selectDialog->Hide();
    // With no remembered character, RefreshListView selects the first entry of the page that
    // AddRoutine asks for.
    PlayerPrefs::SetInt(G::KEY_LAST_NPC_ID, 0);
    // Pages and records asked for before the add would select another entry than the new page's first.
    ++listSerial_;
    ++infoSerial_;
    // Also takes over the loading view from the requests just outdated, whose replies return
    // without hiding it; AddRoutine hides it when its own reply arrives.
    ShowLoadingView("正在添加角色");
    StartCoroutine(AddRoutine());
}

engine::Routine NpcListPanelScript::AddRoutine() {
    auto request = ServerRequest::PostJson(ParloraSettings::USER_NPC_ADD_URL, R"({"name":"","prompt":"","calluser":""})");
    co_await request.Send();
    HideLoadingView();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    if (reply && reply->code == 200) {
        engine::Toast::Show("添加角色成功");
        // Must precede the fetch, which reads the page number back; otherwise the page shown
        // before the add would be loaded again.
        setPageNum(1);
        RequestUserNpcList();
    } else {
        engine::Toast::Show("添加角色失败");
    }
}

void NpcListPanelScript::RequestUserNpcDelete() {
    if (selectDialog) selectDialog->Hide();
    ShowLoadingView("正在删除角色");
    // The character is determined after the confirmation, from the entry selected at that moment.
    // Its id is then passed by value, so a later tap does not redirect the delete.
    auto* property = selectedNpcItem ? selectedNpcItem->GetComponent<NPCProperty>() : nullptr;
    if (!property) {
        engine::Toast::Show("删除角色失败,角色信息异常");
        HideLoadingView();
        return;
    }
    StartCoroutine(DeleteRoutine(property->npcId));
}

engine::Routine NpcListPanelScript::DeleteRoutine(int npcId) {
    auto request = ServerRequest::PostJson(ParloraSettings::USER_NPC_DELETE_URL,
                                           "{\"npcId\":" + std::to_string(npcId) + "}");
    co_await request.Send();
    // Hidden before the result is examined, so each way out below leaves no loading view behind;
    // the fetch after a success shows its own.
    HideLoadingView();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    if (reply && reply->code == 200) {
        engine::Toast::Show("删除角色成功");
        RequestUserNpcList();
    } else {
        engine::Toast::Show("删除角色失败。原因【" + (reply ? reply->message : std::string()) + "】");
    }
}

void NpcListPanelScript::RequestStickyPost(const SimpleNpc& npc) {
    // Asks for the opposite of the listed state: an unpinned entry (0) sends type 1, and any other
    // value sends 0.
    StartCoroutine(StickyRoutine(npc.npcId, npc.stickie == 0 ? 1 : 0));
}

engine::Routine NpcListPanelScript::StickyRoutine(int npcId, int type) {
    auto request = ServerRequest::Get(ServerRequest::Url(
        ParloraSettings::USER_NPC_STICKYPOST_URL, {{"npcId", std::to_string(npcId)}, {"type", std::to_string(type)}}));
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Toast::Show("请求失败");
        co_return;
    }
    engine::Debug::Log("GetUserNpcStickyPost webRequest.result = " + request.text());
    auto reply = engine::json::Read<Response>(request.text());
    if (reply && reply->code == 200) {
        engine::Toast::Show(type == 1 ? "角色置顶成功" : "角色取消置顶成功");
        // The icon is not changed here; the fetched page brings the new pin state and the order
        // the server gives.
        RequestUserNpcList();
    } else {
        engine::Toast::Show("请求失败。原因：" + (reply ? reply->message : std::string()));
    }
}

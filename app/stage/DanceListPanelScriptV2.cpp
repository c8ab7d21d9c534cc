/*
 * Shows the server's dances one page at a time as cards and sends the user's actions on them as
 * requests. The five routines follow one pattern: show the loading view, await the request, hide
 * the view, check the transfer, then parse the reply and act on it. A list reply replaces the
 * stored page and rebuilds the cards, which drops the selection and the share marks. Selecting a
 * card fetches that dance anew and hands it to the detail panel. Sharing reveals a toggle on each
 * card that has one, while a single dialog serves to confirm and to take typed text.
 */
#include "stage/DanceListPanelScriptV2.h"

#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/Toast.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "engine/Window.h"
#include "shell/ListPager.h"
#include "shell/ParloraSettings.h"
#include "shell/ServerRequest.h"
#include "stage/DanceDetailPanel.h"

using engine::Debug;
using engine::GameObject;

namespace {

// A null root is accepted, so the loops over npcObjectList can pass a card that no longer exists
// and get null back.
template <class T>
T* PartOf(GameObject* root, const char* path) {
    engine::Transform* t = root ? root->transform()->Find(path) : nullptr;
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

const engine::Color kSelected{0.91f, 0.77f, 0.34f, 1.0f};
const engine::Color kWhite{1, 1, 1, 1};

}  // namespace

// Listeners are added once here; in OnEnable they would pile up with each showing and one click
// would act several times.
void DanceListPanelScriptV2::Start() {
    if (_addButton) _addButton->onClick.AddListener([this] { AddBtnOnClick(); });
    if (_deleteButton) _deleteButton->onClick.AddListener([this] { DeleteBtnOnClick(); });
    if (_shareButton) _shareButton->onClick.AddListener([this] { ShareBtnOnClick(); });
    if (_shareGetButton) _shareGetButton->onClick.AddListener([this] { ShareGetBtnOnClick(); });
    if (_pageUpButton) _pageUpButton->onClick.AddListener([this] { PageUp(); });
    if (_pageDownButton) _pageDownButton->onClick.AddListener([this] { PageDown(); });
}

void DanceListPanelScriptV2::OnEnable() {
    // A page that already holds dances is kept with its cards, so reopening the panel sends no
    // request; code that changes the server's list has to ask for a reload itself.
    if (!danceListPage || danceListPage->list.empty()) RequestUserDanceList();
    for (auto& panel : relativePanels)
        if (panel) panel->SetActive(true);
}

// The cards outlive the hiding, so sharing mode is ended here or their toggles would still show on
// the next opening. The dialog goes too, since its callbacks belong to this panel.
void DanceListPanelScriptV2::OnDisable() {
    if (selectDialog) selectDialog->Hide();
    SetSharingMode(false);
    for (auto& panel : relativePanels)
        if (panel) panel->SetActive(false);
}

void DanceListPanelScriptV2::ShowLoadingView(const std::string& text) {
    if (loadingViewScript) loadingViewScript->Show(text);
}

void DanceListPanelScriptV2::HideLoadingView() {
    if (loadingViewScript) loadingViewScript->Hide();
}

// ---- the list ----

void DanceListPanelScriptV2::RequestUserDanceList() {
    // While the panel is hidden the call does nothing; OnEnable makes up for it when no dances are
    // loaded.
    if (gameObject()->activeInHierarchy()) StartCoroutine(ListRoutine());
}

engine::Routine DanceListPanelScriptV2::ListRoutine() {
    ShowLoadingView("正在获取动作列表数据");
    auto request = ServerRequest::Get(ServerRequest::Url(
        ParloraSettings::USER_DANCE_LIST_URL, {{"page", std::to_string(_pageNumber)}, {"limit", std::to_string(_pageLimit)}}));
    co_await request.Send();
    // Hidden before any check, so that no early exit below leaves the loading view up.
    HideLoadingView();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    Debug::Log(request.text());
    auto reply = engine::json::Read<ParloraResponse<std::optional<ParloraListPageData<UserDance>>>>(request.text());
    // Three cases end here with the old page and cards untouched: text that does not parse, a code
    // other than 200, and a reply without data.
    if (!reply || reply->code != 200 || !reply->data) {
        engine::Toast::Show("获取动作列表失败");
        co_return;
    }
    danceListPage = *reply->data;
    // The server's page number replaces the one asked for, with 1 as the floor: a reply with page
    // 0 and totalPage 0 gives page 1 and shows as "1/0".
    _pageNumber = std::max(1, danceListPage->page);
    _pageTotal = danceListPage->totalPage;
    RefreshListView();
}

// Pages count from 1: with no pages at all the list stays on page 1.
void DanceListPanelScriptV2::PageUp() {
    if (ListPager::Previous(_pageNumber)) RequestUserDanceList();
}

// The upper bound is the total from the last good list reply, and 0 before the first one.
void DanceListPanelScriptV2::PageDown() {
    if (ListPager::Next(_pageNumber, _pageTotal)) RequestUserDanceList();
}

void DanceListPanelScriptV2::RefreshPageInfoText() {
    if (_pageInfoText) _pageInfoText->text = std::to_string(_pageNumber) + "/" + std::to_string(_pageTotal);
}

void DanceListPanelScriptV2::RefreshListView() {
    // Comes before the guard, so the page text is right even without a grid.
    RefreshPageInfoText();
    if (!itemPrefab || !layoutGroup) return;
    itemPrefab->SetActive(true);
    for (int i = layoutGroup->transform()->childCount() - 1; i >= 0; --i) {
        GameObject* child = layoutGroup->transform()->GetChild(i)->gameObject();
        if (child == itemPrefab.get()) continue;
        child->transform()->SetParent(nullptr);
        engine::Object::Destroy(child);
    }
    // These refs point at the cards just destroyed. Clearing them keeps npcObjectList equal to the
    // grid and lets the first click on a new card count as a new selection.
    npcObjectList.clear();
    selectedNpcItem = nullptr;
    if (danceListPage)
        for (const auto& dance : danceListPage->list) MakeCard(dance);
    itemPrefab->SetActive(false);
}

// Expects RefreshListView to have checked the template and the grid and to have made the template
// active, so that the clone is active too.
void DanceListPanelScriptV2::MakeCard(const UserDance& dance) {
    GameObject* card = engine::Object::Instantiate(itemPrefab.get(), layoutGroup->transform());
    auto* property = card->GetComponent<DanceProperty>() ? card->GetComponent<DanceProperty>() : card->AddComponent<DanceProperty>();
    // The card carries its own copy of the dance, so selecting and sharing read it from the card
    // and need no index into the page.
    property->_userDance = dance;
    property->hasDance = true;
    engine::Ref<GameObject> cardRef(card);
    auto select = [this, cardRef] {
        if (cardRef) SetItemSelected(cardRef.get());
    };
    if (auto* b = PartOf<engine::Button>(card, "AvatarBg")) b->onClick.AddListener(select);
    if (auto* b = PartOf<engine::Button>(card, "AvatarNameBg")) b->onClick.AddListener(select);
    if (auto* t = PartOf<engine::Text>(card, "AvatarNameBg/Name")) t->text = dance.name;
    if (auto* toggle = PartOf<engine::Toggle>(card, "ShareToggle")) {
        // A card made while sharing mode is on, for instance after turning the page, shows its
        // toggle at once.
        toggle->gameObject()->SetActive(isNpcSharingMode);
        toggle->onValueChanged.AddListener([this](bool) { UpdateNpcShareInfo(); });
    }
    // An image path of another form, an empty one included, starts no load and leaves the
    // template's picture.
    if (dance.imagePath.starts_with("/") || dance.imagePath.starts_with("http"))
        if (auto* image = PartOf<engine::Image>(card, "AvatarBg"))
            StartCoroutine(GlobalNPCScript::LoadImage(dance.imagePath, engine::Ref<engine::Image>(image)));
    npcObjectList.push_back(cardRef);
}

// Takes the card off the grid alone. npcObjectList keeps its ref, which is why the loops there
// test each card, and no request is sent.
void DanceListPanelScriptV2::RemoveItem(GameObject* card) {
    if (!card) return;
    Debug::Log("RemoveItem index=" + std::to_string(card->transform()->GetSiblingIndex() - 1));
    card->transform()->SetParent(nullptr);
    engine::Object::Destroy(card);
}

void DanceListPanelScriptV2::SetItemSelected(GameObject* card) {
    // Clicking the selected card again changes nothing and fetches nothing.
    if (!card || card == selectedNpcItem.get()) return;
    // The old card is restored while selectedNpcItem still names it; after the assignment below it
    // could not be found.
    if (GameObject* old = selectedNpcItem.get()) {
        if (auto* outline = old->GetComponent<CardOutline>()) outline->SetEnabled(false);
        if (auto* image = PartOf<engine::Image>(old, "AvatarNameBg")) image->color = kWhite;
    }
    if (auto* outline = card->GetComponent<CardOutline>()) outline->SetEnabled(true);
    if (auto* image = PartOf<engine::Image>(card, "AvatarNameBg")) image->color = kSelected;
    selectedNpcItem = card;
    for (auto& panel : relativePanels)
        if (panel) panel->SetActive(true);
    if (auto* property = card->GetComponent<DanceProperty>(); property && property->hasDance)
        RequestUserDanceInfo(property->_userDance, card);
}

void DanceListPanelScriptV2::RequestUserDanceInfo(const UserDance& dance, GameObject* card) {
    RequestUserDanceInfo(dance, card, false);
}

// Just the id travels on: the detail panel receives what the server returns, not the copy kept on
// the card.
void DanceListPanelScriptV2::RequestUserDanceInfo(const UserDance& dance, GameObject* /*card*/, bool /*reload*/) {
    StartCoroutine(InfoRoutine(dance.id));
}

engine::Routine DanceListPanelScriptV2::InfoRoutine(int id) {
    ShowLoadingView("正在获取数据");
    auto request = ServerRequest::PostRecord(ParloraSettings::USER_DANCE_GETINFO_URL, UserDanceInfoRequest{id});
    co_await request.Send();
    HideLoadingView();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    std::optional<UserDance> dance;
    // The dance arrives as JSON text inside the reply's message, so it takes a second parse. A bad
    // outer reply, a code other than 200 and a bad inner text all leave dance empty and share one
    // notice.
    if (reply && reply->code == 200) dance = engine::json::Read<UserDance>(reply->message);
    if (!dance) {
        engine::Toast::Show("获取信息失败");
        co_return;
    }
    if (_danceDetailPanel) {
        // Handed over before the activation, so that a hidden panel has the dance by the time its
        // OnEnable runs.
        _danceDetailPanel->SetDanceData(*dance);
        _danceDetailPanel->gameObject()->SetActive(true);
    }
}

void DanceListPanelScriptV2::AddBtnOnClick() {
    if (!selectDialog) return;
    selectDialog->Show("确认添加新的动作吗？", [this] { RequestUserDanceAdd(); }, [] {});
}

void DanceListPanelScriptV2::RequestUserDanceAdd() { StartCoroutine(AddRoutine()); }

engine::Routine DanceListPanelScriptV2::AddRoutine() {
    if (selectDialog) selectDialog->Hide();
    ShowLoadingView("正在添加角色");
    auto request = ServerRequest::PostRecord(ParloraSettings::USER_DANCE_ADD_URL, UserDanceAddRequest{});
    co_await request.Send();
    HideLoadingView();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    if (!reply) {
        ServerRequest::ReportFailure("Unreadable reply");
        co_return;
    }
    // The server's message is shown for refusals as well as successes; a code other than 200 then
    // leaves the list as it is.
    engine::Toast::Show(reply->message);
    if (reply->code == 200) {
        // Set before the request, which builds its address from this number.
        _pageNumber = 1;
        RequestUserDanceList();
    }
}

// ---- shares ----

void DanceListPanelScriptV2::SetSharingMode(bool on) {
    // The flag is stored for cards made later, and the loop updates the present ones. Visibility
    // is all that changes: a toggle that is on stays on while hidden.
    isNpcSharingMode = on;
    for (auto& card : npcObjectList)
        if (card)
            if (engine::Transform* t = card->transform()->Find("ShareToggle")) t->gameObject()->SetActive(on);
}

int DanceListPanelScriptV2::CountShareToggles() const {
    int n = 0;
    for (const auto& card : npcObjectList)
        if (auto* toggle = PartOf<engine::Toggle>(card.get(), "ShareToggle"); toggle && toggle->isOn()) ++n;
    return n;
}

// Turns the toggles on before the dialog opens, so cards can be marked while it waits; cancelling
// turns them off again.
void DanceListPanelScriptV2::ShareBtnOnClick() {
    SetSharingMode(true);
    if (!selectDialog) return;
    selectDialog->Show("选中需要分享的选项后点击确认", "请输入分享名称...", [this] { ShareBtnOnClickConfirm(); },
                       [this] { ShareBtnOnClickCancel(); }, true);
}

// Runs on each toggle change and rewrites the dialog's text with a fresh count, so unmarking one
// of three cards shows 2.
void DanceListPanelScriptV2::UpdateNpcShareInfo() {
    if (selectDialog)
        selectDialog->SetText("选中需要分享的选项后点击确认\n已选中 " + std::to_string(CountShareToggles()) + " 个");
}

void DanceListPanelScriptV2::ShareBtnOnClickCancel() { SetSharingMode(false); }

// Reads the dialog's input field, which holds a share name or, when claiming, a share code,
// depending on which dialog was opened last.
std::string DanceListPanelScriptV2::GetTobeShareName() const { return selectDialog ? selectDialog->GetInputFiledText() : ""; }

// Covers the cards now in the grid. Turning the page rebuilds them, so marks made on page 1 are
// not part of a share confirmed on page 2.
std::vector<int> DanceListPanelScriptV2::GetTobeShareList() const {
    std::vector<int> ids;
    for (const auto& card : npcObjectList) {
        auto* toggle = PartOf<engine::Toggle>(card.get(), "ShareToggle");
        auto* property = card ? card->GetComponent<DanceProperty>() : nullptr;
        if (toggle && toggle->isOn() && property && property->hasDance) {
            Debug::Log("share id=" + std::to_string(property->_userDance.id));
            ids.push_back(property->_userDance.id);
        }
    }
    return ids;
}

void DanceListPanelScriptV2::ShareBtnOnClickConfirm() {
    std::vector<int> ids = GetTobeShareList();
    // With nothing marked, sharing mode stays on and no request is sent.
    if (ids.empty()) {
        engine::Toast::Show("无法分享，分享数量异常");
        return;
    }
    // The name is read before the dialog is hidden, as it lives in the dialog's input field.
    const std::string name = GetTobeShareName();
    if (selectDialog) selectDialog->Hide();
    SetSharingMode(false);
    StartCoroutine(ShareRoutine(name, std::move(ids)));
}

// Name and ids are taken by value: the routine goes on after the confirming handler has returned
// and its locals are gone. The ids move on into the body and are empty from there.
engine::Routine DanceListPanelScriptV2::ShareRoutine(std::string name, std::vector<int> ids) {
    ShowLoadingView("正在生成分享码");
    UserShareRequest body{name, 0, std::move(ids)};
    Debug::Log(engine::json::Write(body));
    auto request = ServerRequest::PostRecord(ParloraSettings::USER_SHARE_CREATE_URL, body);
    co_await request.Send();
    HideLoadingView();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    if (!reply || reply->code != 200) {
        engine::Toast::Show("分享失败");
        co_return;
    }
    engine::Toast::Show("分享成功");
    // On success the message is the share code. The confirm handler captures a copy because it
    // runs when the user clicks, after this routine has ended.
    const std::string code = reply->message;
    if (selectDialog)
        selectDialog->Show("分享码：" + code + "\n（按确定复制到粘贴板，按取消关闭面板）",
                           [code] {
                               engine::Window::SetClipboardText(code);
                               engine::Toast::Show("分享码复制到粘贴板");
                           },
                           [] {});
}

void DanceListPanelScriptV2::ShareGetBtnOnClick() {
    if (!selectDialog) return;
    selectDialog->Show("确认通过分享码领取吗？", "请输入分享码...", [this] { RequestUserShareGet(); }, [] {}, true);
}

void DanceListPanelScriptV2::RequestUserShareGet() { RequestUserShareGet(GetTobeShareName()); }

void DanceListPanelScriptV2::RequestUserShareGet(const std::string& code) { StartCoroutine(ShareGetRoutine(code)); }

// The code is a value, not a reference, since the caller passes a temporary that is gone once the
// routine suspends.
engine::Routine DanceListPanelScriptV2::ShareGetRoutine(std::string code) {
    if (selectDialog) selectDialog->Hide();
    ShowLoadingView("正在通过分享码领取");
    // The code is free text, hence the escaping: unescaped, "a&b" would end the value at "a" and
    // start another parameter.
    auto request = ServerRequest::Get(ServerRequest::Url(ParloraSettings::USER_SHARE_GET_URL, {{"code", ServerRequest::EscapeQueryValue(code)}}));
    co_await request.Send();
    HideLoadingView();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    if (!reply || reply->code != 200) {
        engine::Toast::Show("领取失败");
        co_return;
    }
    engine::Toast::Show("领取成功");
    // Reloads the page being viewed, whereas adding a dance returns to page 1.
    RequestUserDanceList();
}

/*
 * Fills the drama challenge's two lists from the server and submits the user's own drama. Enabling
 * the list panel requests the groups, ShowGroups selects the first one, and that selection
 * requests its dramas; a click on a drama hides this panel and starts the chat panel. Both list
 * requests end in ReadList, and if that fails a toast appears and the old entries stay.
 * AddDramaPanelScript takes its group from _selectedGid, so a selection has to come before a
 * submission.
 */
#include "chat/DramaFunPanelScript.h"

#include "chat/DramaChatPanelScript.h"
#include "engine/Color32.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Toast.h"
#include "engine/Transform.h"
#include "shell/GlobalValue.h"
#include "shell/JsonUtil.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"

namespace {

// Accepts a null root, so lookups can be chained without a check at each step.
engine::GameObject* Child(engine::GameObject* root, const std::string& path) {
    if (!root) return nullptr;
    engine::Transform* t = root->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

template <class T>
T* At(engine::GameObject* root, const std::string& path) {
    engine::GameObject* go = Child(root, path);
    return go ? go->GetComponent<T>() : nullptr;
}

void SetText(engine::GameObject* root, const std::string& path, const std::string& text) {
    if (auto* label = At<engine::Text>(root, path)) label->text = text;
}

engine::Transform* Content(engine::GameObject* scrollView) {
    engine::GameObject* content = Child(scrollView, "Viewport/Content");
    return content ? content->transform() : nullptr;
}

// A list reply arrives as a bare array; anything else is an error with its reason.
template <class T>
bool ReadList(const engine::WebRequest& request, std::vector<T>& out) {
    // The connection is tested first, because after a failed transfer there is no reply worth
    // parsing.
    if (!ServerRequest::NoConnectionError(request)) {
        engine::Toast::Show("Error: " + request.error());
        return false;
    }
    // The reader lets a member of another type keep its default: test the top level first.
    auto parsed = engine::json::Parse(request.text());
    // Text that does not parse, a top level that is not an array and a failed conversion all end
    // as an empty optional and share one message.
    auto list = parsed && parsed->is_array() ? JsonUtil::FromJsonArray<T>(request.text()) : std::nullopt;
    if (!list) {
        engine::Toast::Show("Error: the reply is not a JSON array");
        return false;
    }
    // The output is written only on success. An empty array also counts as success, so the caller
    // then clears its list.
    out = std::move(*list);
    return true;
}

}  // namespace

// ---- list panel ----

void DramaFunPanelScript::Awake() {
    engine::Ref<DramaFunPanelScript> self(this);
    if (backButton)
        backButton->onClick.AddListener([self] {
            if (self) self->gameObject()->SetActive(false);
        });
    if (addButton)
        addButton->onClick.AddListener([self] {
            if (self && self->addDramaPanel) self->addDramaPanel->SetActive(!self->addDramaPanel->activeSelf());
        });
}

void DramaFunPanelScript::OnEnable() {
    // The groups are requested again each time the panel is enabled, so the lists reflect the
    // server's state after a drama has been played.
    refreshDramaGroupData();
    GlobalValue::isDramaMode = true;
}

void DramaFunPanelScript::OnDisable() { GlobalValue::isDramaMode = false; }

void DramaFunPanelScript::refreshDramaGroupData() {
    // Goes back to the group layer and hides the add button until a group is selected;
    // refreshDramaData then shows it.
    SetDramaLayer(false);
    StartCoroutine(RequestGroups());
}

void DramaFunPanelScript::SetDramaLayer(bool dramaLayer) {
    isDramaLayer = dramaLayer;
    if (addButton) addButton->gameObject()->SetActive(dramaLayer);
}

void DramaFunPanelScript::OnDramaGroupItemClick(int gid, const std::string& name) {
    if (titleText) titleText->text = name;
    // Submit reads this id later, so it has to follow the selection even if the request for the
    // dramas fails.
    _selectedGid = gid;
    refreshDramaData(gid);
}

void DramaFunPanelScript::refreshDramaData(int gid) {
    SetDramaLayer(true);
    StartCoroutine(RequestDramas(gid));
}

void DramaFunPanelScript::OnDramaItemClick(const std::string& groupName, int dramaId, const std::string& dramaName,
                                           const std::string& dramaDsc, int maxround, int maxscore) {
    // This panel has to close before the chat panel opens. Its OnDisable clears
    // GlobalValue::isDramaMode and the chat panel's OnEnable sets it; in the other order the flag
    // would end up false during the drama.
    gameObject()->SetActive(false);
    if (!dramaChatPanel) return;
    if (auto* panel = dramaChatPanel->GetComponent<DramaChatPanelScript>())
        panel->Show(groupName, dramaId, dramaName, dramaDsc, maxround, maxscore);
}

void DramaFunPanelScript::clearScrollViewContent(engine::Transform* content, engine::GameObject* itemPrefab) {
    if (!content) return;
    // The children are collected first, because detaching one shifts the indexes. With three
    // children, removing index 0 moves the second into its place while i goes on to 1, so that one
    // would be skipped.
    std::vector<engine::GameObject*> doomed;
    for (int i = 0; i < content->childCount(); ++i) {
        engine::GameObject* child = content->GetChild(i)->gameObject();
        // The template may itself sit under the content and has to survive for the next fill.
        if (child != itemPrefab) doomed.push_back(child);
    }
    // Out of the list at once, destroyed at the end of the frame.
    for (engine::GameObject* child : doomed) {
        child->transform()->SetParent(nullptr, false);
        engine::Object::Destroy(child);
    }
}

engine::Routine DramaFunPanelScript::RequestGroups() {
    auto request = ServerRequest::Get(ParloraSettings::DRAMA_GROUP_LIST_URL, {.withToken = false});
    co_await request.Send();
    std::vector<DramaGroup> groups;
    if (ReadList(request, groups)) ShowGroups(groups);
}

engine::Routine DramaFunPanelScript::RequestDramas(int gid) {
    auto request = ServerRequest::Get(ServerRequest::Url(ParloraSettings::DRAMA_LIST_URL, {{"gid", std::to_string(gid)}}));
    co_await request.Send();
    std::vector<Drama> dramas;
    if (ReadList(request, dramas)) ShowDramas(dramas);
}

// The old entry turns white before the new one turns black, so selecting the same entry twice
// still leaves it black. The dramas are requested again in that case too. The item must not be
// null.
void DramaFunPanelScript::SelectGroup(engine::GameObject* item, int gid, const std::string& name) {
    if (_selectedGroupItem)
        if (auto* image = _selectedGroupItem->GetComponent<engine::Image>()) image->color = engine::Color(1, 1, 1, 1);
    if (auto* image = item->GetComponent<engine::Image>()) image->color = engine::Color(0, 0, 0, 1);
    _selectedGroupItem = item;
    OnDramaGroupItemClick(gid, name);
}

void DramaFunPanelScript::ShowGroups(const std::vector<DramaGroup>& groups) {
    engine::Transform* content = Content(groupScrollView.get());
    clearScrollViewContent(content, groupItemPrefab.get());
    // The selected entry was among those just removed; without the reset SelectGroup would go on
    // to recolour it.
    _selectedGroupItem.reset();
    if (!content || !groupItemPrefab) return;
    engine::Ref<DramaFunPanelScript> self(this);
    engine::GameObject* first = nullptr;
    for (const DramaGroup& group : groups) {
        engine::GameObject* item = engine::Object::Instantiate(groupItemPrefab.get(), content);
        // A template kept inactive would give inactive copies, so each one is switched on.
        item->SetActive(true);
        SetText(item, "Title", group.name);
        SetText(item, "Dsc", group.dsc);
        engine::Ref<engine::GameObject> entry(item);
        if (auto* button = item->GetComponent<engine::Button>())
            button->onClick.AddListener([self, entry, id = group.id, name = group.name] {
                if (self && entry) self->SelectGroup(entry.get(), id, name);
            });
        if (!first) first = item;
    }
    // The first entry belongs to groups.front(), as both follow the same order. An empty list
    // leaves first null and nothing is selected.
    if (first) SelectGroup(first, groups.front().id, groups.front().name);
}

// For an unknown status it returns false and leaves both outputs untouched, so the entry keeps the
// look of its template.
bool DramaFunPanelScript::StatusLook(int status, engine::Color& colour, std::string& text) {
    switch (status) {
        case 0: colour = engine::Color(0.5f, 0.5f, 0.5f, 1); text = "未完成"; return true;
        case 1: colour = engine::Color32(0x2E, 0xCF, 0x60, 0xFF); text = "完成"; return true;
        case 2: colour = engine::Color32(0xB5, 0x48, 0x5B, 0xFF); text = "失败"; return true;
        default: return false;
    }
}

void DramaFunPanelScript::ShowDramas(const std::vector<Drama>& dramas) {
    engine::Transform* content = Content(scrollView.get());
    clearScrollViewContent(content, itemPrefab.get());
    if (!content || !itemPrefab) return;
    engine::Ref<DramaFunPanelScript> self(this);
    for (const Drama& drama : dramas) {
        engine::GameObject* item = engine::Object::Instantiate(itemPrefab.get(), content);
        item->SetActive(true);
        SetText(item, "Title", drama.name);
        SetText(item, "Dsc", drama.dsc);
        SetText(item, "Author", "@" + drama.author);
        SetText(item, "Message", drama.msg);
        if (engine::GameObject* status = Child(item, "Status")) {
            status->SetActive(true);
            engine::Color colour;
            std::string text;
            if (StatusLook(drama.status, colour, text)) {
                if (auto* image = status->GetComponent<engine::Image>()) image->color = colour;
                SetText(status, "Text", text);
            }
        }
        // The reward is shown only while it can still be won: a value of 5 with status 2 shows
        // "积分+5", while the same drama with status 1 shows nothing.
        if (drama.rewardtype == DramaChatPanelScript::TYPE_REWARD_INTEGRAL && drama.rewardvalue > 0 &&
            drama.status != 1) {
            if (engine::GameObject* reward = Child(item, "Reward")) {
                reward->SetActive(true);
                SetText(reward, "Text", "积分+" + std::to_string(drama.rewardvalue));
            }
        }
        if (auto* button = item->GetComponent<engine::Button>())
            button->onClick.AddListener([self, drama] {
                if (!self) return;
                const std::string group = self->titleText ? self->titleText->text : "";
                self->OnDramaItemClick(group, drama.id, drama.name, drama.dsc, drama.maxround, drama.maxscore);
            });
    }
}

// ---- submission ----

void AddDramaPanelScript::Awake() {
    if (auto* save = At<engine::Button>(gameObject(), "SaveButton")) {
        engine::Ref<AddDramaPanelScript> self(this);
        save->onClick.AddListener([self] {
            if (!self) return;
            // The loading view opens before the coroutine starts, and Submit hides it once the
            // request has ended.
            if (self->loadingViewScript) self->loadingViewScript->Show("正在提交场景");
            self->StartCoroutine(self->Submit());
        });
    }
}

void AddDramaPanelScript::OnEnable() {
    // Copies the heading each time the panel opens, so it names the group selected at that time.
    if (srcTitleText) SetText(gameObject(), "DramaGroupNameValue", srcTitleText->text);
}

engine::Routine AddDramaPanelScript::Submit() {
    // An input field that is not found gives an empty string, so the body can be built in any
    // case.
    auto field = [this](const std::string& path) {
        auto* input = At<engine::InputField>(gameObject(), path);
        return input ? input->text() : std::string();
    };
    // Without a list panel the group id is sent as 0.
    DramaAddBody body(dramaFunPanelScript ? dramaFunPanelScript->_selectedGid : 0, field("DramaNameInputField"),
                      field("Scroll View/Viewport/Content/PromptInputField"), field("AuthorInputField"));
    auto request = ServerRequest::PostRecord(ParloraSettings::DRAMA_ADD_URL, body);
    co_await request.Send();
    // Hidden before the result is examined, so that the failure path below does not leave it open.
    if (loadingViewScript) loadingViewScript->Hide();
    if (!ServerRequest::TransferSucceeded(request)) {
        ServerRequest::ReportFailure(request);
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    // The transfer has succeeded here, but the server may still refuse: the code inside the reply
    // decides. An unreadable reply counts as a failure too.
    engine::Toast::Show(reply && reply->code == 200 ? "提交场景成功，待审核" : "提交场景失败");
}

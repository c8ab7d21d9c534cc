/*
 * Keeps a list of trigger words with their motion and music paths in memory, mirrors it to stored
 * JSON, and shows it as a column of rows built from a template. The template is child 0 of the
 * container, so list entry i is drawn by child i + 1, and removal depends on that offset. Adding
 * and removing change the list, save it at once and touch the single row concerned, while enabling
 * the panel reloads and rebuilds everything. The add panel feeds new entries in, with the paths
 * the viewer held when that panel was opened.
 */
#include "stage/DanceListPanelScript.h"

#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Toast.h"
#include "engine/Transform.h"

using engine::Debug;
using engine::GameObject;

namespace {

// Gives null when the path leads nowhere or the object there has no T, so callers test the result;
// root itself must not be null.
template <class T>
T* PartOf(GameObject* root, const char* path) {
    engine::Transform* t = root->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

}  // namespace

void DanceListPanelScript::Start() {
    LoadListData();
    RefreshListView();
}

// Replaces the list in memory with the stored one, so a change must be saved before the panel is
// enabled again or it is lost.
void DanceListPanelScript::OnEnable() {
    LoadListData();
    RefreshListView();
}

// A stored document that does not parse counts as an empty list.
void DanceListPanelScript::LoadListData() {
    const std::string text = engine::PlayerPrefs::GetString(KEY_DANCE_LIST);
    // Nothing stored is a normal state and gives an empty list without the warning below.
    if (text.empty()) {
        danceList = {};
        return;
    }
    auto parsed = engine::json::Read<DanceList>(text);
    if (!parsed) Debug::LogWarning("key_dance_list does not parse; the list starts empty");
    danceList = parsed ? *parsed : DanceList{};
}

void DanceListPanelScript::SaveListData() { engine::PlayerPrefs::SetString(KEY_DANCE_LIST, engine::json::Write(danceList)); }

void DanceListPanelScript::Play(const DanceListItem& item) {
    if (!viewerUI) return;
    viewerUI->StopMotion();
    viewerUI->LoadAndPlayMotion(item.danceModelPath, item.danceMusicPath);
}

// The first entry in list order whose word occurs anywhere in the sentence wins, and the search
// ends there. With the words "spin" and "spin fast" in that order, a sentence holding "spin fast"
// plays the "spin" entry. Case must match.
void DanceListPanelScript::CheckTriggleWord(const std::string& sentence) {
    Debug::Log(sentence);
    for (const auto& item : danceList.list) {
        Debug::Log(item.triggleWord);
        // An empty word would match every sentence.
        if (item.triggleWord.empty()) continue;
        if (sentence.find(item.triggleWord) != std::string::npos) {
            Play(item);
            return;
        }
    }
}

void DanceListPanelScript::AddItem(const DanceListItem& item) {
    danceList.list.push_back(item);
    SaveListData();
    // The pointer into the vector holds just for this call, since a later push_back may move the
    // entries; AddRow copies what its buttons need.
    AddRow(&danceList.list.back());
}

void DanceListPanelScript::RemoveItem(GameObject* row) {
    if (!row) return;
    // Child 0 is the template, so the row at sibling index 3 stands for list entry 2. The index
    // has to be read before the row is detached.
    const int index = row->transform()->GetSiblingIndex() - 1;
    if (index >= 0 && index < static_cast<int>(danceList.list.size())) danceList.list.erase(danceList.list.begin() + index);
    SaveListData();
    // Detaching first moves the following rows down one index, in step with the erased entry,
    // without waiting for Destroy.
    row->transform()->SetParent(nullptr);
    engine::Object::Destroy(row);
}

void DanceListPanelScript::ClearLayoutGroup(GameObject* container, GameObject* keep) {
    if (!container) return;
    // Runs from the last child to the first, because detaching a child shifts the ones after it.
    for (int i = container->transform()->childCount() - 1; i >= 0; --i) {
        GameObject* child = container->transform()->GetChild(i)->gameObject();
        if (child == keep) continue;
        child->transform()->SetParent(nullptr);
        engine::Object::Destroy(child);
    }
}

void DanceListPanelScript::RefreshListView() {
    if (!itemPrefab || !layoutGroup) return;
    itemPrefab->SetActive(true);
    ClearLayoutGroup(layoutGroup.get(), itemPrefab.get());
    for (const auto& item : danceList.list) AddRow(&item);
    // AddRow hides the template after each row, but with an empty list it never runs, so the
    // template is hidden here too.
    itemPrefab->SetActive(false);
}

void DanceListPanelScript::AddRow(const DanceListItem* item) {
    if (!item || !itemPrefab || !layoutGroup) return;
    // Instantiated while active so that the clone starts out visible.
    itemPrefab->SetActive(true);
    GameObject* row = engine::Object::Instantiate(itemPrefab.get(), layoutGroup->transform());
    if (auto* t = PartOf<engine::Text>(row, "TriggleWordItem/Value")) t->text = item->triggleWord;
    if (auto* t = PartOf<engine::Text>(row, "DanceModelItem/Scroll View/Viewport/Content/Value")) t->text = item->danceModelPath;
    if (auto* t = PartOf<engine::Text>(row, "DanceMusicItem/Scroll View/Viewport/Content/Value")) t->text = item->danceMusicPath;
    // The play handler captures its own copy, as the list may be changed or reloaded while the row
    // exists.
    const DanceListItem entry = *item;
    if (auto* play = PartOf<engine::Button>(row, "DanceFunItem/PlayButton")) play->onClick.AddListener([this, entry] { Play(entry); });
    engine::Ref<GameObject> rowRef(row);
    if (auto* del = PartOf<engine::Button>(row, "DanceFunItem/DeleteButton"))
        del->onClick.AddListener([this, rowRef] {
            if (rowRef) RemoveItem(rowRef.get());
        });
    itemPrefab->SetActive(false);
}

// Called on each enable, before the texts are filled in.
void DanceAddPanelScript::FindParts() {
    triggleWordInputField = PartOf<engine::InputField>(gameObject(), "TriggleWordItem/InputField");
    danceModelPathText = PartOf<engine::Text>(gameObject(), "DanceModelItem/Scroll View/Viewport/Content/Value");
    danceMusicPathText = PartOf<engine::Text>(gameObject(), "DanceMusicItem/Scroll View/Viewport/Content/Value");
}

void DanceAddPanelScript::Start() {
    if (danceAddButton) danceAddButton->onClick.AddListener([this] { AddButtonClick(); });
}

void DanceAddPanelScript::OnEnable() {
    FindParts();
    if (danceModelPathText) danceModelPathText->text = viewerUI ? viewerUI->motionPath() : "";
    if (danceMusicPathText) danceMusicPathText->text = viewerUI ? viewerUI->musicPath() : "";
}

void DanceAddPanelScript::AddButtonClick() {
    DanceListItem item{triggleWordInputField ? triggleWordInputField->text() : "",
                       danceModelPathText ? danceModelPathText->text : "",
                       danceMusicPathText ? danceMusicPathText->text : ""};
    if (danceListPanelScript) danceListPanelScript->AddItem(item);
    // Hiding the panel means the next opening runs OnEnable, which reads the viewer's current
    // paths afresh.
    gameObject()->SetActive(false);
    engine::Toast::Show("添加成功");
}

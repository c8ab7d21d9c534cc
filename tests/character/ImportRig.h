#pragma once
// Pieces of the import, upload and editing panel tests: entry lists built like the scene's, and
// entry lookup by the text they show.
#include <string>
#include <vector>

#include "ViewerRig.h"
#include "character/NpcListLink.h"
#include "engine/Button.h"
#include "engine/Text.h"
#include "engine/Transform.h"

namespace import_test {

struct EntryList {
    engine::GameObject* panel = nullptr;
    engine::GameObject* content = nullptr;
    engine::GameObject* prefab = nullptr;
};

// A panel with "Content" holding the template: a button with a child "Text".
inline EntryList MakeEntryList(engine::GameObject* parent, const std::string& name) {
    EntryList list;
    list.panel = engine::GameObject::Create(name, parent->transform());
    list.content = engine::GameObject::Create("Content", list.panel->transform());
    list.prefab = engine::GameObject::Create("Item", list.content->transform());
    list.prefab->AddComponent<engine::Button>();
    viewer_test::Widget<engine::Text>(list.prefab, "Text");
    return list;
}

// The texts of the entries under content (the template left out).
inline std::vector<std::string> EntryTexts(engine::GameObject* content, engine::GameObject* prefab) {
    std::vector<std::string> texts;
    for (int i = 0; i < content->transform()->childCount(); ++i) {
        engine::GameObject* child = content->transform()->GetChild(i)->gameObject();
        if (child == prefab) continue;
        engine::Transform* t = child->transform()->Find("Text");
        texts.push_back(t ? t->gameObject()->GetComponent<engine::Text>()->text : "");
    }
    return texts;
}

inline engine::Button* Entry(engine::GameObject* content, const std::string& text) {
    for (int i = 0; i < content->transform()->childCount(); ++i) {
        engine::GameObject* child = content->transform()->GetChild(i)->gameObject();
        engine::Transform* t = child->transform()->Find("Text");
        if (child->activeSelf() && t && t->gameObject()->GetComponent<engine::Text>()->text == text)
            return child->GetComponent<engine::Button>();
    }
    return nullptr;
}

// The character list as the panels beside it see it, recording what they ask.
struct RecordingNpcList : NpcListLink {
    engine::Ref<engine::GameObject> selected;
    bool shown = false;
    int fetches = 0;
    std::vector<std::string> redeemed;
    engine::GameObject* selectedNpcItem() const override { return selected.get(); }
    bool isShown() const override { return shown; }
    void RequestUserNpcList() override { ++fetches; }
    void RequestUserNpcShareGet(const std::string& code) override { redeemed.push_back(code); }
};

}  // namespace import_test

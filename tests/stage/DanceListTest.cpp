/*
 * Runs the trigger-word list and its add panel on small hand-built object trees. ListPanel
 * assembles the list's tree and gives the panel a RecordingViewer, so a test compares a call log
 * where a dance would otherwise play. Entries arrive through AddItem or the add panel, are picked
 * by CheckTriggleWord or a row's buttons, and are stored in PlayerPrefs, from which a later panel
 * in the same TestApp loads them. A panel gets one app step after it is built and before it is
 * used.
 */
#include "stage/DanceListPanelScript.h"

#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toast.h"

namespace {

using engine::GameObject;

// Stop and play go into one vector, so comparing it with an expected list checks their order and
// that no extra call was made. The two paths start empty and stand for the loaded files.
struct RecordingViewer : DanceViewer {
    std::vector<std::string> calls;
    std::string motion, music;
    void StopMotion() override { calls.push_back("stop"); }
    void LoadAndPlayMotion(const std::string& m, const std::string& a) override { calls.push_back("play " + m + " " + a); }
    std::string motionPath() const override { return motion; }
    std::string musicPath() const override { return music; }
};

// Walks the path segment by segment from root, reusing a child that exists and creating one that
// doesn't, then puts the Text on the last object.
engine::Text* AddText(GameObject* root, const std::string& path) {
    GameObject* at = root;
    size_t from = 0;
    while (true) {
        const size_t slash = path.find('/', from);
        // For "TriggleWordItem/Value" the first slash is at 15, giving 15 characters from 0; the
        // next round starts at 16, finds no slash and takes the rest, "Value".
        const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        engine::Transform* found = at->transform()->Find(name);
        at = found ? found->gameObject() : GameObject::Create(name, at->transform());
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return at->AddComponent<engine::Text>();
}

struct ListPanel {
    DanceListPanelScript* panel = nullptr;
    GameObject* container = nullptr;
    std::shared_ptr<RecordingViewer> viewer = std::make_shared<RecordingViewer>();

    ListPanel() {
        // The scope lasts to the end of the constructor, so the three panel fields are set before
        // it closes.
        engine::BuildScope scope;
        GameObject* root = GameObject::Create("DanceListPanel");
        container = GameObject::Create("Content", root->transform());
        GameObject* row = GameObject::Create("Item", container->transform());
        AddText(row, "TriggleWordItem/Value");
        AddText(row, "DanceModelItem/Scroll View/Viewport/Content/Value");
        AddText(row, "DanceMusicItem/Scroll View/Viewport/Content/Value");
        GameObject* fun = GameObject::Create("DanceFunItem", row->transform());
        GameObject::Create("PlayButton", fun->transform())->AddComponent<engine::Button>();
        GameObject::Create("DeleteButton", fun->transform())->AddComponent<engine::Button>();
        row->SetActive(false);
        panel = root->AddComponent<DanceListPanelScript>();
        panel->itemPrefab = row;
        panel->layoutGroup = container;
        panel->viewerUI = viewer;
    }
    // Child 0 of the container is the inactive template, so entry i sits at child i + 1.
    GameObject* row(int i) const { return container->transform()->GetChild(i + 1)->gameObject(); }
    std::string word(int i) const {
        return row(i)->transform()->Find("TriggleWordItem/Value")->gameObject()->GetComponent<engine::Text>()->text;
    }
    void Click(int i, const char* button) const {
        row(i)->transform()->Find(std::string("DanceFunItem/") + button)->gameObject()->GetComponent<engine::Button>()->Click();
    }
};

}  // namespace

// The first entry whose word occurs plays (stop, then load and play); an empty word matches nothing.
TEST(DanceList, FirstMatchingEntryPlaysAndAnEmptyWordMatchesNothing) {
    TestApp app;
    ListPanel p;
    app.Step(1.0 / 60);
    // An empty string occurs in every text, so this entry, placed first, would win a plain
    // substring search if it weren't skipped.
    p.panel->AddItem({"", "empty.vmd", "empty.mp3"});
    p.panel->AddItem({"跳舞", "a.vmd", "a.mp3"});
    p.panel->AddItem({"舞", "b.vmd", "b.mp3"});
    // Both 跳舞 and 舞 occur here; list order decides for a.vmd.
    p.panel->CheckTriggleWord("我们来跳舞吧");
    EXPECT_EQ(p.viewer->calls, (std::vector<std::string>{"stop", "play a.vmd a.mp3"}));
    p.viewer->calls.clear();
    p.panel->CheckTriggleWord("你好");
    p.panel->CheckTriggleWord("");
    EXPECT_TRUE(p.viewer->calls.empty());
    // The entry's word is sought in the message and not the reverse: 跳舞 isn't in 舞, so b.vmd
    // plays.
    p.panel->CheckTriggleWord("舞");
    EXPECT_EQ(p.viewer->calls, (std::vector<std::string>{"stop", "play b.vmd b.mp3"}));
    p.viewer->calls.clear();
    p.Click(1, "PlayButton");
    EXPECT_EQ(p.viewer->calls, (std::vector<std::string>{"stop", "play a.vmd a.mp3"}));
}

// The list survives a restart; deleting a row drops its own entry, also after rows changed.
TEST(DanceList, StoredListAndDeletingRows) {
    TestApp app;
    {
        ListPanel p;
        app.Step(1.0 / 60);
        for (const char* w : {"一", "二", "三", "四"}) p.panel->AddItem({w, std::string(w) + ".vmd", ""});
        p.Click(0, "DeleteButton");  // 二 三 四
        app.Step(1.0 / 60);
        p.panel->AddItem({"五", "5.vmd", ""});  // 二 三 四 五
        // 四 was added at index 3 and now sits at 2. A button that kept its first index would drop
        // 五 instead.
        p.Click(2, "DeleteButton");             // the third row: 四
        app.Step(1.0 / 60);
        ASSERT_EQ(p.panel->danceList.list.size(), 3u);
        EXPECT_EQ(p.word(2), "五");
        // ListPanel has no destructor, so leaving the block wouldn't remove the objects; the old
        // panel goes before the next one is built.
        engine::Object::DestroyImmediate(p.panel->gameObject());
    }
    EXPECT_EQ(engine::PlayerPrefs::GetString("key_dance_list"),
              R"({"list":[{"triggleWord":"二","danceModelPath":"二.vmd","danceMusicPath":""},)"
              R"({"triggleWord":"三","danceModelPath":"三.vmd","danceMusicPath":""},)"
              R"({"triggleWord":"五","danceModelPath":"5.vmd","danceMusicPath":""}]})");
    ListPanel again;
    app.Step(1.0 / 60);
    ASSERT_EQ(again.container->transform()->childCount(), 4);
    EXPECT_EQ(again.word(0), "二");
    EXPECT_FALSE(again.panel->itemPrefab->activeSelf());
    // The stored music path is empty, so the expected log entry ends with the space after 5.vmd.
    again.panel->CheckTriggleWord("五点");
    EXPECT_EQ(again.viewer->calls, (std::vector<std::string>{"stop", "play 5.vmd "}));

    engine::PlayerPrefs::SetString("key_dance_list", "{broken");
    ListPanel broken;
    app.Step(1.0 / 60);
    EXPECT_TRUE(broken.panel->danceList.list.empty());
}

// The add panel shows the viewer's loaded paths and adds them under the typed word.
TEST(DanceList, AddPanelAddsTheViewersDance) {
    TestApp app;
    ListPanel p;
    // Only the motion is set, so the new entry must carry an empty music path.
    p.viewer->motion = "/m/dance.vmd";
    GameObject* add = nullptr;
    DanceAddPanelScript* script = nullptr;
    engine::InputField* input = nullptr;
    {
        engine::BuildScope scope;
        add = GameObject::Create("DanceAddPanel");
        GameObject* item = GameObject::Create("TriggleWordItem", add->transform());
        input = GameObject::Create("InputField", item->transform())->AddComponent<engine::InputField>();
        AddText(add, "DanceModelItem/Scroll View/Viewport/Content/Value");
        AddText(add, "DanceMusicItem/Scroll View/Viewport/Content/Value");
        script = add->AddComponent<DanceAddPanelScript>();
        script->viewerUI = p.viewer;
        script->danceListPanelScript = p.panel;
        script->danceAddButton = GameObject::Create("AddButton", add->transform())->AddComponent<engine::Button>();
    }
    app.Step(1.0 / 60);
    input->Type("转圈");
    script->danceAddButton->Click();
    EXPECT_FALSE(add->activeSelf());
    ASSERT_EQ(p.panel->danceList.list.size(), 1u);
    const auto& e = p.panel->danceList.list[0];
    EXPECT_EQ(e.triggleWord, "转圈");
    EXPECT_EQ(e.danceModelPath, "/m/dance.vmd");
    EXPECT_EQ(e.danceMusicPath, "");
    EXPECT_EQ(engine::Toast::Shown().back(), "添加成功");
}

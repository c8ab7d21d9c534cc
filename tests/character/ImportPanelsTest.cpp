// The import menu, the download-folder list and the found-models list: the file and the kind of
// model each hands to the viewer.
#include <gtest/gtest.h>

#include <filesystem>

#include "ImportRig.h"
#include "ModelFixtures.h"
#include "character/FilePicker.h"
#include "character/ModelImportPanels.h"
#include "engine/File.h"
#include "engine/Toggle.h"
#include "shell/FileOperaUtil.h"

namespace fs = std::filesystem;
using namespace viewer_test;
using namespace import_test;

namespace {

// Puts model files in the download folder or an unpacked archive folder, taps their entries and
// checks which cache folder, toast or dialog results. DownloadList goes through the confirmation
// dialog, while the found-models list loads on the tap itself and takes the kind from its
// RefreshListView argument. Cached names are built from the MD5 of the file's bytes, so Md5 of the
// source fixture predicts where a model must land. The menu test is a table of buttons, checked
// against the pickers shown and the web page.
std::string Md5(const std::string& path) { return FileOperaUtil::CalculateMd5(engine::File::ReadAllBytes(path)); }

struct DownloadList : ::testing::Test {
    ViewerRig rig;
    EntryList list;
    DownloadedModelList* panel = nullptr;
    engine::Toggle* sceneToggle = nullptr;
    std::string download;

    void SetUp() override {
        download = GlobalNPCScript::GetDownloadDir();
        engine::BuildScope scope;
        list = MakeEntryList(rig.found->gameObject()->transform()->parent()->gameObject(), "DownloadedModelList");
        // Hidden before the component is added, so that a test can fill the folder first and then
        // list it by activating the panel.
        list.panel->SetActive(false);
        panel = list.panel->AddComponent<DownloadedModelList>();
        panel->itemPrefab = list.prefab;
        panel->layoutGroup = list.content;
        panel->_viewerUI = rig.viewer;
        panel->_selectDialog = rig.dialog;
        panel->_npcToggle = Widget<engine::Toggle>(list.panel, "NpcToggle");
        sceneToggle = Widget<engine::Toggle>(list.panel, "SceneToggle");
        panel->_sceneToggle = sceneToggle;
    }

    std::vector<std::string> Entries() const { return EntryTexts(list.content, list.prefab); }

    // Taps the entry and confirms the dialog with the expected question.
    void Load(const std::string& name, const std::string& label) {
        // A fatal assertion in this helper ends Load alone; the calling test carries on after it.
        engine::Button* entry = Entry(list.content, name);
        ASSERT_NE(entry, nullptr) << name;
        entry->Click();
        ASSERT_TRUE(rig.dialog->gameObject()->activeSelf());
        EXPECT_EQ(rig.dialog->GetText(), "是否尝试载入该文件为" + label + "？");
        rig.app.Step(0.02);  // the dialog binds its buttons
        rig.dialog->confirmButton->Click();
    }
};

}  // namespace

TEST_F(DownloadList, ListsTheFolderFilesSortedAndLoadsEachEndingAsItsKind) {
    PARLORA_REQUIRE_FIXTURE(pmx, "models/small/bone_hierarchy_test.pmx");
    PARLORA_REQUIRE_FIXTURE(vrm, "models/vrm/expressions_overrides.vrm");
    engine::File::Copy(pmx, download + "/b model.pmx");
    engine::File::Copy(pmx, download + "/c.PMX");
    engine::File::Copy(vrm, download + "/a.vrm");
    engine::File::WriteAllText(download + "/notes.txt", "another download");
    // Two bytes are enough, because the test stops at the code page question and hides that dialog
    // without choosing.
    engine::File::WriteAllText(download + "/d.zip", "PK");
    // A directory with a model ending: it must be missing from the list below, which holds plain
    // files.
    fs::create_directories(download + "/folder.pmx");

    list.panel->SetActive(true);  // enabling lists the folder
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a.vrm", "b model.pmx", "c.PMX", "d.zip", "notes.txt"}));

    // Endings are compared with their letter case: ".PMX" and other files are refused.
    for (const char* refused : {"c.PMX", "notes.txt"}) {
        Load(refused, "【角色】");
        // Toasts add up over the loop, so the first refused file brings the count to 1 and the
        // second to 2.
        EXPECT_EQ(rig.ToastCount("不支持的文件格式"), refused == std::string("c.PMX") ? 1 : 2);
        EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
    }

    // The scene toggle makes a .pmx a scene model; the .pmx gets a folder of its own first, so
    // the scene cache holds the model and not the other downloads beside it.
    sceneToggle->SetIsOn(true);
    Load("b model.pmx", "【场景】");
    const std::string md5 = Md5(pmx);
    // The name comes from the content and not from the download: "b model.pmx" becomes the folder
    // pmx-<md5> holding <md5>.pmx.
    const std::string cached = GlobalNPCScript::GetSceneModelDir() + "/pmx-" + md5;
    ASSERT_TRUE(rig.app.RunUntil([&] { return GlobalNPCScript::chattingScene != nullptr; }, 30));
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(cached)) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{md5 + ".pmx"});
    EXPECT_TRUE(fs::exists(download + "/b model.pmx"));
    EXPECT_EQ(Entries().size(), 5u);  // the model's own folder is not listed

    // A .vrm is a character whatever the toggle says.
    Load("a.vrm", "【场景】");
    ASSERT_TRUE(rig.WaitForNewCurrent(nullptr));
    // A .vrm is cached as a single <md5>.vrm directly in the model folder, without a folder of its
    // own. The dialog's question still said scene, as it follows the toggle.
    EXPECT_TRUE(fs::exists(ModelDir() + "/" + Md5(vrm) + ".vrm"));

    // A .zip goes to the zip import, which asks for the code page.
    Load("d.zip", "【场景】");
    EXPECT_TRUE(rig.dialog->gameObject()->activeSelf());
    EXPECT_EQ(rig.dialog->GetText(), "检测到加载ZIP压缩包，如出现白模，请尝试选择其他选项再加载");
    rig.dialog->Hide();

    // A folder that was emptied empties the list.
    for (const auto& e : fs::directory_iterator(download))
        if (e.is_regular_file()) fs::remove(e.path());
    panel->Refresh();
    // Entries counts every child except the template, hidden ones too, so the old items must
    // really be gone from the content after this step.
    rig.app.Step(0.02);
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(list.panel->activeSelf());
}

TEST_F(DownloadList, WithoutADialogATapDoesNothing) {
    engine::File::WriteAllText(download + "/x.vrm", "vrm");
    // Cleared on the panel alone. The rig's dialog still exists, so its staying hidden shows that
    // the tap did not reach it.
    panel->_selectDialog = nullptr;
    list.panel->SetActive(true);
    Entry(list.content, "x.vrm")->Click();
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
    EXPECT_TRUE(rig.toasts().empty());
}

TEST(FoundModels, ListsTheArchiveModelsAndLoadsATapWithTheImportsKind) {
    PARLORA_REQUIRE_FIXTURE(pmx, "models/small/bone_flag_test.pmx");
    ViewerRig rig;
    EntryList list;
    {
        engine::BuildScope scope;
        list = MakeEntryList(rig.found->gameObject(), "List");
    }
    rig.found->itemPrefab = list.prefab;
    rig.found->layoutGroup = list.content;
    rig.found->_viewerUI = rig.viewer;
    // Starts hidden so that the next check proves RefreshListView itself shows the panel.
    rig.found->gameObject()->SetActive(false);

    const std::string unpacked = rig.app.dataPath() + "/temp/x/UTF-8/模型";
    fs::create_directories(unpacked);
    engine::File::Copy(pmx, unpacked + "/初音.pmx");
    // Three paths give two entries: the empty one is skipped, and the others show their file name
    // without the folders. The 1 asks for a scene model.
    rig.found->RefreshListView({unpacked + "/初音.pmx", "", unpacked + "/readme.txt"}, 1);
    EXPECT_TRUE(rig.found->gameObject()->activeSelf());
    EXPECT_EQ(EntryTexts(list.content, list.prefab), (std::vector<std::string>{"初音.pmx", "readme.txt"}));

    Entry(list.content, "readme.txt")->Click();
    EXPECT_EQ(rig.ToastCount("不支持的文件格式"), 1);
    Entry(list.content, "初音.pmx")->Click();  // no confirmation; loaded as a scene model
    ASSERT_TRUE(rig.app.RunUntil([] { return GlobalNPCScript::chattingScene != nullptr; }, 30));
    EXPECT_TRUE(fs::exists(GlobalNPCScript::GetSceneModelDir() + "/pmx-" + Md5(pmx)));
    // Loading leaves the list open, so another model of the same archive can be tapped.
    EXPECT_TRUE(rig.found->gameObject()->activeSelf());

    // An empty result clears the old entries but does not hide the panel.
    rig.found->RefreshListView({}, 0);
    EXPECT_TRUE(EntryTexts(list.content, list.prefab).empty());
    EXPECT_TRUE(rig.found->gameObject()->activeSelf());
}

TEST(ImportMenu, EachButtonOpensItsPickerOrThePageAndHidesTheMenu) {
    ViewerRig rig;
    // An empty title marks a row where no picker may open. With the viewer set, modelType selects
    // the title and the button selects the start folder: Download with type 1 expects the scene
    // title and the download folder.
    struct Case {
        const char* button;
        int modelType;
        bool viewer;
        std::string initialPath, title;
        bool pageShown;
    } cases[] = {
        {"Storage", 0, true, "", "加载文件", false},
        {"Download", 1, true, GlobalNPCScript::GetDownloadDir(), "加载场景文件", false},
        {"Site", 0, true, "", "", true},
        {"Storage", 0, false, "", "", false},
        {"Download", 0, false, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " viewer " + (c.viewer ? "set" : "unset"));
        // A new page and a new menu are made for every row, since the click hides the menu and may
        // show the page.
        engine::GameObject* page = engine::GameObject::Create("WebViewPanel");
        page->SetActive(false);
        LoadModel* menu = nullptr;
        engine::Button *storage = nullptr, *downloads = nullptr, *site = nullptr;
        {
            engine::BuildScope scope;
            engine::GameObject* go = engine::GameObject::Create("LoadModel");
            storage = Widget<engine::Button>(go, "Storage");
            downloads = Widget<engine::Button>(go, "Download");
            site = Widget<engine::Button>(go, "Site");
            menu = go->AddComponent<LoadModel>();
            menu->_viewerUI = c.viewer ? rig.viewer : nullptr;
            menu->loadModelStorageButton = storage;
            menu->loadModelDownloadButton = downloads;
            menu->loadModelSiteButton = site;
            menu->webViewPanel = page;
            menu->_modelType = c.modelType;
        }
        rig.app.Step(0.02);
        // Shown() keeps the pickers of earlier rows, so the count is taken before the click and
        // compared as a difference.
        const std::size_t dialogs = FilePicker::Shown().size();
        const std::string which = c.button;
        (which == "Storage" ? storage : which == "Download" ? downloads : site)->Click();
        // The menu closes in every row, including those without a viewer where nothing else
        // happens.
        EXPECT_FALSE(menu->gameObject()->activeSelf());
        EXPECT_EQ(page->activeSelf(), c.pageShown);
        if (c.title.empty()) {
            EXPECT_EQ(FilePicker::Shown().size(), dialogs);
        } else {
            ASSERT_EQ(FilePicker::Shown().size(), dialogs + 1);
            EXPECT_EQ(FilePicker::Shown().back().initialPath, c.initialPath);
            EXPECT_EQ(FilePicker::Shown().back().title, c.title);
        }
        rig.app.Step(0.02);  // the cancelled dialog ends
    }
}

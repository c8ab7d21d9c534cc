// The main scene's import, upload and editing panels: present, closed, wired to the viewer and
// the character manager, and opened from the bar below the avatar.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeBackend.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "character/LoadVRMPanelScript.h"
#include "character/ModelImportPanels.h"
#include "character/ModelWebViewManager.h"
#include "character/NpcEditPanels.h"
#include "character/NpcModelSelect.h"
#include "character/ViewerUI.h"
#include "engine/Button.h"
#include "engine/Transform.h"
#include "scenes/Scenes.h"

TEST(ImportsScene, PanelsAreWiredAndTheBarOpensThem) {
    FakeBackend server;
    TestApp app(server.BaseUrl());
    Scenes::RegisterScenes();
    app.LoadScene(Scenes::kSampleScene);
    auto* viewer = app.Find<ViewerUI>("ViewerUI");
    auto* npcs = app.Find<GlobalNPCScript>("GlobalNPCScript");
    auto* found = app.Find<NpcModelSelect>("Canvas/NpcModelSelect");
    auto* downloads = app.Find<DownloadedModelList>("Canvas/DownloadedModelList");
    auto* page = app.Find<ModelWebViewManager>("Canvas/WebViewPanel");
    auto* menu = app.Find<LoadModel>("Canvas/LoadModel");
    auto* upload = app.Find<LoadVRMPanelScript>("Canvas/LoadVRMPanel");
    auto* emo = app.Find<NpcEmoPanelScript>("Canvas/NpcEmoPanel");
    auto* parts = app.Find<NPCMaterialList>("Canvas/NPCMaterialList");
    for (engine::Component* c : std::initializer_list<engine::Component*>{viewer, npcs, found, downloads, page, menu, upload, emo, parts})
        ASSERT_NE(c, nullptr);
    EXPECT_EQ(viewer->npcModelSelect.get(), found);
    EXPECT_NE(viewer->_selectDialog, nullptr);
    EXPECT_EQ(npcs->loadVRMPanelScript.get(), upload);
    EXPECT_EQ(upload->globalNPCScript.get(), npcs);
    EXPECT_EQ(page->downloadedModelList.get(), downloads);
    EXPECT_EQ(menu->webViewPanel.get(), page->gameObject());
    for (engine::Component* c : std::initializer_list<engine::Component*>{found, downloads, page, menu, upload, emo, parts})
        EXPECT_FALSE(c->gameObject()->activeSelf()) << c->gameObject()->name;

    app.Step(1.0 / 60);
    app.Find<engine::Button>("Canvas/ImportBar/OpenLoadModel")->Click();
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    app.Step(1.0 / 60);
    menu->loadModelSiteButton->Click();
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    EXPECT_TRUE(page->gameObject()->activeSelf());
    app.Step(1.0 / 60);
    const auto& calls = page->_webView->calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Load(" + page->HOME_URL + ")"), calls.end());
    EXPECT_TRUE(page->_webView->isShown());
    app.Find<engine::Button>("Canvas/WebViewPanel/CloseBtn")->Click();
    EXPECT_FALSE(page->_webView->isShown());

    app.Find<engine::Button>("Canvas/ImportBar/OpenDownloadedModelList")->Click();
    EXPECT_TRUE(downloads->gameObject()->activeSelf());
    app.Step(1.0 / 60);
    app.Find<engine::Button>("Canvas/DownloadedModelList/CloseButton")->Click();
    EXPECT_FALSE(downloads->gameObject()->activeSelf());
}

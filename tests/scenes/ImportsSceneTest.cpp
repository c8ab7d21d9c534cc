// The main scene's import, upload and editing panels: present, closed, wired to the viewer and
// the character manager, and opened from the bar below the avatar.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeBackend.h"
#include "LocalBackend.h"
#include "ModelFixtures.h"
#include "character/NPCProperty.h"
#include "engine/File.h"
#include "engine/Toast.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "character/AvatarPanelScript.h"
#include "character/LoadVRMPanelScript.h"
#include "character/NpcListPanelScript.h"
#include "character/NpcListShares.h"
#include "character/NpcSharePanels.h"
#include "character/ModelImportPanels.h"
#include "character/ModelWebViewManager.h"
#include "character/NpcEditPanels.h"
#include "character/NpcModelSelect.h"
#include "character/ViewerUI.h"
#include "engine/Button.h"
#include "engine/Transform.h"
#include "scenes/Scenes.h"
#include "shell/SelectDialog.h"

// Checks the import, upload and editing panels of the main scene in two ways. The first test uses
// the fake back-end, compares the references between panels with the objects found by path, and
// then clicks through the bar buttons to see panels open and close. The second uses the local
// back-end, uploads a model file through the upload panel, fetches it again by the address the
// server gives, and tries a share code that does not exist.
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
    // The element type is spelled out because the pointers are of different classes, from which a
    // plain braced list could not deduce a common one.
    for (engine::Component* c : std::initializer_list<engine::Component*>{viewer, npcs, found, downloads, page, menu, upload, emo, parts})
        ASSERT_NE(c, nullptr);
    EXPECT_EQ(viewer->npcModelSelect.get(), found);
    EXPECT_NE(viewer->_selectDialog, nullptr);
    // The manager and the upload panel must point at each other, so both directions are compared.
    EXPECT_EQ(npcs->loadVRMPanelScript.get(), upload);
    EXPECT_EQ(upload->globalNPCScript.get(), npcs);
    EXPECT_EQ(page->downloadedModelList.get(), downloads);
    // The menu holds the page's game object and not its component, hence the comparison with
    // gameObject().
    EXPECT_EQ(menu->webViewPanel.get(), page->gameObject());
    // These seven must start closed. The viewer and the character manager are left out, since they
    // are not panels.
    for (engine::Component* c : std::initializer_list<engine::Component*>{found, downloads, page, menu, upload, emo, parts})
        EXPECT_FALSE(c->gameObject()->activeSelf()) << c->gameObject()->name;

    app.Step(1.0 / 60);
    app.Find<engine::Button>("Canvas/ImportBar/OpenLoadModel")->Click();
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    app.Step(1.0 / 60);
    // Choosing the model site swaps panels: the menu closes itself and the web page panel opens in
    // its place.
    menu->loadModelSiteButton->Click();
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    EXPECT_TRUE(page->gameObject()->activeSelf());
    app.Step(1.0 / 60);
    const auto& calls = page->_webView->calls;
    // Searched for anywhere in the recorded calls, so other calls to the web view before or after
    // the load do not matter.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Load(" + page->HOME_URL + ")"), calls.end());
    EXPECT_TRUE(page->_webView->isShown());
    app.Find<engine::Button>("Canvas/WebViewPanel/CloseBtn")->Click();
    // Closing has to hide the web view itself, which keeps its own shown state apart from the
    // panel's game object.
    EXPECT_FALSE(page->_webView->isShown());

    // The share lists and the avatar editor; the redeem button opens the code dialog.
    auto* my = app.Find<MyNPCSharePanelScript>("Canvas/MyNPCSharePanel");
    auto* pub = app.Find<PubNPCSharePanelScript>("Canvas/PubNPCSharePanel");
    auto* avatar = app.Find<AvatarPanelScript>("Canvas/AvatarPanel");
    ASSERT_NE(my, nullptr);
    ASSERT_NE(pub, nullptr);
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(pub->_npcListPanelScript, nullptr);
    // The avatar editor and the public share panel must work on the same character list object,
    // not on two copies.
    EXPECT_EQ(avatar->npcListPanelScript, pub->_npcListPanelScript);
    app.Find<engine::Button>("Canvas/ImportBar/OpenNpcListShares")->Click();
    auto* dialog = app.Find<SelectDialog>("Canvas/SelectDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->gameObject()->activeSelf());
    EXPECT_EQ(dialog->GetText(), "确认通过分享码领取新角色吗？");
    // The dialog is put away without confirming, so no share code is redeemed in this test.
    dialog->Hide();
    app.Find<engine::Button>("Canvas/ImportBar/OpenAvatarPanel")->Click();
    EXPECT_TRUE(avatar->gameObject()->activeSelf());

    app.Find<engine::Button>("Canvas/ImportBar/OpenDownloadedModelList")->Click();
    EXPECT_TRUE(downloads->gameObject()->activeSelf());
    app.Step(1.0 / 60);
    app.Find<engine::Button>("Canvas/DownloadedModelList/CloseButton")->Click();
    EXPECT_FALSE(downloads->gameObject()->activeSelf());
}

// With the local back-end: the current character's cached model is uploaded and comes back as its
// download; a share code that was never made is refused.
TEST(ImportsScene, LocalBackendKeepsAnUploadedModelAndRefusesAnUnknownCode) {
    // vrm names the fixture file, used both as the source of the upload and as the expected
    // content of the download.
    PARLORA_REQUIRE_FIXTURE(vrm, "models/vrm/expressions_overrides.vrm");
    LocalBackend backend;
    TestApp app(backend.BaseUrl());
    Scenes::RegisterScenes();
    app.LoadScene(Scenes::kSampleScene);
    // The upload belongs to the current character, so one must exist before its NPCProperty can be
    // read.
    ASSERT_TRUE(app.RunUntil([] { return GlobalNPCScript::chattingNPC != nullptr; }, 10));
    app.RunFor(0.5);
    auto* property = GlobalNPCScript::chattingNPC->GetComponent<NPCProperty>();
    ASSERT_NE(property, nullptr);
    // The file name matters: the server path checked after the upload ends in this same
    // abc123.vrm.
    const std::string cached = GlobalNPCScript::GetModelDir() + "/abc123.vrm";
    engine::File::Copy(vrm, cached);
    // Stands in for a model picked earlier. confirmUpload is then called directly, without going
    // through a file chooser.
    property->tempModelPath = cached;
    auto* upload = app.Find<LoadVRMPanelScript>("Canvas/LoadVRMPanel");
    upload->gameObject()->SetActive(true);
    upload->confirmUpload();
    ASSERT_TRUE(app.RunUntil([&] { return engine::Toast::Last() == "上传模型成功"; }, 10));
    // The path is built from the character id and the cached file's name; id 7 would give
    // /npc/7/abc123.vrm.
    EXPECT_EQ(property->modelpath, "/npc/" + std::to_string(property->npcId) + "/abc123.vrm");

    // The stored path is not fetched directly. The server is asked for the character's download
    // address, which comes back in the message field of the reply.
    auto request = ServerRequest::PostEmpty(ServerRequest::Url(ParloraSettings::USER_NPC_MODELURL_GET_URL,
                                                               {{"npcId", std::to_string(property->npcId)}}));
    request.Start();
    ASSERT_TRUE(app.RunUntil([&] { return request.isDone(); }));
    auto reply = engine::json::Read<Response>(request.text());
    ASSERT_TRUE(reply && reply->code == 200);
    auto file = engine::WebRequest::Get(reply->message);
    file.Start();
    ASSERT_TRUE(app.RunUntil([&] { return file.isDone(); }));
    // Compared with the fixture and not with the cached copy, so the bytes must have survived both
    // the copying and the round trip.
    EXPECT_EQ(file.data(), engine::File::ReadAllBytes(vrm));

    // The list panel's request is called directly with a code nobody made, and the refusal is seen
    // only as a toast.
    app.Find<NpcListPanelScript>("Canvas/NpcListPanel")->RequestUserNpcShareGet("NOPE");
    ASSERT_TRUE(app.RunUntil([] { return engine::Toast::Last() == "角色领取失败"; }, 10));
}

#include <gtest/gtest.h>

#include "AudioWriter.h"
#include "FakeBackend.h"
#include "LocalBackend.h"
#include "engine/Toggle.h"
#include "shell/SelectDialog.h"
#include "stage/DanceSharePanels.h"
#include "character/FilePicker.h"
#include "character/ViewerUI.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/File.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "TestApp.h"
#include "chat/ChatSample.h"
#include "engine/PlayerPrefs.h"
#include "scenes/Scenes.h"
#include "stage/DanceDetailPanel.h"
#include "stage/DanceListPanelScript.h"
#include "stage/DanceListPanelScriptV2.h"
#include "stage/NPCDance.h"

// The main scene's hub reaches the trigger-word list through its seam, and its performer is the
// built-in numbers' one, aimed at the template character; a switch retargets it.
TEST(DanceScene, HubReachesTheListAndThePerformerFollowsTheCharacter) {
    FakeBackend server;
    TestApp app(server.BaseUrl());
    engine::PlayerPrefs::SetString("key_dance_list", R"({"list":[{"triggleWord":"跳舞","danceModelPath":"a.vmd","danceMusicPath":"a.mp3"}]})");
    Scenes::RegisterScenes();
    app.LoadScene(Scenes::kSampleScene);
    auto* chat = app.Find<ChatSample>("ChatAgent");
    auto* dance = app.Find<NPCDance>("NPCDance");
    auto* list = app.Find<DanceListPanelScript>("Canvas/DanceListPanel");
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(dance, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(chat->danceListPanelScript.get(), list);
    EXPECT_EQ(chat->npcDance.get(), dance);
    EXPECT_EQ(dance->npcModel->name, "DefaultNpc");
    ASSERT_NE(dance->cameraAnimator, nullptr);
    EXPECT_EQ(dance->cameraAnimator->gameObject()->name, "Main Camera");

    list->gameObject()->SetActive(true);  // shown: the stored list is read
    app.Step(1.0 / 60);
    ASSERT_EQ(list->danceList.list.size(), 1u);
    EXPECT_EQ(list->layoutGroup->transform()->childCount(), 2);

    auto* other = engine::GameObject::Create("Other");
    chat->UpdateNPC(other);
    EXPECT_EQ(dance->npcModel.get(), other);
}

// The screen's dance bar: the music picker copies into the motion folder, the play button plays
// and stops the viewer's dance and shows its state; the list and add panels reach the viewer.
TEST(DanceScene, DanceBarPlaysAndStopsTheViewersDance) {
    FakeBackend server;
    TestApp app(server.BaseUrl());
    Scenes::RegisterScenes();
    app.LoadScene(Scenes::kSampleScene);
    auto* viewer = app.Find<ViewerUI>("ViewerUI");
    auto* list = app.Find<DanceListPanelScript>("Canvas/DanceListPanel");
    auto* play = app.Find<engine::Button>("Canvas/DanceBar/PlayMotion");
    auto* pick = app.Find<engine::Button>("Canvas/DanceBar/OpenMotionMusic");
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(pick, nullptr);
    ASSERT_NE(list->viewerUI, nullptr);
    app.Step(1.0 / 60);
    const std::string tone = engine::Application::persistentDataPath() + "/tone.wav";
    engine::File::WriteAllBytes(tone, EncodeToneWav(3.0));
    FilePicker::Enqueue(std::vector<std::string>{tone});
    pick->Click();
    ASSERT_TRUE(app.RunUntil([&] { return !viewer->musicPath.empty(); }, 5));
    EXPECT_EQ(list->viewerUI->musicPath(), viewer->musicPath);
    play->Click();
    ASSERT_TRUE(app.RunUntil([&] { return viewer->isMotionPlaying && viewer->motionAudioSource->isPlaying(); }, 5));
    auto* face = play->gameObject()->GetComponent<engine::Image>();
    ASSERT_NE(face->sprite, nullptr);
    EXPECT_EQ(face->sprite->texture(), engine::Resources::Load<engine::Texture2D>("Images/stop"));
    play->Click();
    ASSERT_TRUE(app.RunUntil([&] { return !viewer->isMotionPlaying; }, 5));
    EXPECT_FALSE(viewer->motionAudioSource->isPlaying());
    EXPECT_EQ(face->sprite->texture(), engine::Resources::Load<engine::Texture2D>("Images/play"));
}

// The library button shows the dance library and the detail panel together (and hides both); the
// library asks for its first page when it opens, and the viewer reports picks to the detail panel.
TEST(DanceScene, LibraryButtonShowsBothPanels) {
    FakeBackend server;
    server.On("GET", "/api/front/user/dance/list",
              Reply::Json(R"({"code":200,"message":"","data":{"page":1,"limit":20,"totalPage":1,"total":0,"list":[]}})"));
    TestApp app(server.BaseUrl());
    Scenes::RegisterScenes();
    app.LoadScene(Scenes::kSampleScene);
    auto* hide = app.Find<engine::Button>("Canvas/DanceBar/HideDance");
    auto* list = app.Find<DanceListPanelScriptV2>("Canvas/DanceListPanelV2");
    auto* detail = app.Find<DanceDetailPanel>("Canvas/DanceDetailPanel");
    auto* viewer = app.Find<ViewerUI>("ViewerUI");
    ASSERT_NE(hide, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(viewer->_danceDetailPanel.get(), detail);
    app.Step(1.0 / 60);
    detail->gameObject()->SetActive(true);  // only the detail shows: the button follows the list
    hide->Click();
    EXPECT_TRUE(list->gameObject()->activeSelf());
    EXPECT_TRUE(detail->gameObject()->activeSelf());
    EXPECT_TRUE(app.RunUntil([&] { return server.Count("/api/front/user/dance/list") == 1; }, 5));
    EXPECT_TRUE(app.Find<engine::GameObject>("Canvas/MySharePanel")->activeSelf());
    hide->Click();
    EXPECT_FALSE(list->gameObject()->activeSelf());
    EXPECT_FALSE(detail->gameObject()->activeSelf());
}

// The program's local back-end keeps a dance library: its dances come as cards, an added one and a
// saved name show after the reload, and a share made from a card is in the user's own list.
TEST(DanceScene, LocalBackendKeepsTheLibrary) {
    LocalBackend backend;
    TestApp app(backend.BaseUrl());
    Scenes::RegisterScenes();
    app.LoadScene(Scenes::kSampleScene);
    auto* list = app.Find<DanceListPanelScriptV2>("Canvas/DanceListPanelV2");
    auto* dialog = app.Find<SelectDialog>("Canvas/SelectDialog");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(dialog, nullptr);
    app.Step(1.0 / 60);
    app.Find<engine::Button>("Canvas/DanceBar/HideDance")->Click();
    auto cards = [&] {
        int n = 0;
        for (auto& c : list->npcObjectList) n += c ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(app.RunUntil([&] { return cards() == 3; }, 5));
    list->AddBtnOnClick();
    app.Step(1.0 / 60);
    dialog->confirmButton->Click();
    ASSERT_TRUE(app.RunUntil([&] { return cards() == 4; }, 5));
    list->ShareBtnOnClick();
    app.Step(1.0 / 60);
    list->npcObjectList[0]->transform()->Find("ShareToggle")->gameObject()->GetComponent<engine::Toggle>()->Click();
    dialog->confirmButton->Click();
    ASSERT_TRUE(app.RunUntil([&] { return dialog->messageText->text.starts_with("分享码：DANCE"); }, 5));
    auto* mine = app.Find<MySharePanelScript>("Canvas/MySharePanel");
    mine->gameObject()->SetActive(false);
    mine->gameObject()->SetActive(true);
    EXPECT_TRUE(app.RunUntil([&] { return mine->_userShareArray.size() == 1; }, 5));
}

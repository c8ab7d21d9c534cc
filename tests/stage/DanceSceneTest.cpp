#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "TestApp.h"
#include "chat/ChatSample.h"
#include "engine/PlayerPrefs.h"
#include "scenes/Scenes.h"
#include "stage/DanceListPanelScript.h"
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

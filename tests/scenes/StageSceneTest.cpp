// The stage's controls and panels as the main scene holds them.
#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "LocalBackend.h"
#include "stage/AISongFunScript.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "chat/ChatPanelScipt.h"
#include "chat/StageServices.h"
#include "engine/Button.h"
#include "engine/PlayerPrefs.h"
#include "scenes/Scenes.h"
#include "shell/GlobalConstants.h"
#include "shell/ShellHooks.h"
#include "stage/ARModeController.h"
#include "stage/CameraRotate.h"
#include "stage/DeskPet.h"
#include "stage/PerspectScript.h"
#include "stage/SceneLocationScript.h"
#include "stage/ScreenshotWithLogo.h"

// Exercises the stage bar of the main scene. The first test uses the fake back-end to check that
// the camera carries the stage components, that the scene panel lists the places it is sent, and
// that the AR button toggles. The second uses the local back-end, where a place list and a song
// list are served for real and a newly ordered song goes from pending to finished. Both wait on
// child counts of the list objects, which hold one child more than the first reply has places.
TEST(StageScene, TheBarOpensThePanelsAndTheModesAreWiredToTheCamera) {
    FakeBackend server;
    TestApp app(server.BaseUrl());
    GlobalNPCScript::ResetStatics();
    Scenes::RegisterScenes();
    engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "token-5");
    // A single place, so the exact number of children can be checked after the click on Beach.
    server.On("GET", "/api/front/user/interact/subscene/list",
              Reply::Json(R"({"code":200,"message":"ok","data":[{"id":4,"name":"沙滩","json":"{}"}]})"));
    app.LoadScene(Scenes::kSampleScene);
    app.Step(0.02);

    engine::GameObject* camera = app.Find("Main Camera");
    ASSERT_NE(camera->GetComponent<CameraRotate>(), nullptr);
    // The bloom found through the shell hook must be the very component on the main camera, not
    // merely some bloom.
    EXPECT_EQ(ShellHooks::BloomOf(*camera), camera->GetComponent<Bloom>());
    EXPECT_NE(camera->GetComponent<CameraClearFlagController>(), nullptr);
    EXPECT_FALSE(app.Find("Canvas/StageBar/DeskPetButton")->activeSelf());  // hidden on the phone

    for (const char* name : {"ActButton", "SceneButton", "SongButton", "RingToneButton"}) {
        ASSERT_NE(app.Find<engine::Button>(std::string("Canvas/StageBar/") + name), nullptr) << name;
    }
    app.Find<engine::Button>("Canvas/StageBar/SceneButton")->Click();
    ASSERT_TRUE(app.Find("Canvas/SceneSelectPanel")->activeSelf());
    app.Step(0.02);
    app.Find<engine::Button>("Canvas/SceneSelectPanel/Beach")->Click();
    // One place was sent, yet two children are expected: the list also holds a child that is not
    // from the reply.
    ASSERT_TRUE(app.RunUntil([&] { return app.Find("Canvas/SceneSelectPanel/SubScenePanel")->transform()->childCount() == 2; }, 60));
    // Beach asks for its places with parent id 0.
    EXPECT_EQ(server.Last("/api/front/user/interact/subscene/list").Query("pid"), "0");

    auto* chat = app.Find<ChatPanelScipt>("Canvas/ChatPanel");
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->captureCanvas.get(), app.Find("CaptureCanvas"));
    EXPECT_NE(app.Find<ScreenshotWithLogo>("CaptureCanvas"), nullptr);

    app.Find<engine::Button>("Canvas/StageBar/ARButton")->Click();
    EXPECT_TRUE(ARModeState::isARMode);
    // The second click must undo the first. It also leaves the static AR flag off for whatever
    // runs next.
    app.Find<engine::Button>("Canvas/StageBar/ARButton")->Click();
    EXPECT_FALSE(ARModeState::isARMode);
    GlobalNPCScript::ResetStatics();
}

TEST(StageScene, TheLocalBackEndServesPlacesAndSongsThatFinish) {
    LocalBackend backend;
    TestApp app(backend.BaseUrl());
    GlobalNPCScript::ResetStatics();
    Scenes::RegisterScenes();
    app.LoadScene(Scenes::kSampleScene);
    ASSERT_TRUE(app.RunUntil([] { return GlobalNPCScript::chattingNPC != nullptr; }, 10));

    app.Find<engine::Button>("Canvas/StageBar/SceneButton")->Click();
    app.Step(0.02);
    app.Find<engine::Button>("Canvas/SceneSelectPanel/House")->Click();
    engine::GameObject* list = app.Find("Canvas/SceneSelectPanel/SubScenePanel");
    // Three children here, of which the one at index 1 is the first place, 房间1.
    ASSERT_TRUE(app.RunUntil([&] { return list->transform()->childCount() == 3; }, 60));
    engine::GameObject* place = list->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(place->GetComponent<SubSceneItem>()->name->text, "房间1");

    app.Find<engine::Button>("Canvas/StageBar/SongButton")->Click();
    engine::GameObject* songs = app.Find("Canvas/AISongPanel/SongList");
    // Waits for the song list to settle at two children before ordering, so that the third one can
    // only be the new song.
    ASSERT_TRUE(app.RunUntil([&] { return songs->transform()->childCount() == 2; }, 60));
    auto* panel = app.Find<AISongFunScript>("Canvas/AISongPanel");
    panel->Field("LyricsInputField")->SetText("海");
    panel->Field("StyleInputField")->SetText("流行");
    panel->Field("TitleInputField")->SetText("新歌");
    panel->genSongBtn->Click();
    ASSERT_TRUE(app.RunUntil([&] { return songs->transform()->childCount() == 3; }, 60));
    // The new entry is added at the end, so with three children it sits at index 2.
    engine::GameObject* pending = songs->transform()->GetChild(2)->gameObject();
    // The entry appears at once, but its SongFunItem part stays hidden while the song is being
    // made.
    EXPECT_FALSE(pending->transform()->Find("SongFunItem")->gameObject()->activeSelf());
    // That part showing up is the sign that the song is finished, and it has to come without
    // another click.
    ASSERT_TRUE(app.RunUntil([&] { return pending->transform()->Find("SongFunItem")->gameObject()->activeSelf(); }, 15));
    GlobalNPCScript::ResetStatics();
}

// The stage's controls and panels as the main scene holds them.
#include <gtest/gtest.h>

#include "FakeBackend.h"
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

TEST(StageScene, TheBarOpensThePanelsAndTheModesAreWiredToTheCamera) {
    FakeBackend server;
    TestApp app(server.BaseUrl());
    GlobalNPCScript::ResetStatics();
    Scenes::RegisterScenes();
    engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "token-5");
    server.On("GET", "/api/front/user/interact/subscene/list",
              Reply::Json(R"({"code":200,"message":"ok","data":[{"id":4,"name":"沙滩","json":"{}"}]})"));
    app.LoadScene(Scenes::kSampleScene);
    app.Step(0.02);

    engine::GameObject* camera = app.Find("Main Camera");
    ASSERT_NE(camera->GetComponent<CameraRotate>(), nullptr);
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
    ASSERT_TRUE(app.RunUntil([&] { return app.Find("Canvas/SceneSelectPanel/SubScenePanel")->transform()->childCount() == 2; }));
    EXPECT_EQ(server.Last("/api/front/user/interact/subscene/list").Query("pid"), "0");

    auto* chat = app.Find<ChatPanelScipt>("Canvas/ChatPanel");
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->captureCanvas.get(), app.Find("CaptureCanvas"));
    EXPECT_NE(app.Find<ScreenshotWithLogo>("CaptureCanvas"), nullptr);

    app.Find<engine::Button>("Canvas/StageBar/ARButton")->Click();
    EXPECT_TRUE(ARModeState::isARMode);
    app.Find<engine::Button>("Canvas/StageBar/ARButton")->Click();
    EXPECT_FALSE(ARModeState::isARMode);
    GlobalNPCScript::ResetStatics();
}

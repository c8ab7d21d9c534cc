// The account area and the settings in the main scene, against the fake back-end.
#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "chat/ChatPanelScipt.h"
#include "engine/Application.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Dropdown.h"
#include "engine/PlayerPrefs.h"
#include "engine/QualitySettings.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "engine/Toggle.h"
#include "model/MaterialLoader.h"
#include "scenes/Scenes.h"
#include "shell/AppUpgradeScript.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"
#include "shell/ShellHooks.h"

using engine::GameObject;
using engine::PlayerPrefs;
using G = GlobalConstants;

namespace {

// Each path serves both to register a reply and to count the requests for it, so the two can't
// drift apart.
const char* kUser = "/api/front/user";
const char* kFun = "/api/front/app/info/fun";
const char* kInfo = "/api/front/ai/app/info";
const char* kNews = "/api/front/app/info/news";
const char* kUpgrade = "/api/front/ai/app/upgrade";

class AccountArea : public ::testing::Test {
protected:
    FakeBackend server;
    // Must be declared after the server: members are initialised in order, and the app needs the
    // server's address.
    TestApp app{server.BaseUrl()};

    // The statics and stored settings outlive a single test, so each one starts by clearing what
    // an earlier test may have left. The replies are registered before a scene is loaded because
    // its start already sends the requests.
    void SetUp() override {
        GlobalNPCScript::ResetStatics();
        ChatPanelScipt::isChatVoiceEnable = false;
        ParloraSettings::appInfoResponse.reset();
        ParloraSettings::appNewsResponse.reset();
        ParloraSettings::appFunResponse.reset();
        engine::Application::SetVersion("1.0.0");
        Scenes::RegisterScenes();
        PlayerPrefs::SetString(G::KEY_USER_TOKEN, "tok");
        PlayerPrefs::SetString(G::KEY_USER_NICKNAME, "13800000000");
        server.On("POST", kFun, Reply::Json(R"({"npc_pub":"1"})"));
        server.On("GET", kInfo, Reply::Json(R"({"help":"帮助","feedback":{"dialog_msg":"加群？","qq_group":"https://g.example.org"}})"));
        server.On("GET", kNews, Reply::Json(R"({"ver":"2","tips":"新消息","msg":"看看","url":"https://n.example.org"})"));
        server.On("GET", kUpgrade, Reply::Json(""));
    }
    // The hooks and responses are static and would otherwise carry over from this scene into later
    // tests.
    void TearDown() override {
        ShellHooks::SetVoiceSourceFinder(nullptr);
        ShellHooks::SetMaterialStyleSetter(nullptr);
        ParloraSettings::appInfoResponse.reset();
        ParloraSettings::appNewsResponse.reset();
        ParloraSettings::appFunResponse.reset();
        engine::Application::SetVersion("1.0");
    }
    // Waits for four requests, but for the parsed result of just two: the info and news responses
    // are what the panels show. For the other two it is enough that the request was made.
    bool Fetched() {
        return app.RunUntil([&] {
            return server.Count(kFun) && server.Count(kInfo) && server.Count(kNews) && server.Count(kUpgrade) &&
                   ParloraSettings::appInfoResponse && ParloraSettings::appNewsResponse;
        });
    }
};

}  // namespace

TEST_F(AccountArea, TheMainSceneStartsWithTheFetchesAndTheStoredSettings) {
    // Stored before the scene is loaded, since the values are applied as it starts.
    PlayerPrefs::SetInt(G::KEY_APP_SETTING_DISPLAY_FPS, 5);
    PlayerPrefs::SetInt(G::KEY_APP_SETTING_DISPLAY_LIGHT, 0);
    PlayerPrefs::SetInt(G::KEY_APP_SETTING_DISPLAY_QUALITY, 2);
    PlayerPrefs::SetFloat(G::KEY_APP_SETTING_BG_VOLUME, 0.2f);
    app.LoadScene(Scenes::kSampleScene);
    ASSERT_TRUE(Fetched());
    EXPECT_EQ(server.Last(kFun).body, R"({"ch":""})");
    EXPECT_EQ(server.Last(kUpgrade).queryString, "plat=pc");

    EXPECT_FALSE(app.Find("Canvas/SettingPanel")->activeSelf());
    // The stored number is a dropdown index and not a frame rate: 5 stands for 90, and 6 for 120
    // as the settings test shows.
    EXPECT_EQ(engine::Application::targetFrameRate(), 90);
    // The stored quality isn't the engine's level either: 2 gives level 1.
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
    EXPECT_TRUE(app.Find("Ground/NewTerrain")->activeSelf());
    // The stored 0 for the light setting turns the camera's bloom off.
    EXPECT_FALSE(ShellHooks::BloomOf(*app.Find("Main Camera"))->enabled());
    EXPECT_FLOAT_EQ(app.Find<engine::AudioSource>("BGMusic")->volume, 0.2f);

    // The nickname is an 11-digit number shown with its middle four digits starred: 138, then
    // ****, then 0000.
    EXPECT_EQ(app.Find<engine::Text>("Canvas/UserAvatar/Name")->text, "138****0000");
    EXPECT_EQ(app.Find<engine::Text>("Canvas/HelpPanel/Text")->text, "帮助");
    EXPECT_EQ(app.Find<engine::Text>("Canvas/NewsButton/TipsText")->text, "新消息");
    EXPECT_TRUE(app.Find("Canvas/NewsButton/TipsImage")->activeSelf());
    EXPECT_EQ(server.Count(kUser), 0);  // the user centre stays closed
}

TEST_F(AccountArea, TheAvatarOpensTheUserCentreAndARefusedTokenReturnsToLogin) {
    // The refusal is in the code field of the JSON body, which the client has to read to notice
    // it.
    server.On("GET", kUser, Reply::Json(R"({"code":401,"message":"请重新登录"})"));
    app.LoadScene(Scenes::kSampleScene);
    ASSERT_TRUE(Fetched());
    app.Find<engine::Button>("Canvas/UserAvatar/Avatar")->Click();
    ASSERT_TRUE(app.RunUntil([&] {
        auto* scene = engine::SceneManager::GetActiveScene();
        // The active scene can be null during the switch, so it is tested before its path is read.
        return scene && scene->path() == Scenes::kLoginScene;
    }));
    EXPECT_EQ(server.Count(kUser), 1);
    // The token has to go as well, or the login scene would start with one the server has just
    // refused.
    EXPECT_FALSE(PlayerPrefs::HasKey(G::KEY_USER_TOKEN));
    EXPECT_EQ(engine::Toast::Last(), "请重新登录");
}

TEST_F(AccountArea, TheSettingsPanelSwitchesTheStyleOfModelsBuiltNext) {
    app.LoadScene(Scenes::kSampleScene);
    ASSERT_TRUE(Fetched());
    app.Find<engine::Button>("Canvas/SettingButton")->Click();
    ASSERT_TRUE(app.Find("Canvas/SettingPanel")->activeSelf());
    app.Step(0.02);
    auto* hq = app.Find<engine::Toggle>("Canvas/SettingPanel/RenderType/HQ");
    EXPECT_TRUE(hq->isOn());
    app.Find<engine::Toggle>("Canvas/SettingPanel/RenderType/Default")->Click();
    EXPECT_EQ(MaterialLoader::UseMaterialType(), MaterialLoader::MaterialType::Default);
    EXPECT_EQ(engine::Toast::Last(), "切换至【真实】效果，请重新切换角色以生效");
    // Going back by the same toggle shows that the switch works in both directions within one
    // opening of the panel.
    hq->Click();
    EXPECT_EQ(MaterialLoader::UseMaterialType(), MaterialLoader::MaterialType::MToon10);

    app.Find<engine::Dropdown>("Canvas/SettingPanel/FpsDropdown")->Select(6);
    EXPECT_EQ(engine::Application::targetFrameRate(), 120);
    app.Find<engine::Button>("Canvas/SettingPanel/CloseButton")->Click();
    EXPECT_FALSE(app.Find("Canvas/SettingPanel")->activeSelf());
    // The index is what gets saved, not the 120 it stands for, in line with the value read at the
    // start of a scene.
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_APP_SETTING_DISPLAY_FPS), 6);
}

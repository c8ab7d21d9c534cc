/*
 * Checks the avatar button with the user signed in and signed out, and the app information it
 * fetches at start. A fake back-end answers the request, and Build loads an empty scene and puts
 * the button, its texts and images and the user centre panel together by hand. The sign-in state
 * comes from the token in PlayerPrefs, so a test stores that before Build. The fetched record is
 * kept in a process-wide static, which the fixture clears before and after each test. Since the
 * fetch runs over several frames, tests wait for its log line before they look at the result.
 */
#include <engine/Button.h>
#include <engine/Debug.h>
#include <engine/PlayerPrefs.h>
#include <engine/Scene.h>
#include <engine/SceneManager.h>
#include <engine/Toast.h>

#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "ShellRig.h"
#include "TestApp.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"
#include "shell/UserAvatarScript.h"

using namespace engine;
using G = GlobalConstants;

namespace {

const std::string kInfo = "/api/front/ai/app/info";

class AvatarButton : public ::testing::Test {
protected:
    // The start-up replies are process-wide: leave none behind for later tests.
    ~AvatarButton() override {
        ParloraSettings::appInfoResponse.reset();
        ParloraSettings::appNewsResponse.reset();
        ParloraSettings::appFunResponse.reset();
    }
    FakeBackend server;
    // Takes its address from the fake server, which must therefore be declared, and so built,
    // first.
    TestApp app{server.BaseUrl()};
    LogCapture log;
    UserAvatarScript* avatar = nullptr;
    GameObject* centre = nullptr;

    // Sets the reply for a successful fetch. A test that wants another one replaces it with its
    // own call to server.On before Build.
    AvatarButton() {
        ParloraSettings::appInfoResponse.reset();
        server.On("GET", kInfo,
                  Reply::Json(R"({"help":"长按角色可以移动","song":"歌","feedback":{"dialog_msg":"d","qq_group":"https://g.example.org"}})"));
    }
    // Can be called more than once in a test. Each call loads the scene afresh and sets avatar and
    // centre to new objects, so pointers kept from an earlier call must not be used.
    void Build() {
        SceneManager::RegisterBuilder("Scenes/ShellTest", [](Scene&) {});
        app.LoadScene("Scenes/ShellTest");
        BuildScope scope;
        auto* go = GameObject::Create("UserAvatar");
        avatar = go->AddComponent<UserAvatarScript>();
        avatar->nameText = AddChild<Text>(go, "Name");
        avatar->avatarImage = AddChild<Image>(go, "Avatar");
        avatar->frameImage = AddChild<Image>(go, "Frame");
        // The name, the picture and the frame each get a Button, as each of them is a place to
        // tap. The casts give the braced list a single element type, which the loop needs.
        for (Component* c : {static_cast<Component*>(avatar->nameText.get()), static_cast<Component*>(avatar->avatarImage.get()),
                             static_cast<Component*>(avatar->frameImage.get())})
            c->gameObject()->AddComponent<Button>();
        avatar->helpInfoText = AddChild<Text>(go, "Help");
        centre = GameObject::Create("UserCenterPanel");
        centre->SetActive(false);
        avatar->userCenterPanel = centre;
    }
    Button* ButtonOf(Component* c) { return c->gameObject()->GetComponent<Button>(); }
    // Counts log lines since the start of the test, not since the last call, so a test that
    // fetches several times must pass the running total. The line is expected after failed fetches
    // too, which lets those be waited for in the same way.
    bool InfoSettled(int count = 1) {
        return app.RunUntil([&] { return log.CountContaining("request.downloadHandler.text: ") >= count; });
    }
};

}  // namespace

// The nickname here is a phone number, shown with its first three and last four digits and the
// middle four starred: 13800000000 becomes 138****0000.
TEST_F(AvatarButton, SignedInShowsTheMaskedNicknameAndOpensTheUserCentre) {
    PlayerPrefs::SetString(G::KEY_USER_TOKEN, "tok");
    PlayerPrefs::SetString(G::KEY_USER_NICKNAME, "13800000000");
    Build();
    app.Step(0.02);
    EXPECT_EQ(avatar->nameText->text, "138****0000");
    EXPECT_TRUE(avatar->isLogin);
    ASSERT_TRUE(avatar->avatarLoginSprite);
    ASSERT_TRUE(avatar->avatarLogoutSprite);
    EXPECT_EQ(avatar->avatarImage->sprite, avatar->avatarLoginSprite);
    EXPECT_EQ(avatar->avatarLoginSprite->texture()->width(), 64);
    EXPECT_NE(avatar->avatarLoginSprite->texture(), avatar->avatarLogoutSprite->texture());

    for (Component* c : {static_cast<Component*>(avatar->nameText.get()), static_cast<Component*>(avatar->avatarImage.get()),
                         static_cast<Component*>(avatar->frameImage.get())}) {
        // Each of the three places both opens and closes the panel. It ends closed every time, so
        // the next one starts from the same state.
        ButtonOf(c)->Click();
        EXPECT_TRUE(centre->activeSelf());
        ButtonOf(c)->Click();
        EXPECT_FALSE(centre->activeSelf());
    }

    // A rename shows the next time the button is shown.
    PlayerPrefs::SetString(G::KEY_USER_NICKNAME, "新名字");
    // No frame is stepped between hiding and showing, so the name has to be read again at the
    // moment the button becomes active. A nickname that is not a phone number is shown unmasked.
    avatar->gameObject()->SetActive(false);
    avatar->gameObject()->SetActive(true);
    EXPECT_EQ(avatar->nameText->text, "新名字");
}

// No token is stored, so the button shows its prompt and the signed-out picture, and a tap leaves
// the user centre closed.
TEST_F(AvatarButton, SignedOutAsksToSignInAndTapsDoNothing) {
    Build();
    app.Step(0.02);
    EXPECT_EQ(avatar->nameText->text, "点击登录");
    EXPECT_FALSE(avatar->isLogin);
    EXPECT_EQ(avatar->avatarImage->sprite, avatar->avatarLogoutSprite);
    ButtonOf(avatar->avatarImage.get())->Click();
    EXPECT_FALSE(centre->activeSelf());
}

// A token is stored on purpose: the request must leave out its header even when there is one to
// send.
TEST_F(AvatarButton, AppInformationArrivesWithoutTheToken) {
    PlayerPrefs::SetString(G::KEY_USER_TOKEN, "tok");
    Build();
    ASSERT_TRUE(InfoSettled());
    EXPECT_FALSE(server.Last(kInfo).Header("Authori-zation"));
    ASSERT_TRUE(ParloraSettings::appInfoResponse);
    EXPECT_EQ(ParloraSettings::appInfoResponse->song, "歌");
    EXPECT_EQ(avatar->helpInfoText->text, "长按角色可以移动");
    EXPECT_EQ(log.Count("Help: 长按角色可以移动"), 1);
    EXPECT_EQ(log.Count("Song: 歌"), 1);
}

TEST_F(AvatarButton, AFailedAppInformationFetchKeepsTheHeldRecord) {
    // The HTTP 500 reply carries readable JSON, so it must be refused for its status alone. The
    // others fail through a cut-off body, an empty body and a dropped connection.
    struct Case {
        const char* name;
        Reply reply;
    } cases[] = {
        {"HTTP 500", Reply::Json(R"({"help":"new"})", 500)},
        {"broken JSON", Reply::Json("{\"help\":")},
        {"empty", Reply::Json("")},
        {"dropped", Reply::Drop()},
    };
    int count = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is put back for each case, so every failure starts from a known value that a
        // wrong overwrite would change.
        ParloraSettings::appInfoResponse = AppInfoResponse{"held", "", AppInfoFeedback{"m", "https://g.example.org"}};
        server.On("GET", kInfo, c.reply);
        Build();
        // Written after Build but before the reply is handled, so a failed fetch that touched the
        // text would be noticed.
        avatar->helpInfoText->text = "shown";
        ASSERT_TRUE(InfoSettled(++count));
        EXPECT_EQ(ParloraSettings::appInfoResponse->help, "held");
        EXPECT_EQ(avatar->helpInfoText->text, "shown");
        // One error for each failed fetch, so the total equals the number of cases run so far.
        EXPECT_EQ(log.Count(LogType::Error), count);
    }
    EXPECT_TRUE(Toast::Shown().empty());
}

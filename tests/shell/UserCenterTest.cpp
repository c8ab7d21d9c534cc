/*
 * Drives the user centre panel, the sign-in button and the feedback button against a fake HTTP
 * server, then checks texts, toasts, stored preferences and the requests that arrived. The fixture
 * stores a logged-in user, registers builders for the main and login scenes and loads the main one
 * with the panel closed. A test sets a reply with server.On, opens the panel or clicks, and runs
 * the app until the request or toast it waits for has appeared. Replies must therefore be set
 * before the action that asks for them.
 */
#include <engine/Debug.h>
#include <engine/PlayerPrefs.h>
#include <engine/SceneManager.h>
#include <engine/Toast.h>

#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "ShellRig.h"
#include "TestApp.h"
#include "shell/FeedbackScript.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"
#include "shell/UserCenterScript.h"
#include "shell/UserSign.h"

using namespace engine;
using G = GlobalConstants;

namespace {

const std::string kUser = "/api/front/user";
const std::string kEdit = "/api/front/user/edit";
const std::string kSign = "/api/front/user/sign/integral";

// The nickname is always the same phone number, so the panel has to show it masked as 138****0000.
// Points and level can be varied to tell one reply from the next.
std::string UserReply(int integral = 120, int level = 3) {
    return R"({"code":200,"message":"ok","data":{"nickname":"13800000000","integral":)" + std::to_string(integral) +
           R"(,"level":)" + std::to_string(level) + "}}";
}

class UserCenter : public ::testing::Test {
protected:
    // The start-up replies are process-wide: leave none behind for later tests.
    ~UserCenter() override {
        ParloraSettings::appInfoResponse.reset();
        ParloraSettings::appNewsResponse.reset();
        ParloraSettings::appFunResponse.reset();
    }
    // The order of these members matters: app takes its base URL from server, so server must be
    // built first, and it is then destroyed after app.
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    LogCapture log;
    // BuildMainPieces fills these pointers when the main scene is built. A logout replaces that
    // scene, so read them before running the app on to the login scene.
    UserCenterScript* centre = nullptr;
    SelectDialog* dialog = nullptr;
    UserSign* sign = nullptr;
    FeedbackScript* feedback = nullptr;
    Button* feedbackButton = nullptr;
    SelectDialog* feedbackDialog = nullptr;

    UserCenter() {
        ParloraSettings::appInfoResponse.reset();
        // Both builders have to be registered before LoadScene asks for a scene by name. The login
        // scene is a single object, which is all InLoginScene looks for.
        SceneManager::RegisterBuilder("Scenes/SampleScene", [this](Scene&) { BuildMainPieces(); });
        SceneManager::RegisterBuilder("Scenes/LoginScene", [](Scene&) { GameObject::Create("LoginPanel"); });
        // Gives the six keys that a logout must erase a value, so that a missing key later proves
        // removal. The nickname's "x" is also what a failed edit has to leave in place.
        for (const std::string* key : {&G::KEY_USER_TOKEN, &G::KEY_USER_NICKNAME, &G::KEY_LAST_NPC_ID,
                                       &G::KEY_USER_NPC_LIST_PAGE_NUM, &G::KEY_EX_NPC_LEFT, &G::KEY_EX_NPC_RIGHT})
            PlayerPrefs::SetString(*key, "x");
        // Replaces the token's "x" with the value that the tests expect in the Authori-zation
        // header.
        PlayerPrefs::SetString(G::KEY_USER_TOKEN, "tok");
        // The login account and the display setting have to survive a logout, so they get values
        // that can be recognised afterwards.
        PlayerPrefs::SetString(G::KEY_LOGIN_ACCOUNT, "13800000000");
        PlayerPrefs::SetInt(G::KEY_APP_SETTING_DISPLAY_FPS, 4);
        server.On("GET", kUser, Reply::Json(UserReply()));
        app.LoadScene("Scenes/SampleScene");
    }

    void BuildMainPieces() {
        auto* canvas = GameObject::Create("Canvas");
        auto* panel = GameObject::Create("UserCenterPanel", canvas->transform());
        centre = panel->AddComponent<UserCenterScript>();
        centre->nickNameText = AddChild<Text>(panel, "NickName");
        centre->nickNameTextOut = AddChild<Text>(panel, "NickNameOut");
        centre->integralText = AddChild<Text>(panel, "Integral");
        centre->levelValueText = AddChild<Text>(panel, "Level");
        centre->logoutButton = AddChild<Button>(panel, "Logout");
        centre->closeButton = AddChild<Button>(panel, "Close");
        centre->editNameButton = AddChild<Button>(panel, "EditName");
        dialog = MakeSelectDialog(canvas);
        centre->selectDialog = dialog;
        // Activating the panel is what fetches the record, so it stays closed here and each test
        // decides when to open it.
        panel->SetActive(false);

        // Sign-in and feedback hang from the canvas rather than the panel, so their buttons work
        // while the panel is closed.
        sign = GameObject::Create("Sign", canvas->transform())->AddComponent<UserSign>();
        sign->signButton = sign->gameObject()->AddComponent<Button>();

        auto* fb = GameObject::Create("Feedback", canvas->transform());
        feedbackButton = fb->AddComponent<Button>();
        feedback = fb->AddComponent<FeedbackScript>();
        feedbackDialog = MakeSelectDialog(canvas);
        feedback->selectDialog = feedbackDialog;
    }

    void Open() { centre->gameObject()->SetActive(true); }
    // Waits for at least count requests in total since the start of the test, then runs 0.3
    // seconds more so that the reply can be handled before the caller checks its effects. On a
    // timeout && skips the extra run and the result is false; otherwise the comma expression
    // yields true.
    bool Requested(const std::string& path, int count) {
        return app.RunUntil([&] { return server.Count(path) >= count; }) && (app.RunFor(0.3), true);
    }
    // Only the latest toast is compared. An equal toast left by an earlier step satisfies this at
    // once, so a test that repeats a text has to show something else in between.
    bool Toasted(const std::string& text) {
        return app.RunUntil([&] { return !Toast::Shown().empty() && Toast::Last() == text; });
    }
    // Both halves are needed: a login panel added beside the old scene would still leave the
    // Canvas to be found.
    bool InLoginScene() const { return TestApp::FindObject("LoginPanel") && !TestApp::FindObject("Canvas"); }
};

}  // namespace

TEST_F(UserCenter, EachOpeningRefreshesTheRecord) {
    int served = 0;
    // Numbers the replies: the first opening gets 101 points at level 1, the second 102 at level
    // 2. The second pair on screen proves a new request and not remembered values.
    server.On("GET", kUser, [&](const ReceivedRequest&) {
        ++served;
        return Reply::Json(UserReply(100 + served, served));
    });
    Open();
    ASSERT_TRUE(Requested(kUser, 1));
    EXPECT_EQ(centre->nickNameText->text, "138****0000");
    EXPECT_EQ(centre->nickNameTextOut->text, "138****0000");
    EXPECT_EQ(centre->integralText->text, "101");
    EXPECT_EQ(centre->levelValueText->text, "1");
    EXPECT_EQ(server.Last(kUser).Header("Authori-zation"), "tok");
    EXPECT_EQ(log.Count("UserCenter Panel is active"), 1);

    centre->CloseClick();
    EXPECT_FALSE(centre->gameObject()->activeSelf());
    EXPECT_EQ(log.Count("UserCenter Panel is inactive"), 1);
    Open();
    ASSERT_TRUE(Requested(kUser, 2));
    EXPECT_EQ(centre->integralText->text, "102");
    EXPECT_EQ(centre->levelValueText->text, "2");
    EXPECT_TRUE(Toast::Shown().empty());
}

TEST_F(UserCenter, ARefusedTokenLogsOutToTheLoginScene) {
    server.On("GET", kUser, Reply::Json(R"({"code":401,"message":"登录已过期"})"));
    Open();
    ASSERT_TRUE(Toasted("登录已过期"));
    // The toast may be seen before the scene has changed, so a little more running time is given
    // before the login scene is expected.
    app.RunFor(0.1);
    for (const std::string* key : {&G::KEY_USER_TOKEN, &G::KEY_USER_NICKNAME, &G::KEY_LAST_NPC_ID,
                                   &G::KEY_USER_NPC_LIST_PAGE_NUM, &G::KEY_EX_NPC_LEFT, &G::KEY_EX_NPC_RIGHT})
        EXPECT_FALSE(PlayerPrefs::HasKey(*key)) << *key;
    EXPECT_EQ(PlayerPrefs::GetString(G::KEY_LOGIN_ACCOUNT), "13800000000");
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_APP_SETTING_DISPLAY_FPS), 4);
    EXPECT_TRUE(InLoginScene());
}

TEST_F(UserCenter, OtherRefusalsAndFailuresOnlyToast) {
    // Failures at three depths: a refusing code inside a good HTTP reply shows the server's
    // message, an HTTP error shows its status line, and an unreadable body shows a fixed text.
    // Unlike code 401, none of them may close the panel or drop the token.
    struct Case {
        const char* name;
        Reply reply;
        std::string toast;
    } cases[] = {
        {"code 500", Reply::Json(R"({"code":500,"message":"服务繁忙"})"), "服务繁忙"},
        {"HTTP 502", Reply::Status(502), "HTTP/1.1 502 Bad Gateway"},
        {"broken JSON", Reply::Json("{"), RequestUtil::kUnreadableReply},
    };
    int count = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.On("GET", kUser, c.reply);
        // Opening a panel that is already open would not activate it again, so it is closed first.
        // Each round then adds one request, and the running count goes 1, 2, 3.
        centre->gameObject()->SetActive(false);
        Open();
        ASSERT_TRUE(Requested(kUser, ++count));
        ASSERT_TRUE(Toasted(c.toast));
        EXPECT_TRUE(centre->gameObject()->activeSelf());
        EXPECT_EQ(PlayerPrefs::GetString(G::KEY_USER_TOKEN), "tok");
        // No round delivers a usable record, so the text is still as it was built.
        EXPECT_EQ(centre->nickNameText->text, "");
    }
}

TEST_F(UserCenter, NicknameEditSendsTheTypedTextAsJson) {
    // The first row needs JSON escaping: the typed quote and back-slash must each arrive with a
    // back-slash in front. The second row shows that an empty name is sent and stored like any
    // other.
    struct Case {
        const char* name;
        std::string typed;
        std::string body;
    } cases[] = {
        {"quote and back-slash", "小\"明\\2", R"({"nickname":"小\"明\\2"})"},
        {"empty input", "", R"({"nickname":""})"},
    };
    server.On("POST", kEdit, Reply::Json(R"({"code":200,"message":"ok"})"));
    Open();
    ASSERT_TRUE(Requested(kUser, 1));
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        centre->editNameButton->Click();
        ASSERT_TRUE(Shown(dialog));
        EXPECT_EQ(dialog->GetText(), "确认是否修改昵称？");
        // The same dialog serves the nickname edit and the logout question; the input field is
        // shown for the first and hidden for the second.
        EXPECT_TRUE(InputOf(dialog)->gameObject()->activeSelf());
        InputOf(dialog)->SetText(c.typed);
        ClickConfirm(app.player(), dialog);
        EXPECT_FALSE(Shown(dialog));
        ASSERT_TRUE(Requested(kEdit, ++count));
        const auto sent = server.Last(kEdit);
        EXPECT_EQ(sent.body, c.body);
        EXPECT_EQ(sent.Header("Content-Type"), "application/json");
        EXPECT_EQ(sent.Header("Authori-zation"), "tok");
        ASSERT_TRUE(Toasted("信息修改成功"));
        EXPECT_EQ(PlayerPrefs::GetString(G::KEY_USER_NICKNAME), c.typed);
        // Opening the panel made one request and each saved edit adds one, so two are due after
        // the first round and three after the second.
        EXPECT_TRUE(Requested(kUser, count + 1));  // the record is refreshed
    }
}

TEST_F(UserCenter, NicknameEditRefusedOrUnsentKeepsTheStoredName) {
    struct Case {
        const char* name;
        Reply reply;
        std::string toast;
    } cases[] = {
        {"code 400", Reply::Json(R"({"code":400,"message":"昵称重复"})"), "信息修改失败"},
        {"not an envelope", Reply::Json("[]"), "信息修改失败"},
        {"HTTP 500", Reply::Status(500), "连接服务器失败。原因：HTTP/1.1 500 Internal Server Error"},
    };
    Open();
    ASSERT_TRUE(Requested(kUser, 1));
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.On("POST", kEdit, c.reply);
        centre->EditNameClick();
        InputOf(dialog)->SetText("新名字");
        // Sends the edit directly, without the confirm button; the text still comes from the
        // dialog's input.
        centre->RequestUserNameEdit();
        ASSERT_TRUE(Toasted(c.toast));
        EXPECT_EQ(PlayerPrefs::GetString(G::KEY_USER_NICKNAME), "x");
    }
    server.Stop();
    centre->RequestUserNameEdit();
    // With the server stopped there is no status line to quote. The toast must begin with the
    // fixed prefix, carry some reason after it, and not mention HTTP. The exact reason is left
    // open.
    ASSERT_TRUE(app.RunUntil([&] { return Toast::Last().rfind("连接服务器失败。原因：", 0) == 0 &&
                                          Toast::Last().size() > std::string("连接服务器失败。原因：").size() &&
                                          Toast::Last().find("HTTP") == std::string::npos; }));
    EXPECT_EQ(PlayerPrefs::GetString(G::KEY_USER_NICKNAME), "x");
}

TEST_F(UserCenter, LogoutAsksFirst) {
    Open();
    ASSERT_TRUE(Requested(kUser, 1));
    centre->logoutButton->Click();
    ASSERT_TRUE(Shown(dialog));
    EXPECT_EQ(dialog->GetText(), "是否登出账号？");
    EXPECT_FALSE(InputOf(dialog)->gameObject()->activeSelf());
    ClickCancel(app.player(), dialog);
    EXPECT_FALSE(Shown(dialog));
    // Gives a logout that was wrongly started by the cancel button time to show its effects.
    app.RunFor(0.2);
    EXPECT_EQ(PlayerPrefs::GetString(G::KEY_USER_TOKEN), "tok");
    EXPECT_TRUE(centre->gameObject()->activeSelf());

    centre->logoutClick();
    ClickConfirm(app.player(), dialog);
    // These checks come before the app runs on, while the panel still exists; only the login scene
    // is awaited.
    EXPECT_FALSE(PlayerPrefs::HasKey(G::KEY_USER_TOKEN));
    EXPECT_FALSE(centre->gameObject()->activeSelf());
    EXPECT_EQ(Toast::Last(), "登出成功");
    app.RunFor(0.1);
    EXPECT_TRUE(InLoginScene());
}

TEST_F(UserCenter, LogoutUserClosesAClosedPanelToo) {
    // The panel was never opened in this test. Logging out must work all the same, and the zero
    // count shows that no record was fetched on the way.
    centre->logoutUser();
    EXPECT_FALSE(centre->gameObject()->activeSelf());
    EXPECT_FALSE(PlayerPrefs::HasKey(G::KEY_USER_TOKEN));
    EXPECT_EQ(server.Count(kUser), 0);
}

TEST_F(UserCenter, SignInToastsTheServersMessage) {
    // A refusal such as code 400 still toasts the server's own message. The fixed network text is
    // for replies that fail at the HTTP level or never arrive.
    struct Case {
        const char* name;
        Reply reply;
        std::string toast;
    } cases[] = {
        {"counted", Reply::Json(R"({"code":200,"message":"签到成功，积分+5"})"), "签到成功，积分+5"},
        {"already signed", Reply::Json(R"({"code":400,"message":"今日已签到"})"), "今日已签到"},
        {"HTTP 500", Reply::Status(500), "签到失败，请检查网络"},
    };
    app.RunFor(0.1);  // Start binds the button
    int count = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.On("GET", kSign, c.reply);
        sign->signButton->Click();
        ASSERT_TRUE(Requested(kSign, ++count));
        ASSERT_TRUE(Toasted(c.toast));
        EXPECT_EQ(server.Last(kSign).Header("Authori-zation"), "tok");
    }
    server.Stop();
    // The last row already left the failure text as the latest toast. The "-" covers it, so the
    // check below passes only on a new toast.
    Toast::Show("-");
    sign->signButton->Click();
    EXPECT_TRUE(Toasted("签到失败，请检查网络"));
}

TEST_F(UserCenter, FeedbackNeedsTheAppInformation) {
    app.RunFor(0.1);
    feedbackButton->Click();
    EXPECT_EQ(Toast::Last(), "未请求到服务端数据，请稍后再试...");
    EXPECT_FALSE(Shown(feedbackDialog));

    // App information without a feedback part is treated like no information: a second toast and
    // no dialog.
    ParloraSettings::appInfoResponse = AppInfoResponse{"help", "song", std::nullopt};
    feedbackButton->Click();
    EXPECT_EQ(Toast::Shown().size(), 2u);
    EXPECT_FALSE(Shown(feedbackDialog));

    ParloraSettings::appInfoResponse->feedback = AppInfoFeedback{"加入反馈群？", "https://qun.example.org/g"};
    feedbackButton->Click();
    ASSERT_TRUE(Shown(feedbackDialog));
    EXPECT_EQ(feedbackDialog->GetText(), "加入反馈群？");
    ClickConfirm(app.player(), feedbackDialog);
    EXPECT_FALSE(Shown(feedbackDialog));
    EXPECT_EQ(OpenedUrls(), std::vector<std::string>{"https://qun.example.org/g"});

    // Confirming this link opens nothing: the list keeps its one earlier entry, and the link is
    // written to the log.
    ParloraSettings::appInfoResponse->feedback->qq_group = "javascript:alert(1)";
    feedbackButton->Click();
    ClickConfirm(app.player(), feedbackDialog);
    EXPECT_EQ(OpenedUrls().size(), 1u);
    EXPECT_TRUE(log.Contains("javascript:alert(1)"));
}

// The login panel against the fake back-end: form checks, the SMS-code countdown, the login and
// the agreement pages.
#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "TestApp.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Services.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "engine/Toggle.h"
#include "scenes/LoginScene.h"
#include "shell/GlobalConstants.h"
#include "shell/LoginScript.h"

namespace {

const char* kSendCode = "/api/front/phone/sendCode";
const char* kLogin = "/api/front/login/mobile";
const char* kAgreement = "/api/front/app/info/agreement";

// Runs the real login scene against the fake server. The main scene is replaced by a counter, so a
// test can see that a login went through without building it.
class Login : public ::testing::Test {
protected:
    FakeBackend server;
    // Must stay declared after the server, because members are initialised in this order and the
    // base address is read from it. Destruction runs the other way round, so the app goes first.
    TestApp app{server.BaseUrl()};
    LoginScript* login = nullptr;
    int mainLoads = 0;

    void SetUp() override {
        engine::SceneManager::RegisterBuilder("Scenes/LoginScene", [](engine::Scene& s) { LoginScene::Build(s); });
        engine::SceneManager::RegisterBuilder("Scenes/SampleScene", [this](engine::Scene&) { ++mainLoads; });
    }
    // Loads the scene, looks up the panel and runs one frame so its components can start. The
    // pointer belongs to that scene and has to be looked up again after another load.
    void Open() {
        app.LoadScene("Scenes/LoginScene");
        login = app.Find<LoginScript>("Canvas/LoginPanel");
        app.Step(0.02);
    }
    engine::InputField* Phone() { return login->usernameInput.get(); }
    engine::InputField* Code() { return login->codeInput.get(); }
    std::string SendText() { return app.Find<engine::Text>("Canvas/LoginPanel/SendCodeButton/Text")->text; }
    std::string Error() { return login->errorText->text; }
    void Fill(const std::string& phone, const std::string& code, bool agree = true) {
        Phone()->SetText(phone);
        Code()->SetText(code);
        login->agreementToggle->SetIsOn(agree);
    }
    bool WaitForRequests(const char* path, int n) {
        // Waits for exactly n requests since the server started, not since the last call. Tests
        // that loop therefore pass a running total.
        return app.RunUntil([&] { return server.Count(path) == n; }, 600);
    }
};

}  // namespace

TEST_F(Login, TheFormIsCheckedBeforeAnythingIsSent) {
    Open();
    struct Case {
        const char* phone;
        const char* code;
        bool agree;
        const char* error;  // nullptr: the toast below
    };
    // Each row breaks one rule and keeps the rest valid, so the message shows which check fired.
    // The phone number is not trimmed: a leading space makes it wrong. A number starting with 2 or
    // having ten digits fails as well.
    const Case cases[] = {
        {"13800000000", "123456", false, nullptr},
        {"", "123456", true, "异常: 登录信息不全"},
        {"13800000000", "", true, "异常: 登录信息不全"},
        {" 13800000000", "123456", true, "请输入正确的手机号码"},
        {"23800000000", "123456", true, "请输入正确的手机号码"},
        {"1380000000", "123456", true, "请输入正确的手机号码"},
        {"13800000000", "12345", true, "请输入正确的六位数字验证码"},
        {"13800000000", "12345a", true, "请输入正确的六位数字验证码"},
        {"13800000000", "1234567", true, "请输入正确的六位数字验证码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.phone) + "/" + c.code);
        Fill(c.phone, c.code, c.agree);
        // Old text is put in first, so a message left over from the previous row cannot pass as
        // the new one.
        login->errorText->text = "old";
        login->loginButton->Click();
        // The missing agreement is reported as a toast, the other rows in the panel's error text.
        if (c.error) EXPECT_EQ(Error(), c.error);
        else EXPECT_EQ(engine::Toast::Last(), "请先勾选同意用户相关协议");
    }
    struct SendCase {
        const char* phone;
        const char* error;
    };
    for (const auto& c : {SendCase{"", "请输入手机号码"}, SendCase{"1380000000x", "请输入正确的手机号码"}}) {
        Phone()->SetText(c.phone);
        login->sendCodeButton->Click();
        EXPECT_EQ(Error(), c.error);
    }
    // Gives a request sent by mistake time to reach the server before the counts are read.
    app.RunFor(0.5);
    EXPECT_EQ(server.Count(kLogin), 0);
    EXPECT_EQ(server.Count(kSendCode), 0);
    EXPECT_TRUE(LoginScript::IsVerificationCodeValid("000000"));
}

TEST_F(Login, SendCodeRepliesThatAreNoSuccessGiveTheButtonBackAtOnce) {
    struct Case {
        const char* name;
        Reply reply;
        const char* error;
    };
    // The refusal comes first on purpose: it leaves a message behind, which the next row expects
    // to be gone. Only a reply with a readable message shows text; a dropped connection, an error
    // status or an unreadable body leaves it empty.
    const Case cases[] = {
        {"refused", Reply::Json(R"({"code":400,"message":"手机号已被限制"})"), "手机号已被限制"},
        {"down", Reply::Drop(), ""},
        {"500", Reply::Status(500), ""},
        {"empty", Reply::Text(""), ""},
        {"not JSON", Reply::Text("<html>busy</html>", "text/html"), ""},
    };
    Open();
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.On("POST", kSendCode, c.reply);
        Phone()->SetText("13800000000");
        login->sendCodeButton->Click();
        // The button goes off within the click itself, before any reply, so a second tap cannot
        // start another request.
        EXPECT_FALSE(login->sendCodeButton->interactable);
        ASSERT_TRUE(WaitForRequests(kSendCode, ++sent));
        // The request count rises when the server receives the call, but the button comes back
        // only after the reply is handled, so this needs its own wait.
        ASSERT_TRUE(app.RunUntil([&] { return login->sendCodeButton->interactable; }, 600));
        EXPECT_FALSE(login->countdownRunning);
        EXPECT_EQ(Error(), c.error);
        EXPECT_EQ(SendText(), "验证码");
    }
}

TEST_F(Login, TheCountdownIgnoresTapsAndResumesWhereItWasLeft) {
    server.On("POST", kSendCode, Reply::Json(R"({"code":200,"message":"ok"})"));
    Open();
    Phone()->SetText("13800000000");
    login->sendCodeButton->Click();
    // The label reaches 60s only after the successful reply, so the countdown is measured from
    // here.
    ASSERT_TRUE(app.RunUntil([&] { return SendText() == "60s"; }, 600));
    app.RunFor(23.2);
    // 60 - 23.2 leaves 36.8 seconds, and the label rounds up to 37.
    EXPECT_EQ(SendText(), "37s");
    login->SendCode();  // a tap that reaches the panel while the button is off
    app.RunFor(0.1);
    EXPECT_EQ(server.Count(kSendCode), 1);

    login->gameObject()->SetActive(false);
    // These ten seconds pass while the panel is inactive and are not taken off the countdown, so
    // it shows 37s again afterwards.
    app.RunFor(10);
    login->gameObject()->SetActive(true);
    EXPECT_EQ(SendText(), "37s");
    // Active time is now 23.2 + 0.1 + 36.5 = 59.8 seconds. The remaining 0.2 still shows as 1s,
    // and the next second ends the countdown.
    app.RunFor(36.5);
    EXPECT_EQ(SendText(), "1s");
    app.RunFor(1.0);
    EXPECT_EQ(SendText(), "验证码");
    EXPECT_TRUE(login->sendCodeButton->interactable);
    // The remaining time is set back to its full value, so the next code starts from 60 again.
    EXPECT_EQ(login->countdownTime, 60.0f);
}

TEST_F(Login, LoginFailuresShowTheirErrorAndASecondTapWhilePendingSendsNothing) {
    Open();
    struct Case {
        const char* name;
        Reply reply;
        const char* error;
    };
    const Case cases[] = {
        {"no token", Reply::Json(R"({"code":500,"message":"验证码错误","data":{}})"), "ERROR: 验证码错误"},
        {"500", Reply::Status(500), "ERROR: "},
        {"not JSON", Reply::Text("oops"), "ERROR: "},
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The delay keeps the first login pending while the second click arrives. Without it the
        // reply could be handled too early to prove anything.
        server.On("POST", kLogin, Reply(c.reply).Delay(0.2));
        Fill("13800000000", "123456");
        login->loginButton->Click();
        login->loginButton->Click();
        ASSERT_TRUE(WaitForRequests(kLogin, ++sent));
        ASSERT_TRUE(app.RunUntil([&] { return !login->loginPending(); }, 600));
        // Compares the beginning only, because the text after the prefix is not fixed for a bad
        // status or an unreadable body.
        EXPECT_EQ(Error().rfind(c.error, 0), 0u) << Error();
        // Checked after the login has ended, so a request from the second click would have been
        // counted.
        EXPECT_EQ(server.Count(kLogin), sent);
    }
    EXPECT_EQ(mainLoads, 0);
    // A failed login must not store a token.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GlobalConstants::KEY_USER_TOKEN));
}

TEST_F(Login, LogoutGoesBackToTheLoginSceneWithTheLastNumber) {
    server.On("POST", kLogin, Reply::Json(R"({"code":200,"message":"","data":{"token":"t","nikeName":"n"}})"));
    Open();
    Fill("13800000000", "654321");
    login->loginButton->Click();
    ASSERT_TRUE(app.RunUntil([&] { return mainLoads == 1; }, 600));
    // The main scene's logout button.
    engine::PlayerPrefs::DeleteKey(GlobalConstants::KEY_USER_TOKEN);
    // This component sits on a bare object without any of the login panel's widgets, so logging
    // out must work without them.
    engine::GameObject::Create("LogoutButton")->AddComponent<LoginScript>()->LogoutGame();
    app.RunFor(0.1);
    // The scene was loaded anew, so the earlier pointer must not be used any more.
    login = app.Find<LoginScript>("Canvas/LoginPanel");
    ASSERT_NE(login, nullptr);
    // The field was filled by the scene itself: the number from the successful login outlives the
    // logout, though the token does not.
    EXPECT_EQ(Phone()->text(), "13800000000");
    // Logging out also resets the remembered character to -1, so the next user does not inherit
    // it.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GlobalConstants::KEY_LAST_NPC_ID), -1);
}

TEST_F(Login, OnlyWebAddressesFromTheServerReplaceAndOpenTheAgreements) {
    // The message field is a string that itself holds JSON, so it has to be parsed a second time
    // to reach the two addresses.
    server.On("GET", kAgreement,
              Reply::Json(R"({"code":200,"message":"{\"user_service\":\"https://h/terms\",\"user_privacy\":\"\"}"})"));
    Open();
    ASSERT_TRUE(WaitForRequests(kAgreement, 1));
    ASSERT_TRUE(app.RunUntil([&] { return login->_userServiceUrl == "https://h/terms"; }, 600));
    // The agreements are fetched before anyone is logged in, so the request carries no token
    // header.
    EXPECT_FALSE(server.Last(kAgreement).Header("Authori-zation"));
    // An empty address from the server does not replace the built-in one.
    EXPECT_EQ(login->_userPrivacyUrl, std::string(PARLORA_MAKER_WEB_HOST) + "/agreement/user-privacy.html");

    // The recorder takes the place of the system browser and keeps the addresses it was asked to
    // open.
    auto browser = std::make_shared<engine::IBrowser::Recorder>();
    engine::Services::Set<engine::IBrowser>(browser);
    app.Find<engine::Button>("Canvas/LoginPanel/UserServiceButton")->Click();
    // Set directly to test the check at opening time, which is separate from the one applied to
    // the server's reply.
    login->_userPrivacyUrl = "file:///data/secret";
    app.Find<engine::Button>("Canvas/LoginPanel/UserPrivacyButton")->Click();
    // The scheme is compared without regard to case, so this address is opened.
    login->_userPrivacyUrl = "HTTP://h/privacy";
    login->OpenUserPrivacyUrl();
    // Two entries for three attempts: the file address was dropped.
    EXPECT_EQ(browser->opened, (std::vector<std::string>{"https://h/terms", "HTTP://h/privacy"}));
}

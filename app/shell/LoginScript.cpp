#include "shell/LoginScript.h"

#include <cmath>
#include <regex>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Toast.h"
#include "engine/WebRequest.h"
#include "shell/GlobalConstants.h"
#include "shell/RequestUtil.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"
#include "shell/StringUtil.h"

using engine::Debug;

namespace {

bool IsWebAddress(const std::string& url) {
    auto lower = url.substr(0, 8);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace

void LoginScript::Start() {
    if (engine::PlayerPrefs::HasKey(GlobalConstants::KEY_LOGIN_ACCOUNT) && usernameInput)
        usernameInput->SetText(engine::PlayerPrefs::GetString(GlobalConstants::KEY_LOGIN_ACCOUNT));

    auto token = engine::PlayerPrefs::GetString(GlobalConstants::KEY_USER_TOKEN, std::nullopt);
    if (token && !token->empty()) {
        Debug::Log("token != null. try to RequestUserInfo");
        engine::Ref<LoginScript> self(this);
        RequestUtil::RequestUserInfo(
            this,
            [self](const UserResponse& response) {
                Debug::Log("RequestUserInfo return success.response.code=" + std::to_string(response.code));
                if (response.code == 200 && self) self->LoginGame();
            },
            [](const std::string& error) { Debug::Log("RequestUserInfo return error.response.error=" + error); });
    }

    engine::Ref<LoginScript> self(this);
    if (loginButton) loginButton->onClick.AddListener([self] { if (self) self->Login(); });
    if (sendCodeButton) sendCodeButton->onClick.AddListener([self] { if (self) self->SendCode(); });
    RequestAgreementUrl();
}

void LoginScript::OnEnable() {
    Debug::Log("LoginPanel is active");
    if (countdownRunning) StartCoroutine(Countdown());
}

void LoginScript::OnDisable() { Debug::Log("LoginPanel is inactive"); }

void LoginScript::SetError(const std::string& text) {
    if (errorText) errorText->text = text;
}

void LoginScript::SetSendCodeText(const std::string& text) {
    if (!sendCodeButton) return;
    if (auto* label = sendCodeButton->GetComponentInChildren<engine::Text>(true)) label->text = text;
}

void LoginScript::EnableSendCode() {
    countdownRunning = false;
    if (sendCodeButton) sendCodeButton->interactable = true;
}

bool LoginScript::IsVerificationCodeValid(const std::string& code) {
    static const std::regex pattern(verificationCodePattern);
    return std::regex_match(code, pattern);
}

// ---- send code ----

void LoginScript::SendCode() {
    const std::string phone = usernameInput ? usernameInput->text() : "";
    SetError("");
    if (phone.empty()) {
        SetError("请输入手机号码");
        return;
    }
    if (!StringUtil::IsChinaPhoneNumber(phone)) {
        SetError("请输入正确的手机号码");
        return;
    }
    if (countdownRunning) {
        Debug::Log("Please wait for the countdown to finish");
        return;
    }
    countdownRunning = true;
    if (sendCodeButton) sendCodeButton->interactable = false;
    StartCoroutine(SendCodeRequest(phone));
}

engine::Routine LoginScript::SendCodeRequest(std::string phone) {
    auto request = ServerRequest::PostEmpty(
        ServerRequest::Url(ParloraSettings::SEND_CODE_URL, {{"phone", ServerRequest::EscapeQueryValue(phone)}}),
        {.withToken = false});
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        Debug::Log("Send code request error: " + request.error());
        EnableSendCode();
        co_return;
    }
    auto reply = engine::json::Read<ResponseData>(request.text());
    if (!reply) {
        // An empty or unreadable reply is no answer: as a failed transfer.
        Debug::Log("Send code request error: " + RequestUtil::kUnreadableReply);
        EnableSendCode();
        co_return;
    }
    if (reply->code >= 200 && reply->code <= 299) {
        StartCoroutine(Countdown());
    } else {
        SetError(reply->message);
        EnableSendCode();
    }
}

engine::Routine LoginScript::Countdown() {
    if (sendCodeButton) sendCodeButton->interactable = false;
    while (countdownTime > 0.0f) {
        SetSendCodeText(std::to_string(static_cast<int>(std::lround(countdownTime))) + "s");
        co_await engine::WaitForSeconds{1.0f};
        countdownTime -= 1.0f;
    }
    SetSendCodeText(GlobalConstants::KEY_TEXT_SENDCODE);
    EnableSendCode();
    countdownTime = 60.0f;
}

// ---- login ----

void LoginScript::Login() {
    if (loginPending_) return;
    SetError("");
    if (!agreementToggle || !agreementToggle->isOn()) {
        engine::Toast::Show("请先勾选同意用户相关协议");
        return;
    }
    const std::string code = codeInput ? codeInput->text() : "";
    const std::string phone = usernameInput ? usernameInput->text() : "";
    if (code.empty() || phone.empty()) {
        SetError("异常: 登录信息不全");
        return;
    }
    if (!StringUtil::IsChinaPhoneNumber(phone)) {
        SetError("请输入正确的手机号码");
        return;
    }
    if (!IsVerificationCodeValid(code)) {
        SetError("请输入正确的六位数字验证码");
        return;
    }
    loginPending_ = true;
    StartCoroutine(LoginRequest(phone, code));
}

engine::Routine LoginScript::LoginRequest(std::string phone, std::string code) {
    // The pending flag clears however the routine ends (also when it is stopped).
    struct Pending {
        engine::Ref<LoginScript> owner;
        ~Pending() {
            if (owner) owner->loginPending_ = false;
        }
    } pending{engine::Ref<LoginScript>(this)};
    LoginData body{phone, code, ParloraSettings::PLAT_ANDROID};
    auto request = ServerRequest::PostRecord(ParloraSettings::LOGIN_URL, body, {.withToken = false});
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        Debug::Log("Login request error: " + request.error());
        SetError("ERROR: " + request.error());
        co_return;
    }
    auto reply = engine::json::Read<LoginResponse>(request.text());
    if (reply && !reply->data.token.empty()) {
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, reply->data.token);
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_NICKNAME, reply->data.nikeName);
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_LOGIN_ACCOUNT, phone);
        engine::PlayerPrefs::Save();
        if (codeInput) codeInput->SetText("");
        EnableSendCode();
        LoginGame();
        CloseClick();
        engine::Toast::Show(GlobalConstants::MSG_LOGIN_SUCCESS);
        co_return;
    }
    Debug::Log("Login response error: no token field");
    SetError("ERROR: " + (reply ? reply->message : std::string()));
}

// ---- scenes ----

void LoginScript::LoginGame() {
    // A single load replaces the login scene.
    engine::SceneManager::LoadScene(MainScene());
}

void LoginScript::LogoutGame() {
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_LAST_NPC_ID, -1);
    engine::SceneManager::LoadScene(LoginScene());
}

void LoginScript::CloseClick() { gameObject()->SetActive(!gameObject()->activeSelf()); }

// ---- agreements ----

void LoginScript::RequestAgreementUrl() { StartCoroutine(GetAgreementUrl()); }

engine::Routine LoginScript::GetAgreementUrl() {
    auto request = ServerRequest::Get(ParloraSettings::APP_USER_AGREEMENT, {.withToken = false});
    co_await request.Send();
    if (!ServerRequest::NoConnectionError(request)) {
        Debug::Log("GetAgreementUrl Error: " + request.error());
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    Debug::Log("GetAgreementUrl Success: " + request.text());
    if (!reply) co_return;
    auto agreements = engine::json::Read<UserAgreements>(reply->message);
    if (!agreements) co_return;
    if (!agreements->user_service.empty()) _userServiceUrl = agreements->user_service;
    if (!agreements->user_privacy.empty()) _userPrivacyUrl = agreements->user_privacy;
}

void LoginScript::OpenAgreement(const std::string& url) {
    // Only web pages: the address comes from the server.
    if (!IsWebAddress(url)) {
        Debug::LogWarning("agreement address is no web page: " + url);
        return;
    }
    engine::Application::OpenURL(url);
}

void LoginScript::OpenUserServiceUrl() { OpenAgreement(_userServiceUrl); }

void LoginScript::OpenUserPrivacyUrl() { OpenAgreement(_userPrivacyUrl); }

// ---- 2D ----

void TailPanelScript::Start() {
    if (!_3DButton) return;
    _3DButton->onClick.AddListener([] { engine::SceneManager::LoadScene("Scenes/SampleScene"); });
}

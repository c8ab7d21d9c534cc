#pragma once
// Phone-number sign-in with an SMS code, and the switch from the login scene to the main scene.

#include <string>

#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/Json.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "shell/ParloraSettings.h"

struct LoginData {
    std::string phone;
    std::string captcha;
    std::string plat;
};
JSON_RECORD(LoginData, phone, captcha, plat)

struct LoginResponseData {
    std::string token;
    int uid = 0;
    std::string nikeName;
    std::string phone;
    std::string email;
};
JSON_RECORD(LoginResponseData, token, uid, nikeName, phone, email)

struct LoginResponse {
    int code = 0;
    std::string message;
    LoginResponseData data;
};
JSON_RECORD(LoginResponse, code, message, data)

// The document inside the agreement reply's message.
struct UserAgreements {
    std::string user_privacy;
    std::string user_service;
};
JSON_RECORD(UserAgreements, user_privacy, user_service)

class LoginScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::InputField> usernameInput;
    engine::Ref<engine::InputField> codeInput;
    engine::Ref<engine::Button> loginButton;
    engine::Ref<engine::Button> sendCodeButton;  // its child text shows the countdown
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> switchLoginButton;
    engine::Ref<engine::Text> errorText;  // may be absent
    engine::Ref<engine::Toggle> agreementToggle;
    float countdownTime = 60.0f;
    bool countdownRunning = false;
    std::string _userServiceUrl = std::string(PARLORA_MAKER_WEB_HOST) + "/agreement/user-service.html";
    std::string _userPrivacyUrl = std::string(PARLORA_MAKER_WEB_HOST) + "/agreement/user-privacy.html";

    static inline const std::string verificationCodePattern = "^\\d{6}$";

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Login();
    void SendCode();
    void LoginGame();
    void LogoutGame();
    void CloseClick();
    void switchLoginButtonClick() {}
    void RequestAgreementUrl();
    void OpenUserServiceUrl();
    void OpenUserPrivacyUrl();
    static bool IsVerificationCodeValid(const std::string& code);

    // A login request is on its way.
    bool loginPending() const { return loginPending_; }

protected:
    virtual std::string MainScene() const { return "Scenes/SampleScene"; }
    virtual std::string LoginScene() const { return "Scenes/LoginScene"; }

private:
    engine::Routine SendCodeRequest(std::string phone);
    engine::Routine Countdown();
    engine::Routine LoginRequest(std::string phone, std::string code);
    engine::Routine GetAgreementUrl();
    void SetError(const std::string& text);
    void EnableSendCode();
    void SetSendCodeText(const std::string& text);
    static void OpenAgreement(const std::string& url);

    bool loginPending_ = false;
};

// The twin of the 2D scenes: the same panel switching between the 2D scenes.
class LoginScript2D : public LoginScript {
protected:
    std::string MainScene() const override { return "Scenes/SampleScene2D"; }
    std::string LoginScene() const override { return "Scenes/LoginScene2D"; }
};

// A button that leaves the 2D main scene for the 3D one.
class TailPanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> _3DButton;
    void Start() override;
};

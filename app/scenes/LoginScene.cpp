/*
 * Builds the sign-in scene in code: a tagged camera, then a canvas holding one panel whose
 * LoginScript is given its inputs, buttons, error text and agreement toggle. Build runs the steps
 * in order and passes their results along in Parts. The layout pass comes last because it works on
 * the finished canvas.
 */
#include "scenes/LoginScene.h"

#include "scenes/Layout.h"

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/InputField.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "shell/GlobalConstants.h"

using engine::GameObject;

namespace LoginScene {

namespace {

template <class T>
T* Widget(engine::Scene& scene, const std::string& name, GameObject* parent) {
    return scene.CreateObject(name, parent->transform())->AddComponent<T>();
}

engine::Button* LabelledButton(engine::Scene& scene, const std::string& name, const std::string& label, GameObject* parent) {
    auto* button = Widget<engine::Button>(scene, name, parent);
    Widget<engine::Text>(scene, "Text", button->gameObject())->text = label;
    return button;
}

}  // namespace

Parts Build(engine::Scene& scene) {
    engine::BuildScope scope;
    Parts parts;
    BuildCamera(scene, parts);
    BuildLoginPanel(scene, parts);
    SceneLayout::Login(parts.canvas);
    return parts;
}

void BuildCamera(engine::Scene& scene, Parts& /*parts*/) {
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<engine::Camera>();
}

// Sets parts.canvas and parts.login. Build hands parts.canvas to the layout pass, so this has to
// run first.
void BuildLoginPanel(engine::Scene& scene, Parts& parts) {
    parts.canvas = scene.CreateObject("Canvas");
    parts.canvas->AddComponent<engine::Canvas>();
    GameObject* panel = scene.CreateObject("LoginPanel", parts.canvas->transform());
    auto* login = panel->AddComponent<LoginScript>();
    parts.login = login;

    login->usernameInput = Widget<engine::InputField>(scene, "UsernameInput", panel);
    login->codeInput = Widget<engine::InputField>(scene, "CodeInput", panel);
    login->sendCodeButton = LabelledButton(scene, "SendCodeButton", GlobalConstants::KEY_TEXT_SENDCODE, panel);
    login->loginButton = LabelledButton(scene, "LoginButton", "登录", panel);
    login->closeButton = LabelledButton(scene, "CloseButton", "", panel);
    login->switchLoginButton = LabelledButton(scene, "SwitchLoginButton", "", panel);
    login->errorText = Widget<engine::Text>(scene, "ErrorText", panel);
    login->agreementToggle = Widget<engine::Toggle>(scene, "AgreementToggle", panel);

    // The click handlers capture this reference by value and test it on each click, so a click
    // that finds it empty does nothing.
    engine::Ref<LoginScript> self(login);
    // Close and switch get their handlers here. The send-code and login buttons are stored on the
    // script without a listener from this builder.
    login->closeButton->onClick.AddListener([self] { if (self) self->CloseClick(); });
    login->switchLoginButton->onClick.AddListener([self] { if (self) self->switchLoginButtonClick(); });
    // The two agreement buttons are not stored on the script, so these listeners are their link to
    // it.
    LabelledButton(scene, "UserServiceButton", "用户协议", panel)->onClick.AddListener([self] {
        if (self) self->OpenUserServiceUrl();
    });
    LabelledButton(scene, "UserPrivacyButton", "隐私政策", panel)->onClick.AddListener([self] {
        if (self) self->OpenUserPrivacyUrl();
    });
}

}  // namespace LoginScene

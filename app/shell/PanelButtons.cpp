#include "shell/PanelButtons.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/InputField.h"
#include "engine/PlayerPrefs.h"
#include "engine/Toast.h"
#include "engine/Window.h"
#include "shell/GlobalConstants.h"

namespace {

// Runs `fn` on `self` for each click of the button on the same object.
template <class T> void OnOwnClick(T* self, void (T::*fn)()) {
    auto* button = self->template GetComponent<engine::Button>();
    if (!button) return;
    engine::Ref<T> ref(self);
    button->onClick.AddListener([ref, fn] {
        if (ref) (ref.get()->*fn)();
    });
}

void Toggle(engine::GameObject* go) {
    if (go) go->SetActive(!go->activeSelf());
}

}  // namespace

void CloseBtnScript::Start() {
    if (!closeBtn) return;
    engine::Ref<CloseBtnScript> self(this);
    closeBtn->onClick.AddListener([self] {
        if (self && self->targetObject) self->targetObject->SetActive(false);
    });
}

void CopyButtonScript::Start() { OnOwnClick(this, &CopyButtonScript::OnCopy); }

void CopyButtonScript::OnCopy() {
    if (!copyText) return;
    if (copyText->text.empty()) {
        engine::Toast::Show("复制对话内容不能为空");
        return;
    }
    engine::Window::SetClipboardText(copyText->text);
    engine::Toast::Show("对话内容已复制到粘贴板");
}

void FunPanelButtonScript::Start() { OnOwnClick(this, &FunPanelButtonScript::OnFunButtonClick); }

void FunPanelButtonScript::OnFunButtonClick() {
    Toggle(funPanel.get());
    if (autoHide && hidePanel) hidePanel->SetActive(false);
}

void FunPanelArrayButtonScript::Start() { OnOwnClick(this, &FunPanelArrayButtonScript::OnFunButtonClick); }

void FunPanelArrayButtonScript::OnFunButtonClick() {
    for (auto& panel : funPanelArray) {
        if (!panel) continue;
        engine::Debug::Log("OnFunButtonClick funPanel:" + panel->name);
        panel->SetActive(true);
    }
    if (autoHide && hidePanel) hidePanel->SetActive(false);
}

void SettingButtonScript::Start() {
    if (settingContent) settingContent->SetActive(false);
    OnOwnClick(this, &SettingButtonScript::OnSettingButtonClick);
}

void SettingButtonScript::OnSettingButtonClick() { Toggle(settingContent.get()); }

void SettingArrayButtonScript::Start() {
    for (auto& go : settingArray)
        if (go) go->SetActive(false);
    OnOwnClick(this, &SettingArrayButtonScript::OnSettingButtonClick);
}

void SettingArrayButtonScript::OnSettingButtonClick() {
    for (auto& go : settingArray) Toggle(go.get());
}

void MutualObjects::OnEnable() {
    for (auto& go : mutualObjectArray)
        if (go && go.get() != gameObject()) go->SetActive(false);
}

void NewProgressBar::Awake() {
    auto* image = GetComponent<engine::Image>();
    if (!image) return;
    image->type = engine::Image::Type::Filled;
    image->fillMethod = engine::Image::FillMethod::Horizontal;
    image->fillOrigin = 0;
    image->fillAmount = 1.0f;
}

void NewProgressBar::SetProgressValue(float value) {
    if (auto* image = GetComponent<engine::Image>()) image->fillAmount = std::clamp(value, 0.0f, 1.0f);
}

void InputFiledClear::Start() {
    if (!ClearButton) return;
    engine::Ref<InputFiledClear> self(this);
    ClearButton->onClick.AddListener([self] {
        if (self) self->ClearText();
    });
}

void InputFiledClear::ClearText() {
    if (auto* field = GetComponent<engine::InputField>()) field->SetText("");
}

void TipsPanelScript::Start() {
    if (engine::PlayerPrefs::GetInt(GlobalConstants::KEY_TIPS_PANEL_HIDE, 0) == 1) gameObject()->SetActive(false);
    OnOwnClick(this, &TipsPanelScript::NPCOnClick);
}

void TipsPanelScript::NPCOnClick() {
    engine::PlayerPrefs::SetInt(GlobalConstants::KEY_TIPS_PANEL_HIDE, 1);
    gameObject()->SetActive(false);
}

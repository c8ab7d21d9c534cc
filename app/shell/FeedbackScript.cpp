/*
 * A click shows the feedback text held in ParloraSettings, or a toast while there is none;
 * confirming opens the group address. No request is made here.
 */
#include "shell/FeedbackScript.h"

#include "engine/Button.h"
#include "engine/Toast.h"
#include "shell/ParloraSettings.h"
#include "shell/SafeBrowser.h"

void FeedbackScript::Start() {
    if (auto* button = gameObject()->GetComponent<engine::Button>())
        button->onClick.AddListener([this] { OnClick(); });
}

void FeedbackScript::OnClick() {
    if (!ParloraSettings::appInfoResponse || !ParloraSettings::appInfoResponse->feedback) {
        engine::Toast::Show("未请求到服务端数据，请稍后再试...");
        return;
    }
    if (selectDialog)
        selectDialog->Show(ParloraSettings::appInfoResponse->feedback->dialog_msg,
                           [self = engine::Ref<FeedbackScript>(this)] { if (self) self->Confirm(); }, nullptr);
}

void FeedbackScript::Confirm() {
    const auto& info = ParloraSettings::appInfoResponse;
    // Tested again because the shared reply may have been replaced while the dialog was open.
    if (info && info->feedback) SafeBrowser::OpenURL(info->feedback->qq_group);
    if (selectDialog) selectDialog->Hide();
}

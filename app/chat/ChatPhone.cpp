/*
 * Opens a hands-free call from a button press: permission first, then a confirmation dialog, then
 * the recorder and the portrait layout. OnPhoneClick asks for the microphone and Update polls for
 * the grant, with isPermissionRequested linking the two.
 */
#include "chat/ChatPhone.h"

#include "chat/ChatSample.h"
#include "chat/VadPlugin.h"
#include "engine/Microphone.h"
#include "engine/Permission.h"
#include "engine/Toast.h"

void ChatPhone::Start() {
    engine::Ref<ChatPhone> self(this);
    if (_phoneBtn) _phoneBtn->onClick.AddListener([self] { if (self) self->OnPhoneClick(); });
}

void ChatPhone::OnPhoneClick() {
    if (isPermissionRequested) {
        engine::Toast::Show("未允许麦克风权限，该功能无法使用，请前往系统设置打开");
        return;
    }
    if (engine::Permission::HasUserAuthorizedPermission(engine::Permission::Microphone)) {
        ShowCallDialog();
    } else {
        engine::Permission::RequestUserPermission(engine::Permission::Microphone);
        isPermissionRequested = true;
    }
}

void ChatPhone::Update() {
    // Clearing the flag shows the dialog once per request rather than on each frame; until the
    // grant comes, further taps get the toast.
    if (isPermissionRequested && engine::Permission::HasUserAuthorizedPermission(engine::Permission::Microphone)) {
        ShowCallDialog();
        isPermissionRequested = false;
    }
}

void ChatPhone::ShowCallDialog() {
    if (!_selectDialog) return;
    engine::Ref<ChatPhone> self(this);
    engine::Ref<SelectDialog> dialog = _selectDialog;
    _selectDialog->Show(
        "是否接通竖屏通话？",
        [self, dialog] {
            if (dialog) dialog->Hide();
            if (self) self->OpenAudioChat();
        },
        [] {});
}

void ChatPhone::OpenAudioChat() {
    // A call that would hear nothing does not open.
    if (!VadPlugin::rendoBridge) {
        engine::Toast::Show("语音通话不可用：未连接语音检测插件");
        return;
    }
    if (engine::Microphone::devices().empty()) {
        engine::Toast::Show("语音通话不可用：未找到麦克风");
        return;
    }
    VadPlugin::StartRecord();
    // The call can open in the middle of a turn, whose startChat ran before the detector was
    // listening; it is paused here instead, and endChat resumes it.
    if (VadPlugin::isVading && _chatSample && _chatSample->isChatting) VadPlugin::Pause();
    if (_rotateScreen) _rotateScreen->SetPortrait();
}

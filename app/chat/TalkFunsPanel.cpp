/*
 * Connects the call screen's buttons to the camera preview and to a hang-up that has to be
 * confirmed.
 */
#include "chat/TalkFunsPanel.h"

#include "chat/VadPlugin.h"

void TalkFunsPanel::Start() {
    engine::Ref<TalkFunsPanel> self(this);
    if (_hangupBtn) _hangupBtn->onClick.AddListener([self] { if (self) self->OnHangup(); });
    if (_cameraBtn)
        _cameraBtn->onClick.AddListener([self] {
            if (self && self->_cameraPreview) self->_cameraPreview->AutoShow();
        });
    if (_cameraSwitchBtn)
        _cameraSwitchBtn->onClick.AddListener([self] {
            if (self && self->_cameraPreview) self->_cameraPreview->SwitchCamera();
        });
}

void TalkFunsPanel::OnHangup() {
    if (!_selectDialog) return;
    engine::Ref<TalkFunsPanel> self(this);
    // Held apart from self, so the dialog closes and recording stops even if this panel is gone by
    // then.
    engine::Ref<SelectDialog> dialog = _selectDialog;
    _selectDialog->Show(
        "是否挂断通话？",
        [self, dialog] {
            if (dialog) dialog->Hide();
            // Must precede the rotation, because ShowPanels reads isVading to choose between the
            // call and chat panels.
            VadPlugin::StopRecord();
            if (self && self->_rotateScreen) self->_rotateScreen->SetLandscape();
        },
        [] {});
}

void TalkFunsPanel::OnDisable() {
    if (_cameraPreview) _cameraPreview->Hide();
}

/*
 * Hooks two buttons up at start: one hands play or stop to the viewer, the other flips the dance
 * panels.
 */
#include "stage/DanceController.h"

void DanceController::Start() {
    if (_playMotion) _playMotion->onClick.AddListener([this] { MotionPlayOrStopAsync(); });
    if (_hideButton) _hideButton->onClick.AddListener([this] { HideDancePanel(); });
}

void DanceController::MotionPlayOrStopAsync() {
    if (_viewerUI) _viewerUI->MotionPlayOrStopAsync();
}

void DanceController::HideDancePanel() {
    // A missing list panel counts as hidden, so the detail panel is then shown.
    const bool show = !(_danceListPanel && _danceListPanel->activeSelf());
    if (_danceListPanel) _danceListPanel->SetActive(show);
    if (_danceDetailPanel) _danceDetailPanel->SetActive(show);
}

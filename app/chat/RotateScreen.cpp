/*
 * Turns the screen between portrait and landscape and shows the canvas that belongs to the new
 * orientation. AutoRotate goes to whichever orientation is not in use. SetPortrait and
 * SetLandscape turn the screen first, then swap the canvases and let ShowPanels choose the panels
 * inside them.
 */
#include "chat/RotateScreen.h"

#include "chat/VadPlugin.h"
#include "engine/Screen.h"
#include "engine/Toast.h"
#include "engine/Transform.h"
#include "shell/GlobalValue.h"
#include "shell/ScreenUtil.h"

namespace {
void SetChildActive(engine::GameObject* canvas, const char* name, bool active) {
    if (!canvas) return;
    if (engine::Transform* child = canvas->transform()->Find(name)) child->gameObject()->SetActive(active);
}
}  // namespace

void RotateScreen::AutoRotate() {
    // Drama mode blocks this toggle alone; direct calls such as the one after a hang-up still turn
    // the screen.
    if (GlobalValue::isDramaMode) {
        engine::Toast::Show("挑战模式无法转屏");
        return;
    }
    if (ScreenUtil::IsLandscape()) SetPortrait();
    else SetLandscape();
}

void RotateScreen::ShowPanels() {
    SetChildActive(chatCanvas.get(), "ChatPanel", true);
    // isVading is read at the moment of the switch, so a later change shows at the next one.
    SetChildActive(chatCanvasPortrait.get(), "ChatPanel", !VadPlugin::isVading);
    SetChildActive(chatCanvasPortrait.get(), "TalkPanel", VadPlugin::isVading);
}

void RotateScreen::SetPortrait() {
    if (GlobalValue::isCaptureMode) return;
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    if (chatCanvas) chatCanvas->SetActive(false);
    if (chatCanvasPortrait) chatCanvasPortrait->SetActive(true);
    ShowPanels();
}

void RotateScreen::SetLandscape() {
    if (GlobalValue::isCaptureMode) return;
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    if (chatCanvas) chatCanvas->SetActive(true);
    if (chatCanvasPortrait) chatCanvasPortrait->SetActive(false);
    ShowPanels();
}

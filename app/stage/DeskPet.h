/*
 * Holds the state and the links that tie the mode together: the window component records geometry,
 * the controller changes the mode, and the buttons and side panel call the controller. The mode
 * flag itself lives in StageModeFlags and is static, so code can read it without a controller.
 * References may be left empty, as the methods check them before use.
 */
#pragma once
// Desk-pet mode: the window layer, the switch of the mode on the main camera, its buttons, the
// portrait side panel and the bloom effect that the mode turns off.
#include <functional>
#include <string>

#include "chat/ChatSample.h"
#include "chat/StageServices.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Shader.h"
#include "engine/Vector2.h"

// The desktop window layer (engine::IDesktopWindow); on the phone its stand-in only records.
class BackGroundSet : public engine::MonoBehaviour {
public:
    // Win32 index, style and flag values written in decimal: WS_EX_LAYERED, 524288, is 0x80000,
    // for example. WS_CAPTION already contains the WS_BORDER bit.
    static constexpr int GWL_EXSTYLE = -20, GWL_STYLE = -16;
    static constexpr int WS_EX_LAYERED = 524288, WS_BORDER = 8388608, WS_CAPTION = 12582912;
    static constexpr int SWP_NOMOVE = 2, SWP_NOSIZE = 1, SWP_SHOWWINDOW = 64;
    static constexpr int LWA_COLORKEY = 1, LWA_ALPHA = 2;
    static constexpr int WS_EX_TRANSPARENT = 32, WS_EX_TOPMOST = 8, WS_EX_TOOLWINDOW = 128, WS_EX_COMPOSITED = 33554432;

    // The last values asked for, not values read back from the window. Until SetDeskPet is called
    // with another size, the controller enters the mode at 400 by 600.
    int currentX = 0, currentY = 0, currentW = 400, currentH = 600;
    bool isWindowTransparent = false;

    void SetDeskPet(int width, int height);
    void DisableDeskPet();
    void SetMouseThrough(bool enable);
    void ScaleWindow(float scale);
    void SetWindowPos(int x, int y);
    void MoveWindowPos(int x, int y);
    // Answers from the recorded position, so a window moved by other means than this component is
    // not noticed.
    engine::Vector2 GetWindowPos() const { return {static_cast<float>(currentX), static_cast<float>(currentY)}; }
    std::string getProductName() const { return "Parlora"; }
};

// The app's bloom post-effect on the main camera; only its switches are kept here.
class Bloom : public engine::MonoBehaviour {
public:
    // Awake looks the shader up by this name; `static inline` lets the string be defined in the
    // header without a second definition elsewhere.
    static inline const std::string m_bloomShaderID = "Custom/Bloom";
    std::shared_ptr<engine::Shader> bloomShader;
    int iterations = 3;
    float blurSpread = 0.6f;
    int downSample = 2;
    float luminanceThreshold = 0.6f;

    void Awake() override;
    void Start() override;
};

// Setting a mode applies its whole state again, so repeating the same call is harmless to the flag
// and the shown objects. Start fills in the camera and window component when they were not
// assigned, and so should run before the first switch.
class CameraClearFlagController : public engine::MonoBehaviour, public StageModeFlags {
public:
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<BackGroundSet> backGroundSet;
    engine::Ref<engine::GameObject> sceneObj, chatCanvas, chatCanvasPortrait;

    void Start() override;
    void SetDeskPetMode(bool isDeskPetMode);
    // Flips the shared flag's current value, so it also follows a change made through another
    // controller.
    void InverseDeskPetMode() { SetDeskPetMode(!s_isDeskPetMode); }
    void HideChatCanvasPortrait();
};

// Its colour mirrors the mode: Tint runs when the button is enabled and after each click. A mode
// change from elsewhere shows at the next of these.
class DeskPetBtnScript : public engine::MonoBehaviour {
public:
    engine::Ref<CameraClearFlagController> cameraClearFlagController;
    void Start() override;
    void OnEnable() override;
    void DeskPetButtonClick();

private:
    void Tint();
};

// Each click turns mouse-through on; it is not a toggle, so turning it off again takes another
// caller of SetMouseThrough.
class MouseThoughButtonClick : public engine::MonoBehaviour {
public:
    engine::Ref<BackGroundSet> backGroundSet;
    void Start() override;
};

// Shown and hidden in turn with the portrait chat panel: opening the chat hides this object, and
// closing the chat shows it again.
class PortraitFunctionPanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<ChatSample> chatSample;
    engine::Ref<engine::GameObject> chatPanelPortrait;
    engine::Ref<CameraClearFlagController> cameraClearFlagController;
    engine::Ref<engine::GameObject> livePanel;
    // May be left empty: HideLivePanel tests it and then just closes the panel.
    std::function<void()> liveLogout;  // the live-room panel's LiveLogout

    void BackToFullMode();
    void Show() { gameObject()->SetActive(true); }
    void Hide() { gameObject()->SetActive(false); }
    void ShowChattingPanelPortrait();
    void HideChattingPanelPortrait();
    void HideLivePanel();
    void ShowLivePanel();
    void HideChatCanvasPortrait();
    void MinimizeWindow() {}
};

// Placed in the scene only.
class CaptureWindow : public engine::MonoBehaviour {};
class DeskPetUIClick : public engine::MonoBehaviour {
public:
    void OnPointerClick() {}
};

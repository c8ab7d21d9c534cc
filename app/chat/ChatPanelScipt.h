#pragma once

#include <memory>

#include "character/GlobalNPCScript.h"
#include "chat/ChatSample.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Text.h"

// A chat panel (landscape or portrait): greets when it opens, exits to the character panel,
// switches speech on and off, opens the screenshot canvas, shows the character's name.
class ChatPanelScipt : public engine::MonoBehaviour {
public:
    // The voice switch: replies are spoken while it is on. Lives for the run, not stored.
    static inline bool isChatVoiceEnable = true;

    engine::Ref<engine::Button> exitButton;
    engine::Ref<engine::Button> voiceButton;
    engine::Ref<engine::Button> captureButton;
    std::shared_ptr<engine::Sprite> voiceEnableIcon;
    std::shared_ptr<engine::Sprite> voiceDisableIcon;
    engine::Ref<ChatSample> chatSample;
    engine::Ref<engine::Text> npcInfoNameText;  // not used by this panel
    engine::Ref<engine::GameObject> portraitFunctionPanelScript;  // not used here
    engine::Ref<engine::GameObject> captureCanvas;
    engine::Ref<engine::GameObject> npcPanel;
    bool isChatPanelPortrait = false;
    engine::Ref<GlobalNPCScript> _globalNPCScript;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void sayHi();
    void ResetAnimator();
    void ExitButtonClick();
    void VoiceButtonClick();
    void CaptureButtonClick();

private:
    engine::Routine ResetAnimatorLater();
};

// The chat panel of the 2D scene.
class ChatPanelScipt2D : public engine::MonoBehaviour {
public:
    static inline bool isChatVoiceEnable = true;  // its own switch; the hub does not read it

    engine::Ref<engine::Button> exitButton;
    engine::Ref<engine::Button> voiceButton;
    std::shared_ptr<engine::Sprite> voiceEnableIcon;
    std::shared_ptr<engine::Sprite> voiceDisableIcon;
    engine::Ref<ChatSample> chatSample;
    engine::Ref<engine::Text> npcInfoNameText;
    engine::Ref<engine::GameObject> portraitFunctionPanelScript;
    bool isChatPanelPortrait = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void sayHi();
    void ResetAnimator();
    void ExitButtonClick();
    void VoiceButtonClick();

private:
    engine::Routine ResetAnimatorLater();
};

#pragma once

#include <memory>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/MonoBehaviour.h"
#include "engine/ScrollRect.h"
#include "chat/ChatSample.h"

// Typed input or push-to-talk input; text at each scene load.
class InputTypeController : public engine::MonoBehaviour {
public:
    static constexpr int INPUTTYPE_TEXT = 0;
    static constexpr int INPUTTYPE_VOICE = 1;
    int inputType = INPUTTYPE_TEXT;

    void ChangeInputType() { inputType = inputType == INPUTTYPE_TEXT ? INPUTTYPE_VOICE : INPUTTYPE_TEXT; }
    void ChangeInputType(int /*type*/) {}
    int GetInputType() const { return inputType; }
};

// The button that switches the input type, and the controls each type shows.
class InputTypeBtnScript : public engine::MonoBehaviour {
public:
    std::shared_ptr<engine::Sprite> textInputSprite;
    std::shared_ptr<engine::Sprite> voiceInputSprite;
    engine::Ref<InputTypeController> inputTypeController;
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::GameObject> commitPanel;
    engine::Ref<engine::GameObject> recordPanel;
    engine::Ref<engine::Image> secondImage;

    void Start() override;
    void ChangeInputType();
    void updateUI();
};

// Keeps a chat scroll view at its newest line while a turn runs.
class AutoScrollScript : public engine::MonoBehaviour {
public:
    engine::Ref<ChatSample> chatSample;
    engine::Ref<engine::ScrollRect> scrollRect;

    void Start() override;
    void Update() override;
};

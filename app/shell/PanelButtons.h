#pragma once
// One-purpose buttons and small panel helpers: close, copy, show or toggle panels, mutually
// exclusive objects, a progress bar, clearing an input, and a tips panel dismissed for good.
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MonoBehaviour.h"
#include "engine/Text.h"

class CloseBtnScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::GameObject> targetObject;

    void Start() override;
};

// Copies a text widget's text to the clipboard on a click of its own button.
class CopyButtonScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> copyText;

    void Start() override;
    void OnCopy();
};

class FunPanelButtonScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> funPanel;
    bool autoHide = false;
    engine::Ref<engine::GameObject> hidePanel;

    void Start() override;
    void OnFunButtonClick();
};

class FunPanelArrayButtonScript : public engine::MonoBehaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> funPanelArray;
    bool autoHide = false;
    engine::Ref<engine::GameObject> hidePanel;

    void Start() override;
    void OnFunButtonClick();
};

class SettingButtonScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> settingContent;

    void Start() override;
    void OnSettingButtonClick();
};

class SettingArrayButtonScript : public engine::MonoBehaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> settingArray;

    void Start() override;
    void OnSettingButtonClick();
};

// Whenever its object is enabled, the other objects of the array are hidden.
class MutualObjects : public engine::MonoBehaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> mutualObjectArray;

    void OnEnable() override;
};

// Its image filled from the left by the progress.
class NewProgressBar : public engine::MonoBehaviour {
public:
    void Awake() override;
    void SetProgressValue(float value);
};

// Empties the input field on its own object.
class InputFiledClear : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> ClearButton;

    void Start() override;
    void ClearText();
};

// A first-run tip: once dismissed it stays hidden at every later start.
class TipsPanelScript : public engine::MonoBehaviour {
public:
    void Start() override;
    void NPCOnClick();
};

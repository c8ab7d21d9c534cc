#pragma once

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

// Switches between the landscape and the portrait chat canvases; during a voice call the portrait
// canvas shows its call screen ("TalkPanel") instead of its chat panel.
class RotateScreen : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> chatCanvas;
    engine::Ref<engine::GameObject> chatCanvasPortrait;

    void AutoRotate();
    void SetPortrait();
    void SetLandscape();

private:
    void ShowPanels();
};

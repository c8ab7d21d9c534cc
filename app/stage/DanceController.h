#pragma once
// The dance screen's play button, which plays or stops the viewer's current dance, and the button
// that shows or hides the dance library and detail panels together.
#include "character/ViewerUI.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

class DanceController : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> _playMotion;
    engine::Ref<engine::Button> _hideButton;
    engine::Ref<ViewerUI> _viewerUI;
    engine::Ref<engine::GameObject> _danceListPanel;
    engine::Ref<engine::GameObject> _danceDetailPanel;

    void Start() override;
    void MotionPlayOrStopAsync();
    // Both panels take the opposite of the list panel's state.
    void HideDancePanel();
};

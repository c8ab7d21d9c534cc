#pragma once
// What the viewer's dance side calls on the stage above it: the server dance detail panel, told of
// every picked motion and music, and the chat screen's perspective switch, which the duet locks to
// the first-person view. The stage's components derive from these bases; as they stand they are
// inert.
#include <string>

#include "engine/MonoBehaviour.h"

class DanceDetailPanelBase : public engine::MonoBehaviour {
public:
    virtual void updateNpcDanceModelPath(const std::string& /*path*/) {}
    virtual void updateDanceMusicPath(const std::string& /*path*/) {}
};

class PerspectScriptBase : public engine::MonoBehaviour {
public:
    virtual void SwitchToPerspFirstMode() {}
    virtual void SwitchToPerspFixMode() {}
    virtual void EnableSwitchButton(bool /*enable*/) {}
};

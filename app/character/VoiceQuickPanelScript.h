#pragma once

#include "engine/MonoBehaviour.h"

// The chat screen's voice label, refreshed when the current character changes. The panel itself derives from this base; the base does nothing.
class VoiceQuickPanelScript : public engine::MonoBehaviour {
public:
    virtual void refreshVoiceText() {}
};

#pragma once

#include "engine/MonoBehaviour.h"

// The model upload panel, as the character manager asks it to re-check its upload button. The panel itself derives from this base; the base does nothing.
class LoadVRMPanelScript : public engine::MonoBehaviour {
public:
    virtual void checkUploadButtonState() {}
};

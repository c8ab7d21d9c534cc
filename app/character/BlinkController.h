#pragma once

#include "engine/MonoBehaviour.h"

// The blink controller of a character model; expressions pause it while they hold. The blinking
// itself derives from this base; the base only keeps the flag.
class BlinkController : public engine::MonoBehaviour {
public:
    bool isPause = false;
};

#pragma once

#include "engine/MonoBehaviour.h"

// The character detail panel, as the character manager tells it about a new current character. The panel itself derives from this base; the base does nothing.
class NPCDetailPanel : public engine::MonoBehaviour {
public:
    virtual void refreshPanel() {}
};

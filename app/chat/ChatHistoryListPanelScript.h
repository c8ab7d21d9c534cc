#pragma once

#include "engine/MonoBehaviour.h"

// The chat-history list panel, as the hub uses it: told to rebuild after every history change.
class ChatHistoryListPanelScript : public engine::MonoBehaviour {
public:
    virtual void RefreshChatHistory() {}
};

#pragma once

#include "engine/MonoBehaviour.h"

class ChatSample;

// The chat-history list panel, as the hub uses it: told to rebuild after every history change.
class ChatHistoryListPanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<ChatSample> chatSample;

    virtual void RefreshChatHistory() {}
    // Leaving flash memory: the hub's visible history and short memory go, the list follows.
    virtual void clearFlashMem();
};

#pragma once

// The chat panel's switches that the hub reads.
class ChatPanelScipt {
public:
    // The voice switch: replies are spoken while it is on. Lives for the run, not stored.
    static inline bool isChatVoiceEnable = true;
};

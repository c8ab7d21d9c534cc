#pragma once

#include <string>

#include "chat/LLMLinks.h"

// The drama panel as the chat hub uses it: what the language-model client reads and writes,
// plus the reply notifications. The drama panel plugs in through an implementation of this.
class ChatDramaPanel : public LLMDramaPanel {
public:
    // A reply to a turn the user sent during a drama.
    virtual void OnChatCallback(const std::string& response) = 0;
    // Any other reply: the panel refreshes its progress display.
    virtual void refreshProgress() = 0;
};

// What the hub holds outside any drama.
class NoDramaPanel : public ChatDramaPanel {
public:
    int dramaId() const override { return -1; }
    int maxround() const override { return 0; }
    void StartChat() override {}
    void SetScore(int) override {}
    void SetSumscore(int) override {}
    void SetStatus(int) override {}
    void SetReward(int, int, int, int, const std::string&) override {}
    void OnChatCallback(const std::string&) override {}
    void refreshProgress() override {}
};

#pragma once

#include <string>

#include "engine/Json.h"

// One entry of the visible chat history (also what the server's history lists hold).
struct ChatHistoryItem {
    std::string uuid;     // the server's message id; empty for entries made on the device
    std::string role;     // "user" or "assistant"
    std::string content;  // the text shown
    int flag = 0;         // 0 while the server still lets the entry be edited or recalled
    int isGroup = 0;      // 1 for a group reply

    ChatHistoryItem() = default;
    ChatHistoryItem(std::string role_, std::string content_)
        : role(std::move(role_)), content(std::move(content_)) {}

    static ChatHistoryItem NewUserItem(const std::string& content) { return {"user", content}; }
    static ChatHistoryItem NewAssistantItem(const std::string& content) { return {"assistant", content}; }

    bool isAssistant() const { return role == "assistant"; }
    bool isGroupMode() const { return isGroup == 1; }
};
JSON_RECORD(ChatHistoryItem, uuid, role, content, flag, isGroup)

#pragma once
// The language-model client's base component: the short memory and the request interface.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatHistoryItem.h"
#include "chat/LLMLinks.h"
#include "engine/Json.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

class LLM : public engine::MonoBehaviour {
public:
    // One short-memory message.
    struct SendData {
        std::string role;  // "user" or "assistant"
        std::string content;
        SendData() = default;
        SendData(std::string role_, std::string content_) : role(std::move(role_)), content(std::move(content_)) {}
        bool operator==(const SendData&) const = default;
    };

    using TextCallback = std::function<void(const std::string& answer, int isGroup)>;
    using VisionCallback = std::function<void(const std::string& answer)>;

    static inline const int TYPE_INTERACT = 1;
    // The answer of a turn that got no reply.
    static inline const std::string kNoAnswer = "一下不知道该怎么回答";

    std::string url;
    int m_HistoryKeepCount = 30;
    std::vector<SendData> m_DataList;  // the short memory, oldest first
    std::chrono::steady_clock::time_point stopwatch = std::chrono::steady_clock::now();
    std::shared_ptr<LLMFavorDisplay> userNpcFavorController;  // may be absent

    virtual void PostMsg(const std::string& msg, int dramaId, TextCallback callback);
    virtual void PostMsg(const std::string& msg, int dramaId, int type, TextCallback callback);
    virtual void PostMsgVision(const std::string& msg, const std::string& imageBase64, int dramaId, int type,
                               VisionCallback callback);
    // Routines; the base ones wait a frame and end without calling back.
    virtual engine::Routine Request(std::string postWord, int dramaId, int type, TextCallback callback);
    virtual engine::Routine RequestVision(std::string postWord, std::string imageBase64, int dramaId, int type,
                                          VisionCallback callback);
    virtual void CheckHistory();
    // The drama panel's one holder (a chat hub hands its panel over through its own setter).
    virtual void SetDramaChatPanelScript(std::shared_ptr<LLMDramaPanel> panel);
    const std::shared_ptr<LLMDramaPanel>& dramaChatPanel() const { return dramaChatPanelScript; }

    void clearChatShortMem();
    void pushChatShortMem(const ChatHistoryItem& mem);

protected:
    std::shared_ptr<LLMDramaPanel> dramaChatPanelScript;

    bool DramaPanelPresent() const { return dramaChatPanelScript && dramaChatPanelScript->present(); }
    bool FavorDisplayPresent() const { return userNpcFavorController && userNpcFavorController->present(); }

private:
    // Steps 1, 2 and 4 of PostMsg around the start of the request.
    void PostCommon(const std::string& msg, int dramaId, int type, const std::function<void()>& start);
    // False when the object is inactive: no routine can run there, so `answer` is called with the
    // fallback on the next frame instead (not once this component is gone).
    bool CanRequest(std::function<void()> answer);
};
JSON_RECORD(LLM::SendData, role, content)

#pragma once
// The language-model client that talks to the back-end server's chat endpoints.

#include <string>
#include <vector>

#include "chat/LLM.h"
#include "engine/Json.h"

class KivoLLM : public LLM {
public:
    // The body of a chat request, members in wire order.
    struct RequestData {
        std::string query;
        std::string image;  // vision only: Base64 of a JPEG
        int npcId = 0;
        std::vector<SendData> history;
        int dramaId = -1;
        int type = 0;
        int subLLMId = 0;
        int mode = 0;
        int mem = 0;
        std::vector<int> exNpcIds;
    };

    // The reply envelope.
    struct ResponseData {
        int code = 0;
        std::string message;  // a second JSON document
        engine::json::Value data;
    };

    // The document in `message` of an ordinary reply.
    struct ResponseMessageData {
        std::string answer;  // a JSON array of GroupChatItem when isGroup is 1
        int emo = 0;
        int mode = 0;  // 1: show the affection change
        std::string favorChangeReason;
        int favorChange = 0;
        int favorPercent = 0;
        int isGroup = 0;
    };

    // The document in `message` while a drama runs.
    struct DramaResponseMessageData {
        std::string answer;
        int score = 0;
        int sumscore = 0;
        int maxscore = 0;
        int status = 0;  // 0 goes on, 1 won, 2 lost
        int rewardType = 0;
        int rewardValue = 0;
        int rewardBaseBefore = 0;
        int rewardBaseAfter = 0;
        std::string rewardMessage;
        int mode = 0;
        std::string favorChangeReason;
        int favorChange = 0;
        int favorPercent = 0;
    };

    // One character's line of a group reply.
    struct GroupChatItem {
        std::string name;
        std::string content;
        int emo = 0;
    };

    using LLM::PostMsg;
    void PostMsg(const std::string& msg, int dramaId, TextCallback callback) override;
    engine::Routine Request(std::string postWord, int dramaId, int type, TextCallback callback) override;
    engine::Routine RequestVision(std::string postWord, std::string imageBase64, int dramaId, int type,
                                  VisionCallback callback) override;

    static inline const std::string kEmptyAnswer = "一下不知道该怎么回答呢...";

private:
    // Fills the body from the current character, the preferences and the short memory.
    RequestData BuildBody(const std::string& query, int dramaId, int type, bool withExtraNpcs) const;
    // Handles a finished transfer: applies the side effects and returns (answer, isGroup).
    // The reply is read as a drama reply only when the turn was sent with a drama id.
    std::pair<std::string, int> HandleReply(int status, const std::string& text, int type, int dramaId);
    static void LogCost(std::chrono::steady_clock::time_point started);
};
JSON_RECORD(KivoLLM::RequestData, query, image, npcId, history, dramaId, type, subLLMId, mode, mem, exNpcIds)
JSON_RECORD(KivoLLM::ResponseData, code, message, data)
JSON_RECORD(KivoLLM::ResponseMessageData, answer, emo, mode, favorChangeReason, favorChange, favorPercent, isGroup)
JSON_RECORD(KivoLLM::DramaResponseMessageData, answer, score, sumscore, maxscore, status, rewardType, rewardValue,
            rewardBaseBefore, rewardBaseAfter, rewardMessage, mode, favorChangeReason, favorChange, favorPercent)
JSON_RECORD(KivoLLM::GroupChatItem, name, content, emo)

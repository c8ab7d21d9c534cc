/*
 * Sends a chat turn to the back-end as a JSON POST and turns the reply into an answer for the
 * callback, plus side effects on the character, the panels and the short memory. Request and
 * RequestVision follow the same path: build the body, send it, let HandleReply interpret the
 * result, call back, log the elapsed time. The reply is JSON inside JSON, so it is parsed twice:
 * the envelope first, then its message string. The short memory, m_DataList, is shared with the
 * base class, which stores the user's line while this class stores the assistant's.
 */
#include "chat/KivoLLM.h"

#include "chat/ChatNpcServices.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Services.h"
#include "engine/WebRequest.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"
#include "shell/ServerRequest.h"

namespace {

// Gives 0 both for a character that is gone and for one without a property record, so the server
// sees the same id in either case.
int NpcIdOf(ChatNpcServices& npcs, engine::GameObject* npc) {
    if (!engine::IsAlive(npc)) return 0;
    auto property = npcs.GetNpcProperty(npc);
    return property ? property->npcId : 0;
}

}  // namespace

void KivoLLM::PostMsg(const std::string& msg, int dramaId, TextCallback callback) {
    PostMsg(msg, dramaId, 0, std::move(callback));
}

KivoLLM::RequestData KivoLLM::BuildBody(const std::string& query, int dramaId, int type, bool withExtraNpcs) const {
    auto& npcs = engine::Services::Get<ChatNpcServices>();
    RequestData body;
    body.query = query;
    body.npcId = NpcIdOf(npcs, npcs.chattingNPC());
    body.subLLMId = engine::PlayerPrefs::GetInt(GlobalConstants::KEY_APP_SETTING_CHAT_LLM);
    body.mode = engine::PlayerPrefs::GetInt(GlobalConstants::KEY_NPC_CHAT_MODE);
    const int memMode = GlobalConstants::GetChatMemMode();
    // The memory mode is sent only for turns without a positive drama id: dramaId -1 or 0 sends
    // memMode, dramaId 7 sends 0.
    body.mem = dramaId < 1 ? memMode : 0;
    // Copied before the base class appends the current message, so that message travels in query
    // and is not repeated in history.
    body.history = m_DataList;
    body.dramaId = dramaId;
    body.type = type;
    if (withExtraNpcs) {
        for (engine::GameObject* npc : npcs.exChatingNpcs()) {
            // Characters that are gone or have no property are left out, so exNpcIds can be
            // shorter than the list it is built from.
            if (!engine::IsAlive(npc)) continue;
            if (auto property = npcs.GetNpcProperty(npc)) body.exNpcIds.push_back(property->npcId);
        }
    }
    return body;
}

std::pair<std::string, int> KivoLLM::HandleReply(int status, const std::string& text, int type, int dramaId) {
    // A failed transfer arrives as status 0 and ends here too, before any side effect. Replies
    // that arrive but cannot be parsed return kEmptyAnswer instead.
    if (status != 200) return {kNoAnswer, 0};
    engine::Debug::Log("_msg=" + text);
    auto envelope = engine::json::Read<ResponseData>(text);
    if (!envelope) {
        // A status-200 reply that is no envelope still ends the turn.
        engine::Debug::LogError("KivoLLM: the reply is not a JSON envelope");
        return {kEmptyAnswer, 0};
    }
    auto& npcs = engine::Services::Get<ChatNpcServices>();

    // The panel is asked again because the drama may have ended during the wait. Its id is then -1
    // and the reply is read as an ordinary one.
    if (dramaId >= 0 && DramaPanelPresent() && dramaChatPanelScript->dramaId() >= 0) {
        auto reply = engine::json::Read<DramaResponseMessageData>(envelope->message);
        if (!reply) return {kEmptyAnswer, 0};
        // With any other envelope code the answer is still returned, but the panel, the affection
        // display and the memory stay as they were.
        if (envelope->code == 200) {
            npcs.setChattingNPCEmo(0);
            if (FavorDisplayPresent() && reply->mode == 1)
                userNpcFavorController->UpdateFavorPercentChange(reply->favorChangeReason, reply->favorChange,
                                                                 reply->favorPercent);
            dramaChatPanelScript->SetScore(reply->score);
            dramaChatPanelScript->SetSumscore(reply->sumscore);
            dramaChatPanelScript->SetStatus(reply->status);
            dramaChatPanelScript->SetReward(reply->rewardType, reply->rewardValue, reply->rewardBaseBefore,
                                            reply->rewardBaseAfter, reply->rewardMessage);
            // Only a positive score needs a sign added, as to_string already writes the minus: 5
            // becomes "+5", 0 stays "0", -3 stays "-3".
            const std::string score = (reply->score > 0 ? "+" : "") + std::to_string(reply->score);
            // The score and running total are stored with the answer, so later requests carry them
            // in history. For answer "Hi", score 5, sumscore 40 and maxscore 100, the last line
            // ends in 40/100.
            const std::string remembered = "Assistant:" + reply->answer + "\n得分：" + score + "\n原谅值：" +
                                           std::to_string(reply->sumscore) + "/" + std::to_string(reply->maxscore);
            engine::Debug::Log("111 text=" + remembered);
            m_DataList.emplace_back("assistant", remembered);
        }
        return {reply->answer, 0};
    }

    auto reply = engine::json::Read<ResponseMessageData>(envelope->message);
    if (!reply) return {kEmptyAnswer, 0};
    if (envelope->code != 200) return {reply->answer, 0};
    engine::Debug::Log("emo=" + std::to_string(reply->emo));
    npcs.setChattingNPCEmo(reply->emo);
    if (FavorDisplayPresent() && reply->mode == 1)
        userNpcFavorController->UpdateFavorPercentChange(reply->favorChangeReason, reply->favorChange,
                                                         reply->favorPercent);
    // In this branch a TYPE_INTERACT turn leaves no trace in the memory: PostCommon skips the
    // user's line and this test skips the answer.
    if (type == 0) m_DataList.emplace_back("assistant", reply->answer);
    return {reply->answer, reply->isGroup};
}

void KivoLLM::LogCost(std::chrono::steady_clock::time_point started) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    engine::Debug::Log("KivoLLM cost" + std::to_string(seconds));
}

namespace {

engine::WebRequest MakeRequest(const std::string& url, const std::string& json, int subLLMId) {
    // A non-zero subLLMId gets 60 seconds to answer, the default model 15.
    return ServerRequest::PostJson(url, json, {.timeoutSeconds = subLLMId != 0 ? 60 : 15});
}

// The HTTP status, or 0 when the transfer itself failed (no reply, time-out, cut short).
int Status(const engine::WebRequest& request) {
    if (request.result() == engine::WebRequest::Result::ConnectionError) return 0;
    return static_cast<int>(request.responseCode());
}

}  // namespace

// The strings and the callback are taken by value because the coroutine outlives the call that
// starts it, so references could dangle after the first wait.
engine::Routine KivoLLM::Request(std::string postWord, int dramaId, int type, TextCallback callback) {
    url = ParloraSettings::LLM_URL;
    const std::string requestUrl = url;
    stopwatch = std::chrono::steady_clock::now();
    const RequestData body = BuildBody(postWord, dramaId, type, true);
    const std::string json = engine::json::Write(body);
    engine::Debug::Log("jsonPayload=" + json);
    auto request = MakeRequest(requestUrl, json, body.subLLMId);
    co_await request.Send();

    auto [answer, isGroup] = HandleReply(Status(request), request.text(), type, dramaId);
    const auto started = stopwatch;  // the callback may destroy this component
    if (callback) callback(answer, isGroup);
    // LogCost is static and gets the local copy, so nothing after the callback touches a member.
    LogCost(started);
}

engine::Routine KivoLLM::RequestVision(std::string postWord, std::string imageBase64, int dramaId, int type,
                                       VisionCallback callback) {
    url = ParloraSettings::LLM_VISION_URL;
    const std::string requestUrl = url;
    stopwatch = std::chrono::steady_clock::now();
    // A vision turn names no extra characters, so exNpcIds stays empty.
    RequestData body = BuildBody(postWord, dramaId, type, false);
    body.image = std::move(imageBase64);
    const std::string json = engine::json::Write(body);
    engine::Debug::Log("jsonPayload=" + json);
    auto request = MakeRequest(requestUrl, json, body.subLLMId);
    co_await request.Send();

    auto [answer, isGroup] = HandleReply(Status(request), request.text(), type, dramaId);
    (void)isGroup;
    const auto started = stopwatch;  // the callback may destroy this component
    if (callback) callback(answer);
    LogCost(started);
}

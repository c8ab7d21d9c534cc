/*
 * Runs the part of a chat turn that does not depend on the server: it prepares the short memory,
 * starts the request and records the user's line. Derived classes supply the Request coroutines,
 * while PostCommon fixes the order of the steps for text and vision turns alike. When the object
 * is inactive, the fallback answer is delivered in place of a request.
 */
#include "chat/LLM.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

void LLM::PostMsg(const std::string& msg, int dramaId, TextCallback callback) {
    PostMsg(msg, dramaId, 0, std::move(callback));
}

void LLM::PostMsg(const std::string& msg, int dramaId, int type, TextCallback callback) {
    // Capturing by reference works because PostCommon calls the lambda before it returns. The
    // fallback holds its own copy of callback, made before the move into Request.
    PostCommon(msg, dramaId, type, [&] {
        if (CanRequest([callback] { if (callback) callback(kNoAnswer, 0); }))
            StartCoroutine(Request(msg, dramaId, type, std::move(callback)));
    });
}

void LLM::PostMsgVision(const std::string& msg, const std::string& imageBase64, int dramaId, int type,
                        VisionCallback callback) {
    PostCommon(msg, dramaId, type,
               [&] {
                   if (CanRequest([callback] { if (callback) callback(kNoAnswer); }))
                       StartCoroutine(RequestVision(msg, imageBase64, dramaId, type, std::move(callback)));
               });
}

void LLM::PostCommon(const std::string& msg, int dramaId, int type, const std::function<void()>& start) {
    if (dramaId >= 1 && DramaPanelPresent()) dramaChatPanelScript->StartChat();
    // Trimming comes before the start, so the history sent is already within the limit.
    CheckHistory();
    start();  // runs the request's first step, which copies the memory into the body
    if (type == TYPE_INTERACT) return;
    // In a drama, the opening line sent to an empty memory is not remembered.
    if (dramaId < 0 || !m_DataList.empty()) m_DataList.emplace_back("user", msg);
}

bool LLM::CanRequest(std::function<void()> answer) {
    if (gameObject()->activeInHierarchy()) return true;
    engine::Debug::LogWarning("LLM: the client's object is inactive; the turn ends with the fallback answer");
    engine::Ref<LLM> self(this);
    auto deliver = [self, answer = std::move(answer)] {
        if (self) answer();
    };
    if (!engine::Player::Post(deliver)) deliver();  // no frame loop: at once
    return false;
}

engine::Routine LLM::Request(std::string, int, int, TextCallback) { co_await engine::NextFrame{}; }

engine::Routine LLM::RequestVision(std::string, std::string, int, int, VisionCallback) {
    co_await engine::NextFrame{};
}

// Drops the oldest messages first. A drama allows two messages per round plus ten spare: maxround
// 20 keeps 50.
void LLM::CheckHistory() {
    int limit = m_HistoryKeepCount;
    if (DramaPanelPresent() && dramaChatPanelScript->dramaId() >= 0) limit = 2 * dramaChatPanelScript->maxround() + 10;
    // A negative limit becomes 0 and empties the memory. Cast directly, it would turn into a huge
    // size and trim nothing.
    const size_t keep = static_cast<size_t>(std::max(limit, 0));
    if (m_DataList.size() > keep) m_DataList.erase(m_DataList.begin(), m_DataList.end() - static_cast<long>(keep));
}

void LLM::SetDramaChatPanelScript(std::shared_ptr<LLMDramaPanel> panel) { dramaChatPanelScript = std::move(panel); }

void LLM::clearChatShortMem() { m_DataList.clear(); }

void LLM::pushChatShortMem(const ChatHistoryItem& mem) { m_DataList.emplace_back(mem.role, mem.content); }

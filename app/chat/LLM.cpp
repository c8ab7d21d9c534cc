#include "chat/LLM.h"

void LLM::PostMsg(const std::string& msg, int dramaId, TextCallback callback) {
    PostMsg(msg, dramaId, 0, std::move(callback));
}

void LLM::PostMsg(const std::string& msg, int dramaId, int type, TextCallback callback) {
    PostCommon(msg, dramaId, type, [&] { StartCoroutine(Request(msg, dramaId, type, std::move(callback))); });
}

void LLM::PostMsgVision(const std::string& msg, const std::string& imageBase64, int dramaId, int type,
                        VisionCallback callback) {
    PostCommon(msg, dramaId, type,
               [&] { StartCoroutine(RequestVision(msg, imageBase64, dramaId, type, std::move(callback))); });
}

void LLM::PostCommon(const std::string& msg, int dramaId, int type, const std::function<void()>& start) {
    if (dramaId >= 1 && DramaPanelPresent()) dramaChatPanelScript->StartChat();
    CheckHistory();
    start();  // runs the request's first step, which copies the memory into the body
    if (type == TYPE_INTERACT) return;
    // In a drama, the opening line sent to an empty memory is not remembered.
    if (dramaId < 0 || !m_DataList.empty()) m_DataList.emplace_back("user", msg);
}

engine::Routine LLM::Request(std::string, int, int, TextCallback) { co_await engine::NextFrame{}; }

engine::Routine LLM::RequestVision(std::string, std::string, int, int, VisionCallback) {
    co_await engine::NextFrame{};
}

void LLM::CheckHistory() {
    int limit = m_HistoryKeepCount;
    if (DramaPanelPresent() && dramaChatPanelScript->dramaId() >= 0) limit = 2 * dramaChatPanelScript->maxround() + 10;
    const size_t keep = static_cast<size_t>(std::max(limit, 0));
    if (m_DataList.size() > keep) m_DataList.erase(m_DataList.begin(), m_DataList.end() - static_cast<long>(keep));
}

void LLM::SetDramaChatPanelScript(std::shared_ptr<LLMDramaPanel> panel) { dramaChatPanelScript = std::move(panel); }

void LLM::clearChatShortMem() { m_DataList.clear(); }

void LLM::pushChatShortMem(const ChatHistoryItem& mem) { m_DataList.emplace_back(mem.role, mem.content); }

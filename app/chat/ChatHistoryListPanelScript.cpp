#include "chat/ChatHistoryListPanelScript.h"

#include "chat/ChatSample.h"

void ChatHistoryListPanelScript::clearFlashMem() {
    if (chatSample) chatSample->clearChatHistoryAndMem();
    RefreshChatHistory();
}

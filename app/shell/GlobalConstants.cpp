/*
 * Reads the chat memory mode from PlayerPrefs, with a shared default.
 */
#include "shell/GlobalConstants.h"

#include "engine/PlayerPrefs.h"

int GlobalConstants::GetChatMemMode() {
    return engine::PlayerPrefs::GetInt(KEY_NPC_CHAT_MEM_MODE, NPC_CHAT_MEM_MODE_DEFAULT_VALUE);
}

/*
 * Fetches the voice catalogue into the shared static. It is replaced only once a new list has been
 * read, so a failed fetch is logged and leaves the earlier catalogue in use.
 */
#include "character/NPCVoiceScript.h"

#include "engine/Debug.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"

void NPCVoiceScript::Start() {
    if (!sNPCVoiceArray) StartCoroutine(GetNPCVoiceListRequest());
}

void NPCVoiceScript::requestNPCVoiceList() { StartCoroutine(GetNPCVoiceListRequest()); }

engine::Routine NPCVoiceScript::GetNPCVoiceListRequest() {
    auto request = ServerRequest::Get(ParloraSettings::USER_NPC_VOICE_LIST_URL);
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Debug::Log("GetNPCVoiceListRequest failed");
        co_return;
    }
    auto reply = engine::json::Read<Response>(request.text());
    if (!reply || reply->code != 200) {
        engine::Debug::Log("Code: " + std::to_string(reply ? reply->code : 0) + ", Message: " +
                           (reply ? reply->message : std::string()));
        co_return;
    }
    // The list comes as a bare JSON array inside the message text and is wrapped to match the
    // record: [{"id":3}] becomes {"npcVoices":[{"id":3}]}. A new object is stored, so a reader
    // holding the old pointer keeps a valid list.
    if (auto voices = engine::json::Read<NPCVoiceArray>("{\"npcVoices\":" + reply->message + "}"))
        sNPCVoiceArray = std::make_shared<NPCVoiceArray>(std::move(*voices));
    else
        engine::Debug::Log("GetNPCVoiceListRequest failed");
}

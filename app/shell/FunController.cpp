/*
 * Fetches the feature flags into ParloraSettings for others to read, and switches the upgrade
 * check on or off by channel.
 */
#include "shell/FunController.h"

#include "engine/Debug.h"
#include "shell/AppUpgradeScript.h"
#include "shell/ServerRequest.h"

void FunController::checkTapTapValid() {
    if (!globalChatObject) return;
    // The "tap" channel disables the upgrade component; any other channel enables it, even if it
    // was disabled before.
    if (auto* upgrade = globalChatObject->GetComponent<AppUpgradeScript>()) upgrade->SetEnabled(channel != "tap");
}

engine::Routine FunController::requestAppFun() {
    engine::Debug::Log("requestAppFun in APP_FUN:" + ParloraSettings::APP_FUN);
    const std::string jsonPayload = engine::json::Write(BaseRequest{});
    engine::Debug::Log("jsonPayload=" + jsonPayload);
    auto request = ServerRequest::PostJson(ParloraSettings::APP_FUN, jsonPayload, {.timeoutSeconds = kTimeoutSeconds});
    co_await request.Send();
    engine::Debug::Log("requestAppFun request.downloadHandler.text: " + request.text());
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Debug::LogError("requestAppFun Request failed: " + request.error());
        co_return;
    }
    auto flags = engine::json::Read<AppFunResponse>(request.text());
    if (!flags) {
        engine::Debug::LogError("requestAppFun Error parsing JSON response: not a JSON object");
        co_return;
    }
    // Reached only with a parsed reply, so a failed request leaves the earlier flags in place.
    ParloraSettings::appFunResponse = std::move(*flags);
}

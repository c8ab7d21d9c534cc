/*
 * Each click on the sign-in button starts one request, and its outcome is shown as a toast. Failed
 * transfers and unreadable replies share one message, while the log tells them apart.
 */
#include "shell/UserSign.h"

#include "engine/Debug.h"
#include "engine/Toast.h"
#include "shell/ParloraSettings.h"
#include "shell/Response.h"
#include "shell/ServerRequest.h"

void UserSign::Start() {
    if (signButton) signButton->onClick.AddListener([this] { StartCoroutine(RequestSign()); });
}

engine::Routine UserSign::RequestSign() {
    // The options leave withToken at its default, unlike the app-information fetch, which turns it
    // off.
    auto request = ServerRequest::Get(ParloraSettings::USER_SIGN_URL, {.timeoutSeconds = kTimeoutSeconds});
    co_await request.Send();
    if (!ServerRequest::TransferSucceeded(request)) {
        engine::Debug::Log("UserSign failed: " + request.error());
        engine::Toast::Show("签到失败，请检查网络");
        co_return;
    }
    // The server's text says whether the sign-in counted, whatever the code.
    auto reply = engine::json::Read<Response>(request.text());
    if (!reply) {
        engine::Debug::LogError("UserSign unreadable reply: " + request.text());
        engine::Toast::Show("签到失败，请检查网络");
        co_return;
    }
    engine::Toast::Show(reply->message);
}

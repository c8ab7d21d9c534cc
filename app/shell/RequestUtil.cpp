/*
 * Fetches the user record in a coroutine and turns the outcome into one call to a success or an
 * error callback.
 */
#include "shell/RequestUtil.h"

#include "shell/ParloraSettings.h"
#include "shell/ServerRequest.h"

void RequestUtil::RequestUserInfo(engine::MonoBehaviour* host, OnResponseDelegate onSuccess, OnErrorDelegate onError) {
    if (!engine::IsAlive(host)) return;
    auto request = ServerRequest::Get(ParloraSettings::USER_URL);
    host->StartCoroutine(SendRequest(std::move(request), std::move(onSuccess), std::move(onError)));
}

// The parameters are taken by value because the coroutine outlives its caller's arguments once it
// suspends at co_await.
engine::Routine RequestUtil::SendRequest(engine::WebRequest request, OnResponseDelegate onSuccess,
                                         OnErrorDelegate onError) {
    co_await request.Send();
    const bool failed = !ServerRequest::NoConnectionOrHttpError(request);
    std::optional<UserResponse> response;
    if (!failed) response = engine::json::Read<UserResponse>(request.text());
    // An empty response means either a failed transfer or an unreadable reply; failed tells which
    // text to report.
    if (response) {
        if (onSuccess) onSuccess(*response);
    } else if (onError) {
        onError(failed ? request.error() : kUnreadableReply);
    }
}

#include "shell/RequestUtil.h"

#include "engine/PlayerPrefs.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"

void RequestUtil::RequestUserInfo(engine::MonoBehaviour* host, OnResponseDelegate onSuccess, OnErrorDelegate onError) {
    if (!engine::IsAlive(host)) return;
    const std::string token = engine::PlayerPrefs::GetString(GlobalConstants::KEY_USER_TOKEN);
    auto request = engine::WebRequest::Get(ParloraSettings::USER_URL);
    request.SetRequestHeader("Authori-zation", token);
    host->StartCoroutine(SendRequest(std::move(request), std::move(onSuccess), std::move(onError)));
}

engine::Routine RequestUtil::SendRequest(engine::WebRequest request, OnResponseDelegate onSuccess,
                                         OnErrorDelegate onError) {
    co_await request.Send();
    using Result = engine::WebRequest::Result;
    const bool failed = request.result() == Result::ConnectionError || request.result() == Result::ProtocolError;
    std::optional<UserResponse> response;
    if (!failed) response = engine::json::Read<UserResponse>(request.text());
    if (response) {
        if (onSuccess) onSuccess(*response);
    } else if (onError) {
        onError(failed ? request.error() : kUnreadableReply);
    }
}

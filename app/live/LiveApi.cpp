#include "live/LiveApi.h"

#include <nlohmann/json.hpp>

#include "engine/PlayerPrefs.h"
#include "live/AppStartInfo.h"
#include "live/SignUtility.h"
#include "shell/GlobalConstants.h"
#include "shell/ParloraSettings.h"

namespace Cantrel::Runtime {

namespace {

// A JSON string literal; bytes that are not UTF-8 become U+FFFD rather than failing.
std::string JsonString(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

LiveApi::HeaderTable TokenHeader() {
    return {{"Authori-zation", engine::PlayerPrefs::GetString(GlobalConstants::KEY_USER_TOKEN, "")}};
}

}  // namespace

std::string LiveApi::OpenLiveDomain() { return isTestEnv ? s_TestDomain : s_ProductionDomain; }

std::string LiveApi::StartBody(const std::string& code, const std::string& appId) {
    return "{\"code\":" + JsonString(code) + ",\"app_id\":" + appId + "}";
}

std::string LiveApi::EndBody(const std::string& appId, const std::string& gameId) {
    return "{\"app_id\":" + appId + ",\"game_id\":" + JsonString(gameId) + "}";
}

std::string LiveApi::HeartBeatBody(const std::string& gameId) {
    if (gameId.empty()) return "";
    return "{\"game_id\":" + JsonString(gameId) + "}";
}

std::string LiveApi::BatchHeartBeatBody(const std::vector<std::string>& gameIds) {
    return engine::json::Write(GameIds{gameIds});
}

engine::Task<std::string> LiveApi::StartInteractivePlay(std::string code, std::string appId) {
    co_return co_await RequestWebUTF8(OpenLiveDomain() + k_InteractivePlayStart, k_Post, StartBody(code, appId),
                                      std::nullopt, {});
}

engine::Task<std::string> LiveApi::EndInteractivePlay(std::string appId, std::string gameId) {
    co_return co_await RequestWebUTF8(OpenLiveDomain() + k_InteractivePlayEnd, k_Post, EndBody(appId, gameId),
                                      std::nullopt, {});
}

engine::Task<std::string> LiveApi::HeartBeatInteractivePlay(std::string gameId) {
    co_return co_await RequestWebUTF8(ParloraSettings::LIVE_HEARTBEAT_URL, k_Post, HeartBeatBody(gameId),
                                      std::nullopt, TokenHeader());
}

engine::Task<std::string> LiveApi::BatchHeartBeatInteractivePlay(std::vector<std::string> gameIds) {
    co_return co_await RequestWebUTF8(ParloraSettings::LIVE_HEARTBEAT_URL, k_Post, BatchHeartBeatBody(gameIds),
                                      std::nullopt, TokenHeader());
}

engine::Task<std::string> LiveApi::RequestWebUTF8(std::string url, std::string method, std::optional<std::string> param,
                                                  std::optional<std::string> cookie, HeaderTable header) {
    engine::WebRequest request(std::move(url), std::move(method));
    for (const auto& [name, value] : header) request.SetRequestHeader(name, value);
    if (param) Utilities::SignUtility::SetReqHeader(request, *param, cookie);
    co_await request.Send();
    co_return request.text();
}

}  // namespace Cantrel::Runtime

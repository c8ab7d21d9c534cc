#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Json.h"

namespace Cantrel::Runtime {

struct AppStartGameInfo {
    std::string GameId;
};

struct AppStartWebsocketInfo {
    std::string AuthBody;
    std::vector<std::string> WssLink;
};

struct AppStartAnchorInfo {
    std::int64_t RoomId = 0;
    std::string UName;
    std::string UFace;
    std::string Uid;
    std::string OpenId;
};

struct AppStartInfoData {
    std::optional<AppStartGameInfo> GameInfo;
    std::optional<AppStartWebsocketInfo> WebsocketInfo;
    std::optional<AppStartAnchorInfo> AnchorInfo;
};

// The reply of a session start.
struct AppStartInfo {
    std::int32_t Code = 0;
    std::string Message;
    std::optional<AppStartInfoData> Data;

    std::optional<std::string> GetGameId() const;
    std::optional<std::vector<std::string>> GetWssLink() const;
    std::optional<std::string> GetAuthBody() const;
};

// The body of the batch heartbeat.
struct GameIds {
    std::vector<std::string> gameIds;
};

inline auto engine_json_members(const AppStartGameInfo*) {
    return std::make_tuple(engine::json::Member("game_id", &AppStartGameInfo::GameId));
}
inline auto engine_json_members(const AppStartWebsocketInfo*) {
    return std::make_tuple(engine::json::Member("auth_body", &AppStartWebsocketInfo::AuthBody),
                           engine::json::Member("wss_link", &AppStartWebsocketInfo::WssLink));
}
inline auto engine_json_members(const AppStartAnchorInfo*) {
    return std::make_tuple(engine::json::Member("room_id", &AppStartAnchorInfo::RoomId),
                           engine::json::Member("uname", &AppStartAnchorInfo::UName),
                           engine::json::Member("uface", &AppStartAnchorInfo::UFace),
                           engine::json::Member("uid", &AppStartAnchorInfo::Uid),
                           engine::json::Member("open_id", &AppStartAnchorInfo::OpenId));
}
inline auto engine_json_members(const AppStartInfoData*) {
    return std::make_tuple(engine::json::Member("game_info", &AppStartInfoData::GameInfo),
                           engine::json::Member("websocket_info", &AppStartInfoData::WebsocketInfo),
                           engine::json::Member("anchor_info", &AppStartInfoData::AnchorInfo));
}
inline auto engine_json_members(const AppStartInfo*) {
    return std::make_tuple(engine::json::Member("code", &AppStartInfo::Code),
                           engine::json::Member("message", &AppStartInfo::Message),
                           engine::json::Member("data", &AppStartInfo::Data));
}
inline auto engine_json_members(const GameIds*) {
    return std::make_tuple(engine::json::Member("game_ids", &GameIds::gameIds));
}

inline std::optional<std::string> AppStartInfo::GetGameId() const {
    if (!Data || !Data->GameInfo) return std::nullopt;
    return Data->GameInfo->GameId;
}
inline std::optional<std::vector<std::string>> AppStartInfo::GetWssLink() const {
    if (!Data || !Data->WebsocketInfo) return std::nullopt;
    return Data->WebsocketInfo->WssLink;
}
inline std::optional<std::string> AppStartInfo::GetAuthBody() const {
    if (!Data || !Data->WebsocketInfo) return std::nullopt;
    return Data->WebsocketInfo->AuthBody;
}

}  // namespace Cantrel::Runtime

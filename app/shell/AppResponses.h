#pragma once
// Replies of the start-up fetches that ParloraSettings keeps for the panels.

#include <optional>
#include <string>

#include "engine/Json.h"

struct AppInfoFeedback {
    std::string dialog_msg;  // text of the feedback dialog
    std::string qq_group;    // address the feedback dialog opens
};
JSON_RECORD(AppInfoFeedback, dialog_msg, qq_group)

struct AppInfoResponse {
    std::string help;  // help text
    std::string song;  // text for the song panel
    std::optional<AppInfoFeedback> feedback;  // absent when the reply has none
};
JSON_RECORD(AppInfoResponse, help, song, feedback)

struct AppNewsResponse {
    std::string ver;   // decimal integer as text: the news version
    std::string img;
    std::string tips;  // text beside the news button
    std::string msg;   // text of the news dialog
    std::string url;   // address the news dialog opens
};
JSON_RECORD(AppNewsResponse, ver, img, tips, msg, url)

struct AppFunResponse {
    std::string npc_pub, blive, music, space3d;
};
JSON_RECORD(AppFunResponse, npc_pub, blive, music, space3d)

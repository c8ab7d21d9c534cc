#pragma once
// The endpoint table, platform tags, channel, the start-up replies and the paths of the last
// synthesised audio files. Every endpoint holds its complete URL: BASE_URL + "/api/front" + path.

#include <optional>
#include <string>

#include "engine/AudioClip.h"
#include "shell/AppResponses.h"

#ifndef PARLORA_DEFAULT_BASE_URL
#define PARLORA_DEFAULT_BASE_URL "http://127.0.0.1:8080"
#endif
#ifndef PARLORA_MAKER_WEB_HOST
#define PARLORA_MAKER_WEB_HOST "http://127.0.0.1:8080"
#endif

// name, path after "/api/front"
#define PARLORA_ENDPOINTS(X)                                                \
    X(LOGIN_URL, "/login/mobile")                                           \
    X(SEND_CODE_URL, "/phone/sendCode")                                     \
    X(APP_USER_AGREEMENT, "/app/info/agreement")                            \
    X(USER_URL, "/user")                                                    \
    X(USER_EDIT_URL, "/user/edit")                                          \
    X(USER_SIGN_URL, "/user/sign/integral")                                 \
    X(APP_INFO_URL, "/ai/app/info")                                         \
    X(APP_FUN, "/app/info/fun")                                             \
    X(APP_UPGRADE_URL, "/ai/app/upgrade")                                   \
    X(APP_NEWS, "/app/info/news")                                           \
    X(LLM_URL, "/ai/chat/text")                                             \
    X(LLM_VISION_URL, "/ai/chat/vision")                                    \
    X(LLM_CREATE_EVENT_URL, "/ai/chat/createEvent")                         \
    X(LLM_CHAT_EVENT_URL, "/ai/chat/chatEvent")                             \
    X(TTS_URL, "/ai/chat/tts")                                              \
    X(TTS_TEST_URL, "/ai/chat/tts/test")                                    \
    X(STT_RECOGNIZE_URL, "/ai/chat/stt/recognize")                          \
    X(AI_MEM_CHAT_HISTORY_URL, "/ai/memchat/history")                       \
    X(AI_MEM_CHAT_HISTORY_RECALL_URL, "/ai/memchat/history/recall")         \
    X(AI_MEM_CHAT_HISTORY_CLEAR_URL, "/ai/memchat/history/clear")           \
    X(AI_MEM_CHAT_HISTORY_EDIT_URL, "/ai/memchat/history/edit")             \
    X(DRAMA_GROUP_LIST_URL, "/ai/drama/group/list")                         \
    X(DRAMA_LIST_URL, "/ai/drama/list")                                     \
    X(DRAMA_ADD_URL, "/ai/drama/add")                                       \
    X(USER_NPC_SIMPLE_LIST_URL, "/v2/user/npc/simpleList")                  \
    X(USER_NPC_GETINFO_URL, "/user/npc/getinfo")                            \
    X(USER_NPC_ADD_URL, "/user/npc/add")                                    \
    X(USER_NPC_DELETE_URL, "/user/npc/delete")                              \
    X(USER_NPC_UPDATE_URL, "/user/npc/update")                              \
    X(USER_NPC_STICKYPOST_URL, "/user/npc/stickyPost")                      \
    X(USER_NPC_SHARE_CREATE_URL, "/user/npc/share/create")                  \
    X(USER_NPC_SHARE_GET_URL, "/user/npc/share/get")                        \
    X(USER_NPC_SHARE_MY_LIST_URL, "/user/npc/share/my/list")                \
    X(USER_NPC_SHARE_MY_UPDATE_URL, "/user/npc/share/my/update")            \
    X(USER_NPC_SHARE_PUB_LIST_URL_V2, "/v2/user/npc/share/pub/list")        \
    X(USER_NPC_MODELURL_GET_URL, "/user/npc/model/getUrl")                  \
    X(USER_NPC_MODEL_UPDATE_URL, "/user/npc/model/update")                  \
    X(USER_NPC_MODEL_RESET_URL, "/user/npc/model/reset")                    \
    X(USER_NPC_VOICE_LIST_URL, "/user/npc/voice/list")                      \
    X(USER_NPC_AVATAR_GET_URL, "/user/npc/avatar/get")                      \
    X(USER_NPC_AVATAR_UPDATE_URL, "/user/npc/avatar/update")                \
    X(USER_DANCE_LIST_URL, "/user/dance/list")                              \
    X(USER_DANCE_ADD_URL, "/user/dance/add")                                \
    X(USER_DANCE_UPDATE_URL, "/user/dance/update")                          \
    X(USER_DANCE_GETINFO_URL, "/user/dance/getinfo")                        \
    X(USER_DANCE_MODEL_UPLOAD_URL, "/user/dance/model/upload")              \
    X(USER_DANCE_IMAGE_UPLOAD_URL, "/user/dance/image/upload")              \
    X(USER_SHARE_CREATE_URL, "/user/share/create")                          \
    X(USER_SHARE_GET_URL, "/user/share/get")                                \
    X(USER_SHARE_MY_LIST_URL, "/user/share/my/list")                        \
    X(USER_SHARE_MY_UPDATE_URL, "/user/share/my/update")                    \
    X(USER_SHARE_PUB_LIST_URL, "/user/share/pub/list")                      \
    X(AI_SONG_GEN, "/ai/song/generate")                                     \
    X(AI_SONG_TEXT, "/ai/song/text")                                        \
    X(AI_SONG_LIST, "/ai/song/list")                                        \
    X(AI_SONG_FEED, "/ai/song/feed")                                        \
    X(INTERACT_SUBSCENE_LIST, "/user/interact/subscene/list")               \
    X(INTERACT_ACTPOINT_LIST, "/user/interact/actpoint/list")               \
    X(LIVE_START_URL, "/user/live/bili/start")                              \
    X(LIVE_END_URL, "/user/live/bili/end")                                  \
    X(LIVE_HEARTBEAT_URL, "/user/live/bili/heartbeat")                      \
    X(USER_NPC_LIST_URL, "/user/npc/list")                                  \
    X(USER_NPC_MODEL_GET_URL, "/user/npc/model/get")                        \
    X(USER_NPC_SHARE_PUB_LIST_URL, "/user/npc/share/pub/list")

class ParloraSettings {
public:
    // Scheme and host of the back-end server; change it only through SetBaseUrl.
    static inline std::string BASE_URL = PARLORA_DEFAULT_BASE_URL;

    static inline const std::string CHANNEL = "";
    static inline const std::string PLAT_ANDROID = "aphone";
    static inline const std::string PLAT_PC = "pc";
    static inline const std::string PLAT_PICO = "pico";
    static inline const std::string NAME_LAST_AUDDIO_TEMP = "lastaudiotemp";
    static inline const std::string NAME_CUSTOME_AUDDIO_TEMP = "customaudiotemp";

#define PARLORA_ENDPOINT_FIELD(name, path) \
    static inline std::string name = std::string(PARLORA_DEFAULT_BASE_URL) + "/api/front" path;
    PARLORA_ENDPOINTS(PARLORA_ENDPOINT_FIELD)
#undef PARLORA_ENDPOINT_FIELD

    // Start-up replies (process-wide; nothing clears them).
    static inline std::optional<AppInfoResponse> appInfoResponse;
    static inline std::optional<AppNewsResponse> appNewsResponse;
    static inline std::optional<AppFunResponse> appFunResponse;

    static inline engine::AudioType sTTSAudioType = engine::AudioType::MPEG;
    static inline std::string sLastAudioTempPath;
    static inline std::string sCustomAudioTempPath;

    // Sets BASE_URL (a trailing "/" dropped) and rebuilds every endpoint from it.
    static void SetBaseUrl(const std::string& url);
    // The address chosen at start: the command-line option when given, else the environment
    // variable PARLORA_BASE_URL when set, else the build's default.
    static std::string ChooseBaseUrl(const std::string& option);
};

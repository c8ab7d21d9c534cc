/*
 * Gathers the preference keys, numbers and texts that features share, plus one reader,
 * GetChatMemMode. The strings are inline statics, so every file that includes this header uses the
 * same objects. Changing a key's text cuts the app off from values already saved under the old
 * text, which then read as never stored.
 */
#pragma once
// The preference keys and the fixed values several features share.

#include <string>

#include "shell/ParloraSettings.h"

class GlobalConstants {
public:
    // Preference keys, exactly as stored.
    static inline const std::string KEY_USER_TOKEN = "key_user_token";
    static inline const std::string KEY_USER_NICKNAME = "key_user_nickname";
    static inline const std::string KEY_LOGIN_ACCOUNT = "key_login_account";
    static inline const std::string KEY_LAST_NPC_ID = "key_last_npc_id";
    static inline const std::string KEY_USER_NPC_LIST_PAGE_NUM = "key_user_npc_list_page_num";
    static inline const std::string KEY_EX_NPC_LEFT = "key_ex_npc_left";
    static inline const std::string KEY_EX_NPC_RIGHT = "key_ex_npc_right";
    static inline const std::string KEY_TIPS_PANEL_HIDE = "key_tips_panel_hide";
    // Stored without the "key_" prefix that the other preference keys carry.
    static inline const std::string KEY_APP_NEWS_VERSION = "app_news_version";
    static inline const std::string KEY_APP_SETTING_AUTO_START_CHAT = "key_app_setting_auto_start_chat";
    static inline const std::string KEY_APP_SETTING_AUTO_SCENE_CHAT = "key_app_setting_auto_scene_chat";
    static inline const std::string KEY_APP_SETTING_DISPLAY_ACT_POINT = "key_app_setting_display_act_point";
    static inline const std::string KEY_APP_SETTING_NPC_AUDIO_QUICK = "key_app_setting_npc_audio_quick";
    static inline const std::string KEY_APP_SETTING_NPC_TOUCH_INTERACT = "key_app_setting_npc_touch_interact";
    static inline const std::string KEY_APP_SETTING_NPC_FACE = "key_app_setting_npc_face";
    static inline const std::string KEY_NPC_EVENT_TRIGGLE = "key_npc_event_triggle";
    // The stored text has "display_" in it although the constant's name does not; the same goes
    // for the background volume below.
    static inline const std::string KEY_APP_SETTING_NPC_VOLUME = "key_app_setting_display_npc_volume";
    static inline const std::string KEY_APP_SETTING_BG_VOLUME = "key_app_setting_display_bg_volume";
    static inline const std::string KEY_APP_SETTING_DISPLAY_QUALITY = "key_app_setting_display_quality";
    static inline const std::string KEY_APP_SETTING_DISPLAY_LIGHT = "key_app_setting_display_light";
    static inline const std::string KEY_APP_SETTING_DISPLAY_FPS = "key_app_setting_display_fps";
    static inline const std::string KEY_APP_SETTING_MODEL_RENDER_TYPE = "key_app_setting_model_render_type";
    static inline const std::string KEY_APP_SETTING_CHAT_LLM = "key_app_setting_chat_llm";
    static inline const std::string KEY_NPC_CHAT_MODE = "key_npc_chat_mode";
    static inline const std::string KEY_NPC_CHAT_MEM_MODE = "key_npc_chat_mem_mode";
    static inline const std::string KEY_LAST_CUSTOM_SCENE_PATH = "key_last_custom_scene_path";
    static inline const std::string KEY_LAST_CUSTOM_SCENE_SHOW = "key_last_custom_scene_show";
    // The stored text says "blive" where the constant says LIVE, so search for both when tracing
    // this value.
    static inline const std::string KEY_LIVE_LOGIN_INFO = "key_blive_login_info";
    static inline const std::string KEY_DANCE_LIST = "key_dance_list";

    // Fixed values.
    static constexpr int DEFAULT_PAGE_LIMIT = 20;
    // The two sides count from 1, so 0 stands for neither.
    static constexpr int INDEX_EXNPC_LEFT = 1;
    static constexpr int INDEX_EXNPC_RIGHT = 2;
    // Returned by GetChatMemMode while nothing is stored, so a new value here also changes the
    // mode for users who never saved one.
    static constexpr int NPC_CHAT_MEM_MODE_DEFAULT_VALUE = 1;
    // Despite its KEY_ prefix this is a text, not a preference key.
    static inline const std::string KEY_TEXT_SENDCODE = "验证码";
    static inline const std::string MSG_LOGIN_SUCCESS = "登录成功";
    static inline const std::string MSG_LOGOUT_SUCCESS = "登出成功";
    // Wrapping the host in std::string makes + join text even when the host is a plain C string.
    static inline const std::string URL_AR_LEARN_MORE = std::string(PARLORA_MAKER_WEB_HOST) + "/ar_mode.html";

    // The memory mode: "key_npc_chat_mem_mode" read with default 1, returned unchanged.
    static int GetChatMemMode();
};

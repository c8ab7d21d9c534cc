#include "live/LiveNotices.h"

#include <stdexcept>

namespace Cantrel::Runtime {

namespace {

void RequireObject(const nlohmann::json& j) {
    if (!j.is_object()) throw std::invalid_argument("notice data is not a JSON object but " + std::string(j.type_name()));
}

template <class T>
void Field(const nlohmann::json& j, const char* key, T& out) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    it->get_to(out);
}

}  // namespace

void from_json(const nlohmann::json& j, Dm& out) {
    RequireObject(j);
    Field(j, "uid", out.uid);
    Field(j, "uname", out.userName);
    Field(j, "uface", out.userFace);
    Field(j, "timestamp", out.timestamp);
    Field(j, "msg", out.msg);
    Field(j, "fans_medal_level", out.fansMedalLevel);
    Field(j, "fans_medal_name", out.fansMedalName);
    Field(j, "fans_medal_wearing_status", out.fansMedalWearingStatus);
    Field(j, "guard_level", out.guardLevel);
    Field(j, "room_id", out.roomId);
}

void from_json(const nlohmann::json& j, AnchorInfo& out) {
    RequireObject(j);
    Field(j, "uid", out.uid);
    Field(j, "uname", out.userName);
    Field(j, "uface", out.userFace);
}

void from_json(const nlohmann::json& j, SendGift& out) {
    RequireObject(j);
    Field(j, "room_id", out.roomId);
    Field(j, "uid", out.uid);
    Field(j, "uname", out.userName);
    Field(j, "uface", out.userFace);
    Field(j, "gift_id", out.giftId);
    Field(j, "gift_name", out.giftName);
    Field(j, "gift_num", out.giftNum);
    Field(j, "price", out.price);
    Field(j, "paid", out.paid);
    Field(j, "fans_medal_level", out.fansMedalLevel);
    Field(j, "fans_medal_name", out.fansMedalName);
    Field(j, "fans_medal_wearing_status", out.fansMedalWearingStatus);
    Field(j, "guard_level", out.guardLevel);
    Field(j, "timestamp", out.timestamp);
    Field(j, "anchor_info", out.anchorInfo);
}

void from_json(const nlohmann::json& j, UserInfo& out) {
    RequireObject(j);
    Field(j, "uid", out.uid);
    Field(j, "uname", out.userName);
    Field(j, "uface", out.userFace);
}

void from_json(const nlohmann::json& j, Guard& out) {
    RequireObject(j);
    Field(j, "guard_level", out.guardLevel);
    Field(j, "guard_num", out.guardNum);
    Field(j, "guard_unit", out.guardUnit);
    Field(j, "fans_medal_level", out.fansMedalLevel);
    Field(j, "fans_medal_name", out.fansMedalName);
    Field(j, "fans_medal_wearing_status", out.fansMedalWearingStatus);
    Field(j, "user_info", out.userInfo);
    Field(j, "room_id", out.roomID);
}

void from_json(const nlohmann::json& j, SuperChat& out) {
    RequireObject(j);
    Field(j, "room_id", out.roomId);
    Field(j, "uid", out.uid);
    Field(j, "uname", out.userName);
    Field(j, "uface", out.userFace);
    Field(j, "message_id", out.messageId);
    Field(j, "message", out.message);
    Field(j, "rmb", out.rmb);
    Field(j, "timestamp", out.timeStamp);
    Field(j, "start_time", out.startTime);
    Field(j, "end_time", out.endTime);
    Field(j, "guard_level", out.guardLevel);
    Field(j, "fans_medal_level", out.fansMedalLevel);
    Field(j, "fans_medal_name", out.fansMedalName);
    Field(j, "fans_medal_wearing_status", out.fansMedalWearingStatus);
}

void from_json(const nlohmann::json& j, SuperChatDel& out) {
    RequireObject(j);
    Field(j, "room_id", out.roomId);
    Field(j, "message_ids", out.messageIds);
}

void from_json(const nlohmann::json& j, Like& out) {
    RequireObject(j);
    Field(j, "uname", out.uname);
    Field(j, "uid", out.uid);
    Field(j, "open_id", out.open_id);
    Field(j, "uface", out.uface);
    Field(j, "timestamp", out.timestamp);
    Field(j, "room_id", out.room_id);
    Field(j, "like_text", out.like_text);
    Field(j, "like_count", out.unamelike_count);
    Field(j, "fans_medal_wearing_status", out.fans_medal_wearing_status);
    Field(j, "fans_medal_name", out.fans_medal_name);
    Field(j, "fans_medal_level", out.fans_medal_level);
}

}  // namespace Cantrel::Runtime

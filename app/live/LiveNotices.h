#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "live/NoticeJson.h"

namespace Cantrel::Runtime {

// The records of the live platform's notices, read from a notice's `data` member. A missing
// key leaves its field at zero, false or empty; a key of the wrong type fails the decode.

struct Dm {
    std::int64_t uid = 0;
    std::string userName;
    std::string userFace;
    std::int64_t timestamp = 0;
    std::string msg;
    std::int64_t fansMedalLevel = 0;
    std::string fansMedalName;
    bool fansMedalWearingStatus = false;
    std::int64_t guardLevel = 0;
    std::int64_t roomId = 0;
};

struct AnchorInfo {
    std::int64_t uid = 0;
    std::string userName;
    std::string userFace;
};

struct SendGift {
    std::int64_t roomId = 0;
    std::int64_t uid = 0;
    std::string userName;
    std::string userFace;
    std::int64_t giftId = 0;
    std::string giftName;
    std::int64_t giftNum = 0;
    std::int64_t price = 0;
    bool paid = false;
    std::int64_t fansMedalLevel = 0;
    std::string fansMedalName;
    bool fansMedalWearingStatus = false;
    std::int64_t guardLevel = 0;
    std::int64_t timestamp = 0;
    AnchorInfo anchorInfo;
};

struct UserInfo {
    std::int64_t uid = 0;
    std::string userName;
    std::string userFace;
};

struct Guard {
    std::int64_t guardLevel = 0;
    std::int64_t guardNum = 0;
    std::string guardUnit;
    std::int64_t fansMedalLevel = 0;
    std::string fansMedalName;
    bool fansMedalWearingStatus = false;
    UserInfo userInfo;
    std::int64_t roomID = 0;
};

struct SuperChat {
    std::int64_t roomId = 0;
    std::int64_t uid = 0;
    std::string userName;
    std::string userFace;
    std::int64_t messageId = 0;
    std::string message;
    std::int64_t rmb = 0;
    std::int64_t timeStamp = 0;
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
    std::int64_t guardLevel = 0;
    std::int64_t fansMedalLevel = 0;
    std::string fansMedalName;
    bool fansMedalWearingStatus = false;
};

struct SuperChatDel {
    std::int64_t roomId = 0;
    std::vector<std::int64_t> messageIds;
};

struct Like {
    std::string uname;
    std::int64_t uid = 0;
    std::string open_id;
    std::string uface;
    std::int64_t timestamp = 0;
    std::int64_t room_id = 0;
    std::string like_text;
    std::int64_t unamelike_count = 0;
    bool fans_medal_wearing_status = false;
    std::string fans_medal_name;
    std::int64_t fans_medal_level = 0;
};

// Decoders from the object token `t` of a notice; a member of the wrong type (or a record that is
// not an object) throws std::invalid_argument.
void Decode(const NoticeJson& j, std::uint32_t t, Dm& out);
void Decode(const NoticeJson& j, std::uint32_t t, AnchorInfo& out);
void Decode(const NoticeJson& j, std::uint32_t t, SendGift& out);
void Decode(const NoticeJson& j, std::uint32_t t, UserInfo& out);
void Decode(const NoticeJson& j, std::uint32_t t, Guard& out);
void Decode(const NoticeJson& j, std::uint32_t t, SuperChat& out);
void Decode(const NoticeJson& j, std::uint32_t t, SuperChatDel& out);
void Decode(const NoticeJson& j, std::uint32_t t, Like& out);

}  // namespace Cantrel::Runtime

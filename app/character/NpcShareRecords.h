#pragma once
// The character-share records as the back-end server sends and takes them, and the component
// that each item of the share lists carries.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/MonoBehaviour.h"

// The body of a share creation.
struct UserNPCShareRequest {
    std::string name;
    std::vector<int> npcs;
};
JSON_RECORD(UserNPCShareRequest, name, npcs)

// One share.
struct UserNpcShare {
    int id = 0;
    int uid = 0;
    std::string name;
    std::string npcJson;
    std::string shareCode;
    int visible = 0;  // 10 public, 1 private
    int pullCount = 0;
    std::string message;
    std::int64_t createTime = 0;
    std::int64_t endTime = 0;
};
JSON_RECORD(UserNpcShare, id, uid, name, npcJson, shareCode, visible, pullCount, message, createTime, endTime)

// One entry of the public list: a share and its cover picture.
struct UserNpcShareV2 {
    int id = 0;
    int uid = 0;
    std::string name;
    std::string npcJson;
    std::string shareCode;
    int visible = 0;
    int pullCount = 0;
    std::string message;
    std::int64_t createTime = 0;
    std::int64_t endTime = 0;
    std::string imagepath;
};
JSON_RECORD(UserNpcShareV2, id, uid, name, npcJson, shareCode, visible, pullCount, message, createTime, endTime,
            imagepath)

struct UserNpcShareListResponse {
    std::vector<UserNpcShare> arrays;
};
JSON_RECORD(UserNpcShareListResponse, arrays)

struct UserNpcSharePubListResponse {
    std::vector<UserNpcShare> arrays;
};
JSON_RECORD(UserNpcSharePubListResponse, arrays)

// The body of a visibility change.
struct UserNpcShareMyUpdateResquest {
    int id = 0;
    std::string name;
    int visible = 0;
};
JSON_RECORD(UserNpcShareMyUpdateResquest, id, name, visible)

// The share an item of a share list stands for.
class UserNpcShareProperty : public engine::MonoBehaviour {
public:
    int id = 0;
    int uid = 0;
    std::string name;
    std::string npcJson;
    std::string shareCode;
    int visible = 0;
    int pullCount = 0;
    std::string message;
    std::int64_t createTime = 0;
    std::int64_t endTime = 0;
    std::string imagepath;
};

// A share code as the log shows it: its first two characters, then "****".
std::string MaskShareCode(const std::string& code);

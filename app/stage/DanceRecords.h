#pragma once
// The server's dance and share records and the bodies of their requests.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/MonoBehaviour.h"

// One dance of the user's server library; modelPath holds a DanceModelPath document or "".
struct UserDance {
    int id = 0;
    std::string triggerWord;
    std::string name;
    std::string detail;
    std::string copyright;
    std::string imagePath;
    std::string modelPath;
    int category = 0;
    int modify = 0;
};
JSON_RECORD(UserDance, id, triggerWord, name, detail, copyright, imagePath, modelPath, category, modify)

// The download addresses of a dance's zipped motion and music.
struct DanceModelPath {
    std::string npc_dance;
    std::string dance_music;
};
JSON_RECORD(DanceModelPath, npc_dance, dance_music)

struct UserDanceInfoRequest {
    int id = 0;
};
JSON_RECORD(UserDanceInfoRequest, id)

struct UserDanceAddRequest {
    std::string name;
    std::string triggerWord;
    std::string detail;
};
JSON_RECORD(UserDanceAddRequest, name, triggerWord, detail)

// A card's dance.
class DanceProperty : public engine::MonoBehaviour {
public:
    UserDance _userDance;
    bool hasDance = false;
};

// A share of dances (contentType 0); visible 10 public, 1 private.
struct UserShare {
    int id = 0;
    int uid = 0;
    std::string name;
    int pullCount = 0;
    int contentType = 0;
    std::string shareJson;
    std::string shareCode;
    int visible = 0;
    std::string message;
    std::int64_t createTime = 0;
    std::int64_t endTime = 0;
    std::string imagePath;
};
JSON_RECORD(UserShare, id, uid, name, pullCount, contentType, shareJson, shareCode, visible, message, createTime,
            endTime, imagePath)

struct UserShareRequest {
    std::string name;
    int type = 0;
    std::vector<int> ids;
};
JSON_RECORD(UserShareRequest, name, type, ids)

struct UserShareMyUpdateResquest {
    int id = 0;
    std::string name;
    int visible = 0;
};
JSON_RECORD(UserShareMyUpdateResquest, id, name, visible)

struct UserShareListResponse {
    std::vector<UserShare> arrays;
};
JSON_RECORD(UserShareListResponse, arrays)

// A share row's record.
class UserShareProperty : public engine::MonoBehaviour {
public:
    int id = 0;
    int uid = 0;
    std::string name;
    int pullCount = 0;
    int contentType = 0;
    std::string shareCode;
    std::string shareJson;
    int visible = 0;
    std::string message;
    std::int64_t createTime = 0;
    std::int64_t endTime = 0;
    std::string imagepath;
};

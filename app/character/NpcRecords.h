#pragma once
// The character records as the back-end server sends them.

#include <string>
#include <vector>

#include "engine/Json.h"

// The full record of one character.
struct Npc {
    int npcId = 0;
    int modify = 0;
    std::string name;
    std::string calluser;
    int sex = 0;  // 1 male, 0 female
    int voiceid = 0;
    std::string pos;
    std::string imagepath;  // "/..." through the avatar request, "http..." fetched directly
    std::string modelpath;  // "/..." a model kept on the server; anything else the built-in model
    std::string prompt;
    std::string detail;
    int favorPercent = 0;
};
JSON_RECORD(Npc, npcId, modify, name, calluser, sex, voiceid, pos, imagepath, modelpath, prompt, detail, favorPercent)

// One entry of the character list's page.
struct SimpleNpc {
    int npcId = 0;
    std::string name;
    int sex = 0;
    int modify = 0;
    std::string pos;
    std::string imagepath;
    std::string modelpath;
    int voiceid = 0;
    int favorPercent = 0;
    int stickie = 0;  // 0 not pinned
};
JSON_RECORD(SimpleNpc, npcId, name, sex, modify, pos, imagepath, modelpath, voiceid, favorPercent, stickie)

// The body of the record request.
struct UserNPCInfoRequest {
    int npcId = 0;
    UserNPCInfoRequest() = default;
    explicit UserNPCInfoRequest(int id) : npcId(id) {}
};
JSON_RECORD(UserNPCInfoRequest, npcId)

struct NpcArray {
    std::vector<Npc> npcs;
};
JSON_RECORD(NpcArray, npcs)

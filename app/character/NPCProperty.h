#pragma once

#include <string>

#include "character/NpcRecords.h"
#include "engine/MonoBehaviour.h"

// The record of the character an object shows. Every character object carries one.
class NPCProperty : public engine::MonoBehaviour {
public:
    int npcId = 0;
    std::string name;
    std::string calluser;
    int sex = 0;
    int modify = 0;
    std::string detail;
    std::string prompt;
    std::string modelpath;
    std::string pos;
    std::string imagepath;
    int voiceid = 0;
    std::string tempModelPath;  // local model file this object was built from; "" for the template
    int favorPercent = 0;

    // Copies the record onto target (not tempModelPath or favorPercent); nothing without a target.
    void copyTo(NPCProperty* target) const;
    // modelpath begins with "/": a model kept on the server.
    bool isModelPathCustom() const { return !modelpath.empty() && modelpath[0] == '/'; }
    void setTempModelPath(const std::string& path) { tempModelPath = path; }

    // The list-entry copy: the entry's fields; the others keep their values.
    void CopyFrom(const SimpleNpc& npc);
    // The record copy (favorPercent only when withFavor).
    void CopyFrom(const Npc& npc, bool withFavor);

    std::string ToString() const;
};

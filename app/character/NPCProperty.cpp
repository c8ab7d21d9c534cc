/*
 * Copies character records field by field onto the component that a character object carries, from
 * another component, a list entry or the full server record.
 */
#include "character/NPCProperty.h"

void NPCProperty::copyTo(NPCProperty* target) const {
    if (!target) return;
    target->npcId = npcId;
    target->name = name;
    target->calluser = calluser;
    target->voiceid = voiceid;
    target->sex = sex;
    target->modify = modify;
    target->detail = detail;
    target->prompt = prompt;
    target->modelpath = modelpath;
    target->pos = pos;
    target->imagepath = imagepath;
}

// Leaves calluser, prompt and detail alone: a component that showed another character before still
// holds that character's texts until the full record is copied.
void NPCProperty::CopyFrom(const SimpleNpc& npc) {
    npcId = npc.npcId;
    name = npc.name;
    sex = npc.sex;
    modify = npc.modify;
    pos = npc.pos;
    imagepath = npc.imagepath;
    modelpath = npc.modelpath;
    voiceid = npc.voiceid;
}

void NPCProperty::CopyFrom(const Npc& npc, bool withFavor) {
    npcId = npc.npcId;
    name = npc.name;
    calluser = npc.calluser;
    sex = npc.sex;
    voiceid = npc.voiceid;
    modify = npc.modify;
    pos = npc.pos;
    imagepath = npc.imagepath;
    modelpath = npc.modelpath;
    prompt = npc.prompt;
    detail = npc.detail;
    // The reply to a voice save is copied with withFavor false, so the favour shown before the
    // save stays.
    if (withFavor) favorPercent = npc.favorPercent;
}

std::string NPCProperty::ToString() const {
    return "NPCProperty(npcId=" + std::to_string(npcId) + ", name=" + name + ", sex=" + std::to_string(sex) +
           ", voiceid=" + std::to_string(voiceid) + ", modelpath=" + modelpath + ")";
}

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"

// One voice of the server's voice catalogue.
struct NPCVoice {
    int id = 0;
    std::string sex;
    std::string name;
    std::string language;
};
JSON_RECORD(NPCVoice, id, sex, name, language)

struct NPCVoiceArray {
    std::vector<NPCVoice> npcVoices;
};
JSON_RECORD(NPCVoiceArray, npcVoices)

// The voice catalogue cache: null until the catalogue was fetched once, then shared by every
// reader for the rest of the run.
class NPCVoiceScript : public engine::MonoBehaviour {
public:
    static inline std::shared_ptr<NPCVoiceArray> sNPCVoiceArray;

    // Fetches the catalogue unless it is held already.
    void Start() override;
    // Fetches it again.
    void requestNPCVoiceList();
    static engine::Routine GetNPCVoiceListRequest();
};

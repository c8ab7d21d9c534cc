#pragma once

#include <string>

#include "engine/MonoBehaviour.h"

// What the chat hub needs of the stage and activities subsystem. The stage's components derive
// from these bases (or set the flags); until it exists, the bases are inert stand-ins.

// Desk-pet mode, written by the stage's camera controller.
struct StageModeFlags {
    static inline bool s_isDeskPetMode = false;
};

// The local trigger-word dance list: starts the first dance whose trigger word the sentence
// contains. Returns at once.
class DanceTriggleWordList : public engine::MonoBehaviour {
public:
    virtual void CheckTriggleWord(const std::string& /*sentence*/) {}
};

// The built-in dance and song performer.
class BuiltInPerformer : public engine::MonoBehaviour {
public:
    bool isDancing = false;
    bool isSinging = false;
};

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"
#include "shell/GlobalValue.h"

// What the chat hub needs of the stage and activities subsystem. The stage's components derive
// from these bases (or set the flags); until it exists, the bases are inert stand-ins.

// Desk-pet mode, written by the stage's camera clear-flag controller (which derives from this).
struct StageModeFlags {
    static inline bool s_isDeskPetMode = false;
};

// The local trigger-word dance list: starts the first dance whose trigger word the sentence
// contains. Returns at once.
class DanceTriggleWordList : public engine::MonoBehaviour {
public:
    virtual void CheckTriggleWord(const std::string& /*sentence*/) {}
};

// AR mode, written by the AR controller (which derives from this) between entering and leaving it.
struct ARModeState {
    static inline bool isARMode = false;
};

// The chat hub's live-room queue as the stage calls it: a built-in song holds the queue, and the
// end of a performance starts the next item when none is being worked off.
class LiveChatQueue {
public:
    virtual ~LiveChatQueue() = default;
    virtual bool isExecuting() const { return false; }
    virtual void execute() {}
};

// A hub component C with `isExecuting` and `execute()`; absent once C is destroyed.
template <class C>
class LiveChatQueueRef : public LiveChatQueue {
public:
    explicit LiveChatQueueRef(engine::Ref<C> hub) : hub_(hub) {}
    bool isExecuting() const override { return hub_ && hub_->isExecuting; }
    void execute() override {
        if (hub_) hub_->execute();
    }

private:
    engine::Ref<C> hub_;
};

// The built-in dance and song performer.
class BuiltInPerformer : public engine::MonoBehaviour {
public:
    bool isDancing = false;
    bool isSinging = false;
    std::shared_ptr<LiveChatQueue> chatSample;  // may be absent

    // Retargets the performer to another character (null: nothing changes); inert here.
    virtual void UpdateNPC(engine::GameObject* /*npc*/) {}

    // The end of a built-in performance: the flags drop and the hub's queue goes on. The stage's
    // performer also restores the character's volume and its default performance.
    virtual void AudioPlayFinished() {
        isDancing = false;
        isSinging = false;
        if (chatSample && !chatSample->isExecuting()) chatSample->execute();
    }
    // Starts the built-in number of type 0 to 5; the stand-in only records the request.
    std::vector<int> danceRequests;
    virtual void dance(int danceType) { danceRequests.push_back(danceType); }
};

// The bloom switch is the shell's (ShellHooks::BloomOf, InertBloom): the settings panel below
// this layer switches it.

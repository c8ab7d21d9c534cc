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

// AR mode, written by the AR controller between entering and leaving it.
struct ARModeController {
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

// The orbiting camera on the main camera. Orbit and free look exclude each other; with both off
// the camera is fixed. The stage's camera controller derives from this and moves the camera.
class CameraRotate : public engine::MonoBehaviour {
public:
    // Height of the orbit centre above the current character.
    static inline float sCameraRotateCenter = 1.3f;
    bool rotateEnable = false;
    bool freeEnable = false;

    virtual void setRotateEnable(bool enable) {
        rotateEnable = enable;
        if (enable) freeEnable = false;
    }
    virtual void setFreeEnable(bool enable) {
        freeEnable = enable;
        if (enable) rotateEnable = false;
    }
};

// The first-person view on the main camera; callers only switch its enabled flag.
class FirstPersonCamera : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Transform> playerBody;
    engine::Vector3 cameraOffset;
    float mouseSensitivity = 0.0f;
    float touchSensitivity = 0.0f;
};

// The screenshot canvas: while it is enabled the capture flag is set. The stage's panel also
// hides the chat canvas that was showing and shows it again afterwards.
class CapturePanelScript : public engine::MonoBehaviour {
public:
    void OnEnable() override { GlobalValue::isCaptureMode = true; }
    void OnDisable() override { GlobalValue::isCaptureMode = false; }
};

// The bloom switch is the shell's (ShellHooks::BloomOf, InertBloom): the settings panel below
// this layer switches it.

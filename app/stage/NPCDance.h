#pragma once
// The built-in dances and songs: the performer plays the motion its controller's state names on a
// motion player (the camera's on a camera-motion player), with music and, for songs, a vocal, and
// returns to its default stand afterwards, undoing the turn and shift the number made.
#include <string>
#include <vector>

#include "chat/StageServices.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Quaternion.h"
#include "engine/Routine.h"
#include "engine/Vector3.h"
#include "motion/RendoVMDCameraPlayer.h"
#include "motion/RendoVMDPlayer.h"

class NPCDance : public BuiltInPerformer {
public:
    enum DanceType {
        Default = 0,
        JLJT = 1,
        DJ_BEAT = 2,
        PHONY = 3,
        HYCX = 4,
        QIANZHAN = 5,
        WDFXN = 6,
        LAXH = 7,
        HSNDXRZKA = 8,
        RA105D = 9,
        DAYU = 10,
        LastDance = 11,
        BDBYB = 12,
        SHDXFN = 13,
    };

    // One row of the numbers' table.
    struct Number {
        const char* act;
        const char* cam;    // null: none
        const char* music;
        const char* vocal;  // null: none
        float shift;        // along the performer's depth axis (0: none)
        float turnTo;       // turn by turnTo - defaultYRotate; NaN: none
    };
    static const Number& NumberOf(int type);  // 0..13

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Animator> cameraAnimator;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::AudioSource> npcAudioSource;
    std::string animationState = "Idle";
    engine::Ref<engine::GameObject> npcModel;
    engine::Ref<engine::GameObject> microphone;
    float defaultYRotate = 90.0f;
    float lastYRotate = 0.0f;
    float lastZPosition = 0.0f;

    void Awake() override;

    void dance(int danceType) override;
    void loadDance(const char* actAnimName, const char* camAnimName, const char* audioName);
    void loadDance(const char* actAnimName, const char* camAnimName, const char* audioName, const char* npcAudioName);
    void playDance(int danceType, float forceSeconds);
    void AudioPlayFinished() override;
    void resetSing();
    void randomDance();
    void randomDanceNoSing();
    void randomSingNoDance();
    void OnClick();
    void UpdateNPC(engine::GameObject* npc) override;

    // Whether the end of the running number is pending, and when (game time) it fires.
    bool endPending() const { return static_cast<bool>(endTimer_); }
    double endTime() const { return endTime_; }
    // Cancels the pending end.
    void CancelEnd();

    // The motion players of the running number (null when none plays).
    RendoVMDPlayer* motionPlayer() const { return player_.get(); }
    RendoVMDCameraPlayer* cameraPlayer() const { return cameraPlayer_.get(); }

private:
    struct SavedPose {
        engine::Ref<engine::Transform> t;
        engine::Vector3 position;
        engine::Quaternion rotation;
    };
    engine::Routine EndAfter(float seconds);
    engine::Routine StartCamera();
    void StopNumber();
    void UndoPlacement(engine::Transform* t);
    void SavePose(std::vector<SavedPose>& into, engine::GameObject* root);
    static void RestorePose(std::vector<SavedPose>& poses);
    void PlayMotions();

    engine::Coroutine endTimer_;
    double endTime_ = 0.0;
    engine::Ref<RendoVMDPlayer> player_;
    engine::Ref<RendoVMDCameraPlayer> cameraPlayer_;
    std::vector<SavedPose> npcPose_;
    std::vector<SavedPose> cameraPose_;
    float cameraFov_ = 0.0f;
    bool cameraFovSaved_ = false;
};

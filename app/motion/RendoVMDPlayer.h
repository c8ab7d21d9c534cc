#pragma once
// Plays one VMD motion on a humanoid character: a 30 fps motion clock, the whole body evaluated
// at each new motion frame and the one after, and a blend between the two in every rendered frame.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Animator.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/Task.h"
#include "motion/BoneGhost.h"
#include "motion/FootIK.h"
#include "motion/MorphPlayer.h"
#include "motion/MotionTypes.h"
#include "motion/VMDReader.h"

class RendoVMDPlayer : public engine::MonoBehaviour {
public:
    using Action = std::function<void()>;
    using BoneNames = RendoVMDReader::BoneNames;
    using Reader = std::shared_ptr<RendoVMDReader::VMDReader>;

    static constexpr float DefaultFPS = 30.0f;
    static constexpr float DefaultBoneAmplifier = 0.08f;

    // Shared by every player.
    static float FPS() { return fps_; }
    static void SetFPS(float fps) { fps_ = fps; }
    static void SetFPS(int fps) { fps_ = static_cast<float>(fps); }

    Reader VMDReader;
    bool IsPlaying = false;
    bool IsEnd = false;
    int FrameNumber = 0;
    float internalFrameNumber = 0.0f;
    int lastFrameNumber = -1;
    engine::Ref<engine::Animator> Animator;
    Action startAction = [] {};
    Action endAction = [] {};
    bool IsLoop = false;
    bool UseParentOfAll = true;
    engine::Ref<engine::Transform> LeftUpperArmTwist, RightUpperArmTwist;
    engine::Vector3 LeftFootOffset, RightFootOffset;
    std::unordered_map<std::string, engine::Ref<engine::Transform>> transformDictionary;
    RendoVMDPlayerTypes::BoneMap humanBoneTransformDictionary;
    RendoVMDPlayerTypes::PoseMap nowPose, nextPose;
    std::unique_ptr<BoneGhost> boneGhost;
    std::unique_ptr<UpperBodyAnimation> upperBodyAnimation;
    std::unique_ptr<LowerBodyAnimation> lowerBodyAnimation;
    std::unique_ptr<CenterAnimation> centerAnimation;
    std::unique_ptr<FootIK> leftFootIK, rightFootIK;
    std::unique_ptr<ToeIK> leftToeIK, rightToeIK;
    std::unique_ptr<MorphPlayer> morphPlayer;

    RendoVMDPlayer() = default;
    RendoVMDPlayer(const RendoVMDPlayer&) = delete;
    ~RendoVMDPlayer() override;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Play(Reader vmdReader);
    void Play(Reader vmdReader, int frameNumber);
    void Play(const std::string& filePath);
    void Play(const std::string& filePath, Action endAction);
    void Play(const std::string& filePath, bool useParentOfAll);
    void Play(const std::string& filePath, bool useParentOfAll, Action endAction);
    // Parses on a worker and starts on the main thread. Starts at once; the task only reports
    // the outcome (a read failure is raised where it is awaited). A player stopped, replayed or
    // destroyed before the parse ends starts nothing from it.
    engine::Task<void> PlayAsync(std::string filePath);
    engine::Task<void> PlayAsync(std::string filePath, Action endAction);
    engine::Task<void> PlayAsync(std::string filePath, bool useParentOfAll);
    engine::Task<void> PlayAsync(std::string filePath, bool useParentOfAll, Action endAction);
    void Play();
    void Play(Action endAction);
    void Pause();
    void Stop();
    void JumpToFrame(int frameNumber);
    void SetEndAction(Action action) { endAction = std::move(action); }
    void SetStartAction(Action action) { startAction = std::move(action); }
    void EnforceInitialPose(engine::Animator* animator, bool aPose);
    void AnimateBody(int frameNumber);
    RendoVMDPlayerTypes::PoseMap SavePose() const;
    void AnimateParentOfAll();
    void InterpolateParentOfAll();

private:
    struct AsyncState {
        bool done = false;
        std::exception_ptr error;
    };
    void EnsureStarted();
    void BuildTransformDictionary();
    void BuildBoneMap();
    void DestroyMotionObjects();
    engine::Routine PlayRoutine(std::string filePath, unsigned generation, std::shared_ptr<AsyncState> state);
    static engine::Task<void> WaitFor(std::shared_ptr<AsyncState> state);

    static inline float fps_ = DefaultFPS;
    bool started_ = false;
    unsigned generation_ = 0;
};

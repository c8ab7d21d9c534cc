#pragma once
// Each character's animation driver: the animator's "state" parameter, the clip swaps of female
// characters, the expression reset and the idle variation.

#include <memory>
#include <string>

#include "character/NPCChatLinks.h"
#include "engine/Animator.h"
#include "engine/MonoBehaviour.h"
#include "engine/RuntimeAnimatorController.h"

class NPCAnimator : public engine::MonoBehaviour {
public:
    std::shared_ptr<NPCPerformer> npcDance;
    std::shared_ptr<NPCChatHub> chatSample;
    std::shared_ptr<engine::AnimatorOverrideController> overrideController;
    engine::Ref<engine::Animator> m_Animator;
    float selfChatTimer = 0.0f;
    int _npcActStatus = 0;
    int emo = 0;
    float selfChatTimerMax = 15.0f;
    float emoResetTimer = -1.0f;
    float emoResetTimerMax = 5.0f;

    NPCAnimator() = default;
    // A copy (a built model takes the template's) takes its own animator when it starts.
    NPCAnimator(const NPCAnimator& other)
        : engine::MonoBehaviour(other),
          npcDance(other.npcDance),
          chatSample(other.chatSample),
          selfChatTimer(other.selfChatTimer),
          _npcActStatus(other._npcActStatus),
          emo(other.emo),
          selfChatTimerMax(other.selfChatTimerMax),
          emoResetTimer(other.emoResetTimer),
          emoResetTimerMax(other.emoResetTimerMax) {}

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The animation request: ignored while an act runs; clip swaps for female characters.
    void SetAnimator(const std::string& para, int value);
    // The animator's Int parameter, or -1 without an animator.
    int GetAnimator(const std::string& para) const;
    void SetEmo(int value);
    void SetNpcActStatus(int status) { _npcActStatus = status; }

    // Puts a random clip of the resource folder animDir in place of the first base clip whose
    // name begins with startName.
    void ReplaceAnimationClip(const std::string& startName, const std::string& animDir);
    static std::string GetRandomIdleAnim();
    static std::string GetEmotionAnim(int emo);

private:
    bool HasState() const;
    // Takes the animator and wraps its controller, once (at start, or at the first request that
    // comes before the start).
    void SetUpAnimator();
    bool animatorSetUp_ = false;
};

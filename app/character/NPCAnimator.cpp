/*
 * Drives a character's animator through its integer "state" parameter and, for characters whose
 * sex is 0, swaps the clip behind a state just before entering it. SetAnimator is the way in: it
 * picks a resource folder by the requested value, has a random clip from it put into the override
 * controller, then sets the parameter. Update runs two timers, one that resets the expression and
 * one that requests the idle state 3 when there is neither a dance nor a chat. SetEmo has to come
 * before a request for 5, because the stored emo chooses that clip.
 */
#include "character/NPCAnimator.h"

#include "character/GlobalNPCScript.h"
#include "character/NPCProperty.h"
#include "engine/AnimationClip.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"

namespace {
const std::string kState = "state";
}

void NPCAnimator::Start() {
    selfChatTimer = 0.0f;
    selfChatTimerMax = engine::Random::Range(15.0f, 30.0f);
    SetUpAnimator();
}

void NPCAnimator::SetUpAnimator() {
    // Start and the first request both come here; without the flag the later one would build a
    // second override controller over the one already in use.
    if (animatorSetUp_) return;
    animatorSetUp_ = true;
    m_Animator = GetComponent<engine::Animator>();
    if (m_Animator) {
        overrideController = std::make_shared<engine::AnimatorOverrideController>(m_Animator->runtimeAnimatorController());
        m_Animator->SetRuntimeAnimatorController(overrideController);
    }
}

// Needs a non-null animator; Update checks that before calling.
bool NPCAnimator::HasState() const {
    for (const auto& p : m_Animator->parameters())
        if (p.name == kState && p.type == engine::AnimatorControllerParameterType::Int) return true;
    return false;
}

void NPCAnimator::Update() {
    if (!m_Animator) return;
    const float dt = engine::Time::deltaTime();

    // A negative timer means that no reset is due. SetEmo sets it to 0, and it then counts up to a
    // limit between 5 and 8 seconds.
    if (emoResetTimer >= 0.0f) {
        emoResetTimer += dt;
        if (emoResetTimer >= emoResetTimerMax) {
            GlobalNPCScript::setTargetNPCEmo(gameObject(), 0);
            // Set after the call, so the countdown ends here whatever the call did to the timer.
            emoResetTimer = -1.0f;
        }
    }

    if (HasState() && m_Animator->GetInteger(kState) == 3) {
        auto info = m_Animator->GetCurrentAnimatorStateInfo(0);
        // During the transition into "Wait" the current state is still the previous one, whose
        // time may already be past 1, so the name is checked first. One full pass of the clip,
        // normalizedTime 1, leads back to state 0.
        if (info.IsName("Wait")) {
            if (info.normalizedTime >= 1.0f) SetAnimator(kState, 0);
            else selfChatTimer = 0.0f;
        }
    }

    if ((npcDance && npcDance->isDancing()) || (chatSample && chatSample->isChatting())) {
        // Held at zero, so a full interval has to pass after the dance or chat ends before the
        // next idle.
        selfChatTimer = 0.0f;
    } else {
        selfChatTimer += dt;
        if (selfChatTimer >= selfChatTimerMax) {
            SetAnimator(kState, 3);
            // SetAnimator returns before its own reset while an act runs; resetting here as well
            // keeps the request from being repeated on every frame.
            selfChatTimer = 0.0f;
            selfChatTimerMax = engine::Random::Range(15.0f, 30.0f);
        }
    }
}

void NPCAnimator::OnDestroy() {
    // The references are dropped first, because assets still in use are not unloaded.
    overrideController.reset();
    m_Animator.reset();
    engine::Resources::UnloadUnusedAssets();
}

void NPCAnimator::SetAnimator(const std::string& para, int value) {
    if (_npcActStatus != 0) return;
    // Any accepted request restarts the idle count, so an idle does not follow closely on another
    // animation.
    selfChatTimer = 0.0f;
    SetUpAnimator();
    if (!m_Animator) return;
    auto* property = GetComponent<NPCProperty>();
    // The swap precedes SetInteger so that the state is entered with the new clip. With another
    // sex, or without a property component, the controller's clips stay as they are.
    if (property && property->sex == 0) {
        if (value == 10) ReplaceAnimationClip("Greet", "Animation/Female/Greet");
        else if (value == 5) ReplaceAnimationClip("Happy1", GetEmotionAnim(emo));
        else if (value == 3) ReplaceAnimationClip("Wait", GetRandomIdleAnim());
    }
    m_Animator->SetInteger(para, value);
}

int NPCAnimator::GetAnimator(const std::string& para) const { return m_Animator ? m_Animator->GetInteger(para) : -1; }

void NPCAnimator::SetEmo(int value) {
    emo = value;
    emoResetTimer = 0.0f;
    emoResetTimerMax = engine::Random::Range(5.0f, 8.0f);
}

void NPCAnimator::ReplaceAnimationClip(const std::string& startName, const std::string& animDir) {
    if (!overrideController || !m_Animator) return;
    // The animator may have been given another controller since the last swap: wrap that one,
    // so that the swap keeps it.
    auto current = m_Animator->runtimeAnimatorController();
    if (current && current != overrideController)
        overrideController = std::make_shared<engine::AnimatorOverrideController>(current);

    std::vector<engine::AnimatorOverrideController::ClipPair> overrides;
    overrideController->GetOverrides(overrides);
    auto clips = engine::Resources::LoadAll<engine::AnimationClip>(animDir);
    if (clips.empty()) {
        engine::Debug::LogError("No animation clips found in directory: " + animDir);
        return;
    }
    // The upper bound is exclusive: four clips give an index from 0 to 3.
    auto picked = clips[engine::Random::Range(0, static_cast<int>(clips.size()))];
    for (auto& pair : overrides) {
        // A prefix test on the base clip's name: "Wait" matches "Wait_01" but not "LongWait". The
        // second of the pair is the clip played in its place.
        if (pair.first && pair.first->name.rfind(startName, 0) == 0) {
            pair.second = picked;
            break;
        }
    }
    overrideController->ApplyOverrides(overrides);
    m_Animator->SetRuntimeAnimatorController(overrideController);
    engine::Resources::UnloadUnusedAssets();
}

std::string NPCAnimator::GetRandomIdleAnim() {
    switch (engine::Random::Range(0, 3)) {
        case 0: return "Animation/Female/Wait";
        case 1: return "Animation/Female/Charm";
        default: return "Animation/Female/Love";
    }
}

// Maps an emo code to a clip folder: 25 gives Angry, 60 gives Think or Doubt with equal chance,
// and a code outside the listed ones, such as 40, gives Think.
std::string NPCAnimator::GetEmotionAnim(int emo) {
    if (emo >= 10 && emo <= 19) return "Animation/Female/Happy";
    if (emo >= 20 && emo <= 29) return "Animation/Female/Angry";
    if (emo >= 30 && emo <= 39) return "Animation/Female/Sad";
    if (emo == 50) return "Animation/Female/Love";
    if (emo == 60) return engine::Random::Range(0, 2) == 1 ? "Animation/Female/Think" : "Animation/Female/Doubt";
    if (emo == 100) return "Animation/Female/Shy";
    return "Animation/Female/Think";
}

/*
 * Runs one dance or song at a time on the performer and brings it back to its stand. dance stops
 * what runs, undoes the old placement, applies the new shift and turn, loads the media and ends in
 * playDance, which starts the animators, motion players, music and end timer. When the timer
 * fires, EndAfter calls AudioPlayFinished, which calls dance with Default. The saved poses, the
 * field of view and the last shift and turn record what has to be undone, so they must be used up
 * before a new number writes them.
 */
#include "stage/NPCDance.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <random>

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/File.h"
#include "engine/Resources.h"
#include "engine/RuntimeAnimatorController.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "stage/DanceMedia.h"

using engine::Debug;

namespace {

// NaN, because 0 is a real target angle that the DJ_BEAT row uses. NaN equals nothing, itself
// included, so test for it with std::isnan.
constexpr float kNoTurn = std::numeric_limits<float>::quiet_NaN();

// Indexed by DanceType, so the rows must stay in the enum's order. The four songs share one act
// and are the only rows with a vocal.
const NPCDance::Number kNumbers[] = {
    {"Dance/Act_Default", nullptr, "sea_bird", nullptr, 0, kNoTurn},
    {"Dance/JLJT/Act_JLJT", "Dance/JLJT/Cam_JLJT", "Dance/JLJT/Music_JLJT", nullptr, 0, kNoTurn},
    {"Dance/BEAT/Act_BEAT", "Dance/JLJT/Cam_JLJT", "Dance/BEAT/Music_BEAT", nullptr, 0, 0},
    {"Dance/PHONY/Act_PHONY", nullptr, "Dance/PHONY/Music_PHONY", nullptr, -1, kNoTurn},
    {"Dance/HYCX/Act_HYCX", nullptr, "Dance/HYCX/Music_HYCX", nullptr, -1, 315},
    {"Dance/QIANZHAN/Act_QIANZHAN", nullptr, "Dance/QIANZHAN/Music_QIANZHAN", nullptr, -1, kNoTurn},
    {"Dance/WDFXN/Act_WDFXN", nullptr, "Dance/WDFXN/Music_WDFXN", nullptr, -1, kNoTurn},
    {"Dance/LAXH/Act_LAXH", nullptr, "Dance/LAXH/Music_LAXH", nullptr, -1, kNoTurn},
    {"Dance/HSNDXRZKA/Act_HSNDXRZKA", nullptr, "Dance/HSNDXRZKA/Music_HSNDXRZKA", nullptr, -2, 270},
    {"Dance/RA105D/Act_RA105D", nullptr, "Dance/RA105D/Music_RA105D", nullptr, -1, kNoTurn},
    {"Sing/Act_Sing", nullptr, "Sing/DAYU/BGM_DAYU", "Sing/DAYU/Vocal_DAYU", 0, kNoTurn},
    {"Sing/Act_Sing", nullptr, "Sing/LastDance/BGM_LastDance", "Sing/LastDance/Vocal_LastDance", 0, kNoTurn},
    {"Sing/Act_Sing", nullptr, "Sing/BDBYB/BGM_BDBYB", "Sing/BDBYB/Vocal_BDBYB", 0, kNoTurn},
    {"Sing/Act_Sing", nullptr, "Sing/SHDXFN/BGM_SHDXFN", "Sing/SHDXFN/Vocal_SHDXFN", 0, kNoTurn},
};

// A controller resource whose state names a media motion that is missing counts as missing.
std::shared_ptr<engine::RuntimeAnimatorController> LoadController(const char* name, const std::string& state) {
    if (!name) return nullptr;
    auto controller = engine::Resources::Load<engine::RuntimeAnimatorController>(name);
    if (!controller) return nullptr;
    for (const auto& s : controller->states) {
        if (s.name != state) continue;
        const std::string file = DanceMedia::MotionFileOf(controller.get(), state);
        std::string lower = s.motion;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The extension test ignores case, and a state that names another kind of motion passes
        // without a file check.
        const bool namesVmd = lower.ends_with(".vmd");
        if (namesVmd && (file.empty() || !engine::File::Exists(file))) return nullptr;
    }
    return controller;
}

}  // namespace

// Makes no range check: type must be 0 to 13, which dance ensures before it calls this.
const NPCDance::Number& NPCDance::NumberOf(int type) { return kNumbers[type]; }

void NPCDance::Awake() { DanceMedia::RegisterLoaders(); }

void NPCDance::CancelEnd() {
    if (endTimer_) StopCoroutine(endTimer_);
    endTimer_ = {};
}

engine::Routine NPCDance::EndAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    // Cleared before the finish runs, since that reaches CancelEnd through dance, which would
    // otherwise stop the very coroutine it is running in.
    endTimer_ = {};
    AudioPlayFinished();
}

void NPCDance::resetSing() {
    isSinging = false;
    if (npcAudioSource) npcAudioSource->volume = 1.0f;
}

void NPCDance::SavePose(std::vector<SavedPose>& into, engine::GameObject* root) {
    // A pose already saved is kept, so a second call cannot replace the original stand with one
    // taken in mid-motion.
    if (!into.empty() || !root) return;
    std::vector<engine::Transform*> stack{root->transform()};
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        into.push_back({t, t->localPosition(), t->localRotation()});
        for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
    }
}

// Transforms destroyed since the save are skipped. Emptying the list is what lets the next
// SavePose record again.
void NPCDance::RestorePose(std::vector<SavedPose>& poses) {
    for (auto& p : poses)
        if (p.t) {
            p.t->SetLocalPosition(p.position);
            p.t->SetLocalRotation(p.rotation);
        }
    poses.clear();
}

// Stops the motion players of the running number and puts the figures back as they stood.
void NPCDance::StopNumber() {
    // The players go before the poses are restored, so neither can write over the restored stand.
    if (player_) {
        player_->Stop();
        engine::Object::DestroyImmediate(player_.get());
    }
    player_ = {};
    if (cameraPlayer_) {
        cameraPlayer_->isPlaying = false;
        engine::Object::DestroyImmediate(cameraPlayer_.get());
    }
    cameraPlayer_ = {};
    RestorePose(npcPose_);
    RestorePose(cameraPose_);
    if (cameraFovSaved_ && cameraAnimator)
        if (auto* cam = cameraAnimator->GetComponentInChildren<engine::Camera>(true)) cam->fieldOfView = cameraFov_;
    cameraFovSaved_ = false;
}

// Turn back first, so the shift is undone in the facing it was made in.
void NPCDance::UndoPlacement(engine::Transform* t) {
    // For HSNDXRZKA with the default 90 degrees, dance moved by -2 and turned by 180; here the
    // performer turns by -180 and then moves by +2. The records are zeroed even for a null
    // transform, so a second call moves nothing.
    if (t) {
        t->Rotate(engine::Vector3::up, -lastYRotate, engine::Space::World);
        t->Translate(engine::Vector3(0, 0, -lastZPosition), engine::Space::Self);
    }
    lastYRotate = 0.0f;
    lastZPosition = 0.0f;
}

void NPCDance::dance(int type) {
    if (audioSource && audioSource->isPlaying()) audioSource->Stop();
    if (npcAudioSource && npcAudioSource->isPlaying()) npcAudioSource->Stop();
    engine::Transform* t = npcModel ? npcModel->transform() : nullptr;
    resetSing();
    // A start replaces whatever runs: its end and its placement go first.
    CancelEnd();
    StopNumber();
    // A type outside 0 to 13 leaves the placement and the loaded media as they are.
    if (type >= 0 && type <= SHDXFN) {
        UndoPlacement(t);
        if (type == Default) {
            isDancing = false;
        } else {
            isDancing = true;
            if (type >= DAYU) isSinging = true;
            const Number& n = NumberOf(type);
            // The shift comes before the turn, along the facing the performer had before the
            // number; UndoPlacement relies on this order.
            if (t && n.shift != 0.0f) {
                t->Translate(engine::Vector3(0, 0, n.shift), engine::Space::Self);
                lastZPosition = n.shift;
            }
            if (t && !std::isnan(n.turnTo)) {
                // With defaultYRotate at 90, HYCX turns by 315 - 90 = 225 and DJ_BEAT by 0 - 90 =
                // -90.
                const float a = n.turnTo - defaultYRotate;
                t->Rotate(engine::Vector3::up, a, engine::Space::World);
                lastYRotate = a;
            }
        }
        const Number& n = NumberOf(type);
        loadDance(n.act, n.cam, n.music, n.vocal);
    }
    // Comes after loadDance, which may have switched npcAudioSource, so the volume reaches the
    // source that will sing. A song plays music and vocal at the same level; otherwise the music
    // drops to 0.2.
    if (isSinging) {
        if (npcAudioSource) npcAudioSource->volume = 0.6f;
        if (audioSource) audioSource->volume = 0.6f;
        if (microphone) microphone->SetActive(true);
    } else {
        if (npcAudioSource) npcAudioSource->volume = 1.0f;
        if (audioSource) audioSource->volume = 0.2f;
        if (microphone) microphone->SetActive(false);
    }
    // DJ_BEAT ends after 70 seconds whatever its clip length; a negative value means the length of
    // the clip.
    playDance(type, type == DJ_BEAT ? 70.0f : -1.0f);
}

void NPCDance::loadDance(const char* act, const char* cam, const char* audio) { loadDance(act, cam, audio, nullptr); }

void NPCDance::loadDance(const char* act, const char* cam, const char* audio, const char* vocal) {
    auto controller = LoadController(act, animationState);
    if (!controller) Debug::LogWarning("animController is null");
    // A null controller is set too, so a missing act does not leave the previous one in place.
    if (animator) animator->SetRuntimeAnimatorController(controller);
    auto camController = LoadController(cam, animationState);
    if (!camController) Debug::LogWarning("camAnimController is null");
    if (cameraAnimator) cameraAnimator->SetRuntimeAnimatorController(camController);
    if (audioSource) {
        // Emptied first, so a number without music cannot play the previous clip.
        audioSource->clip = nullptr;
        if (audio) audioSource->clip = engine::Resources::Load<engine::AudioClip>(audio);
    }
    if (npcAudioSource) npcAudioSource->clip = nullptr;
    if (vocal) {
        // Looked up again for each song, because UpdateNPC changes the model without touching
        // npcAudioSource. A model without a source leaves it null, and the song goes without its
        // vocal.
        npcAudioSource = npcModel ? npcModel->GetComponent<engine::AudioSource>() : nullptr;
        if (npcAudioSource) npcAudioSource->clip = engine::Resources::Load<engine::AudioClip>(vocal);
    }
}

// The motions the controllers' states name: the performer's on a motion player, the camera's on a
// camera-motion player beside it that follows the performer's motion frame.
void NPCDance::PlayMotions() {
    const std::string motion = animator ? DanceMedia::MotionFileOf(animator->runtimeAnimatorController().get(), animationState) : "";
    if (motion.empty() || !npcModel) return;
    // Taken before the player is added, so that the stand is saved and not a frame of the motion.
    SavePose(npcPose_, npcModel.get());
    player_ = npcModel->AddComponent<RendoVMDPlayer>();
    auto task = player_->PlayAsync(motion);
    (void)task;
    const std::string camMotion =
        cameraAnimator ? DanceMedia::MotionFileOf(cameraAnimator->runtimeAnimatorController().get(), animationState) : "";
    if (camMotion.empty()) return;
    engine::GameObject* camObject = cameraAnimator->gameObject();
    SavePose(cameraPose_, camObject);
    auto* cam = camObject->GetComponentInChildren<engine::Camera>(true);
    if (cam) {
        cameraFov_ = cam->fieldOfView;
        cameraFovSaved_ = true;
    }
    cameraPlayer_ = npcModel->AddComponent<RendoVMDCameraPlayer>();
    cameraPlayer_->Select_VMD = camMotion;
    cameraPlayer_->CameraCenter = camObject;
    cameraPlayer_->MainCamera = cam;
    cameraPlayer_->MMD_model = npcModel.get();
    cameraPlayer_->FrameFromAnimator = false;
    StartCoroutine(StartCamera());
}

// The camera player reads its file when it starts and comes up stopped.
engine::Routine NPCDance::StartCamera() {
    co_await engine::NextFrame{};
    // The number may have been stopped during the wait, which leaves the reference null.
    if (cameraPlayer_ && cameraPlayer_->success()) cameraPlayer_->isPlaying = true;
}

void NPCDance::playDance(int type, float forceSeconds) {
    if (animator && animator->runtimeAnimatorController()) {
        animator->Play(animationState);
        Debug::Log("animator.Play");
    }
    if (cameraAnimator && cameraAnimator->runtimeAnimatorController()) {
        cameraAnimator->Play(animationState);
        Debug::Log("cameraAnimator.Play");
    }
    if (type != Default) PlayMotions();
    if (audioSource && audioSource->clip && !audioSource->isPlaying()) {
        audioSource->Play();
        Debug::Log("audioSource.Play");
        if (npcAudioSource && npcAudioSource->clip && !npcAudioSource->isPlaying()) {
            npcAudioSource->Play();
            Debug::Log("npcAudioSource.Play");
        }
        // Default gets no end timer, since its end would only start Default again.
        if (type != Default) {
            const float seconds = forceSeconds > 0 ? forceSeconds : audioSource->clip->length();
            endTime_ = engine::Time::timeAsDouble() + seconds;
            endTimer_ = StartCoroutine(EndAfter(seconds));
        }
    } else if (type >= JLJT && type <= SHDXFN) {
        // Without music nothing would end the number (and a song would hold the hub's queue).
        endTime_ = engine::Time::timeAsDouble();
        endTimer_ = StartCoroutine(EndAfter(0.0f));
    }
}

void NPCDance::AudioPlayFinished() {
    Debug::LogWarning("AudioPlayFinished 111");
    isDancing = false;
    resetSing();
    if (chatSample && !chatSample->isExecuting()) chatSample->execute();
    Debug::LogWarning("AudioPlayFinished 222");
    dance(Default);
    Debug::LogWarning("AudioPlayFinished 333");
}

namespace {
int Draw(int lo, int hi) {
    std::mt19937 gen(std::random_device{}());
    return std::uniform_int_distribution<int>(lo, hi)(gen);
}
}  // namespace

void NPCDance::randomDance() {
    // DJ_BEAT, number 2, is not in the list: index 0 gives 1 and index 1 gives 3.
    static const int numbers[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    const int r = Draw(0, 11);
    if (isDancing) dance(Default);
    dance(numbers[r]);
}

void NPCDance::randomDanceNoSing() {
    static const int numbers[] = {1, 3, 4, 5, 6, 7, 8, 9};
    const int r = Draw(1, 7);
    if (isDancing) dance(Default);
    dance(numbers[r]);
}

void NPCDance::randomSingNoDance() {
    const int r = Draw(8, 11);
    if (isDancing) dance(Default);
    // Maps the draw onto the songs: 8 becomes DAYU (10) and 11 becomes SHDXFN (13).
    dance(r + 2);
}

void NPCDance::OnClick() {
    Debug::LogWarning("NPCDance Click");
    dance(SHDXFN);
}

void NPCDance::UpdateNPC(engine::GameObject* npc) {
    if (!npc) return;
    // Done while npcModel is still the old performer, so the old one's placement and pose are
    // undone, not the new one's.
    if (isDancing) dance(Default);
    CancelEnd();
    npcModel = npc;
    animator = npc->GetComponent<engine::Animator>();
}

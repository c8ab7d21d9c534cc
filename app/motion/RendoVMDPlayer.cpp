/*
 * Plays a motion on a humanoid model by writing its bones and blend shapes. Play puts the model in
 * its rest pose, then builds the ghost, body, IK and morph objects for the given reader. Update
 * evaluates the body at the current whole frame and at the next one, saves both poses and blends
 * between them. PlayAsync reads its file in a coroutine, and the counter generation_ tells that
 * coroutine whether a newer Play, a Stop or the destruction of the player has overtaken it.
 */
#include "motion/RendoVMDPlayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/HumanBodyBones.h"
#include "engine/Jobs.h"
#include "engine/Time.h"

using engine::HumanBodyBones;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using RendoVMDPlayerTypes::BoneAmplifier;
using RendoVMDPlayerTypes::IsEmptyPosition;
using RendoVMDReader::BoneNames;
using RendoVMDReader::RendoVMDQuaternionExtentions;

namespace {

struct Row {
    BoneNames name;
    HumanBodyBones bone;
};

// The bone map in its order; 全ての親 takes the parent of the hips node.
const std::vector<Row>& BoneRows() {
    using B = BoneNames;
    using H = HumanBodyBones;
    // Built once and shared by all players. The row order becomes the order of
    // humanBoneTransformDictionary, and so the order in which Update writes the bones.
    static const std::vector<Row> rows = [] {
        std::vector<Row> r = {
            {B::センター, H::Hips}, {B::全ての親, H::Hips}, {B::上半身, H::Spine}, {B::上半身2, H::Chest},
            {B::頭, H::Head}, {B::首, H::Neck}, {B::左肩, H::LeftShoulder}, {B::右肩, H::RightShoulder},
            {B::左腕, H::LeftUpperArm}, {B::右腕, H::RightUpperArm}, {B::左ひじ, H::LeftLowerArm},
            {B::右ひじ, H::RightLowerArm}, {B::左手首, H::LeftHand}, {B::右手首, H::RightHand},
        };
        // Fingers joint by joint, left then right.
        const B leftFingers[] = {B::左親指１, B::左親指２, B::左人指１, B::左人指２, B::左人指３, B::左中指１, B::左中指２,
                                 B::左中指３, B::左薬指１, B::左薬指２, B::左薬指３, B::左小指１, B::左小指２, B::左小指３};
        const H leftBones[] = {H::LeftThumbProximal, H::LeftThumbIntermediate, H::LeftIndexProximal,
                               H::LeftIndexIntermediate, H::LeftIndexDistal, H::LeftMiddleProximal,
                               H::LeftMiddleIntermediate, H::LeftMiddleDistal, H::LeftRingProximal,
                               H::LeftRingIntermediate, H::LeftRingDistal, H::LeftLittleProximal,
                               H::LeftLittleIntermediate, H::LeftLittleDistal};
        // The right-hand joints are found at a fixed distance in both enums, which holds only
        // while left and right fingers are listed there in the same order. The 14 joints are two
        // for the thumb and three for each of the other four fingers.
        const int rightOffset = static_cast<int>(B::右親指１) - static_cast<int>(B::左親指１);
        const int rightBoneOffset = static_cast<int>(H::RightThumbProximal) - static_cast<int>(H::LeftThumbProximal);
        for (int i = 0; i < 14; ++i) {
            r.push_back({leftFingers[i], leftBones[i]});
            r.push_back({static_cast<B>(static_cast<int>(leftFingers[i]) + rightOffset),
                         static_cast<H>(static_cast<int>(leftBones[i]) + rightBoneOffset)});
        }
        const std::vector<Row> legs = {
            {B::左足ＩＫ, H::LeftFoot}, {B::右足ＩＫ, H::RightFoot}, {B::左足, H::LeftUpperLeg},
            {B::右足, H::RightUpperLeg}, {B::左ひざ, H::LeftLowerLeg}, {B::右ひざ, H::RightLowerLeg},
            {B::左足首, H::LeftFoot}, {B::右足首, H::RightFoot},
        };
        r.insert(r.end(), legs.begin(), legs.end());
        return r;
    }();
    return rows;
}

Quaternion KeyRotation(const Quaternion& q) { return RendoVMDQuaternionExtentions::PlusRotation(Quaternion::identity, q); }

}  // namespace

RendoVMDPlayer::~RendoVMDPlayer() = default;

// A file read still under way then finds its generation outdated and does not call Play on this
// object.
void RendoVMDPlayer::OnDestroy() { ++generation_; }

void RendoVMDPlayer::Start() { EnsureStarted(); }

// Runs from Start or from the first Play, whichever comes first, since Play needs the bone maps.
// The flag is set before the work, so a startAction that calls Play does not enter the setup
// again.
void RendoVMDPlayer::EnsureStarted() {
    if (started_) return;
    started_ = true;
    Animator = gameObject()->GetComponent<engine::Animator>();
    BuildTransformDictionary();
    BuildBoneMap();
    startAction();
}

// Walks the tree depth first, pushing children in reverse so that they are visited in their own
// order. The first node with a name wins; a later one with the same name is left out together with
// its children.
void RendoVMDPlayer::BuildTransformDictionary() {
    transformDictionary.clear();
    Transform* root = Animator ? Animator->transform() : transform();
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        const std::string& name = t->gameObject()->name;
        if (transformDictionary.count(name)) continue;
        transformDictionary.emplace(name, t);
        for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
    }
}

void RendoVMDPlayer::BuildBoneMap() {
    humanBoneTransformDictionary.clear();
    engine::Animator* animator = Animator.get();
    // Each motion bone reaches the model bone of the same MMD name when the avatar has one in any
    // humanoid slot (the model registers 上半身2 as the upper chest and the thumbs one joint lower);
    // otherwise the slot of the table.
    std::unordered_map<std::string, HumanBodyBones> slotOfName;
    if (animator && animator->avatar())
        for (int i = 0; i < static_cast<int>(HumanBodyBones::LastBone); ++i) {
            const std::string& n = animator->avatar()->GetBoneName(static_cast<HumanBodyBones>(i));
            if (!n.empty()) slotOfName.emplace(n, static_cast<HumanBodyBones>(i));
        }
    const auto& names = RendoVMDReader::VMDReader::BoneKeyFrameGroup::StringBoneNames();
    for (const Row& row : BoneRows()) {
        Transform* node = nullptr;
        if (animator) {
            if (row.name == BoneNames::全ての親) {
                Transform* hips = animator->GetBoneTransform(HumanBodyBones::Hips);
                node = hips ? hips->parent() : nullptr;
            } else {
                auto it = slotOfName.find(names[static_cast<int>(row.name)]);
                node = animator->GetBoneTransform(it != slotOfName.end() ? it->second : row.bone);
            }
        }
        // A row is added even without a node, so it keeps its place in the order and Get returns
        // null for it.
        humanBoneTransformDictionary.Add(row.name, node);
    }
}

void RendoVMDPlayer::DestroyMotionObjects() {
    if (boneGhost) boneGhost->Destroy();
    if (leftFootIK) leftFootIK->Destroy();
    if (rightFootIK) rightFootIK->Destroy();
    if (leftToeIK) leftToeIK->Destroy();
    if (rightToeIK) rightToeIK->Destroy();
}

// Starts a motion from frame 0 with a fresh set of helper objects. With a null reader they stay
// unset and Update returns at once. The helpers are given raw pointers to the reader and the
// ghost, so VMDReader and boneGhost have to stay in place while they are used.
void RendoVMDPlayer::Play(Reader vmdReader) {
    EnsureStarted();
    engine::jobs::CompleteTransformJobs();
    Animator = gameObject()->GetComponent<engine::Animator>();
    if (Animator) Animator->SetEnabled(false);
    // The rest pose comes before the constructors below, so they meet the model in that pose and
    // not in the middle of the previous motion.
    EnforceInitialPose(Animator.get(), true);
    VMDReader = std::move(vmdReader);
    auto* reader = VMDReader.get();
    if (boneGhost) boneGhost->Destroy();
    // These three were given the ghost's raw pointer, so they are released before it.
    upperBodyAnimation.reset();
    lowerBodyAnimation.reset();
    centerAnimation.reset();
    boneGhost.reset();
    if (Animator && reader) {
        boneGhost = std::make_unique<BoneGhost>(Animator.get(), humanBoneTransformDictionary);
    }
    morphPlayer = reader ? std::make_unique<MorphPlayer>(transform(), reader) : nullptr;
    if (boneGhost) {
        upperBodyAnimation = std::make_unique<UpperBodyAnimation>(Animator.get(), reader, boneGhost.get(),
                                                                  LeftUpperArmTwist.get(), RightUpperArmTwist.get());
        lowerBodyAnimation = std::make_unique<LowerBodyAnimation>(Animator.get(), reader, boneGhost.get());
        centerAnimation = std::make_unique<CenterAnimation>(reader, Animator.get(), boneGhost.get());
    }
    if (leftFootIK) leftFootIK->Destroy();
    if (rightFootIK) rightFootIK->Destroy();
    leftFootIK.reset();
    rightFootIK.reset();
    if (Animator && reader) {
        leftFootIK = std::make_unique<FootIK>(reader, Animator.get(), FootIK::Feet::LeftFoot, LeftFootOffset);
        rightFootIK = std::make_unique<FootIK>(reader, Animator.get(), FootIK::Feet::RightFoot, RightFootOffset);
    }
    if (leftToeIK) leftToeIK->Destroy();
    if (rightToeIK) rightToeIK->Destroy();
    leftToeIK.reset();
    rightToeIK.reset();
    if (Animator && reader && boneGhost) {
        leftToeIK = std::make_unique<ToeIK>(reader, Animator.get(), boneGhost.get(), ToeIK::Toes::LeftToe);
        rightToeIK = std::make_unique<ToeIK>(reader, Animator.get(), boneGhost.get(), ToeIK::Toes::RightToe);
    }
    FrameNumber = 0;
    // Playback never reaches frame -1, so the next Update evaluates its frame and does not take it
    // as already done.
    lastFrameNumber = -1;
    internalFrameNumber = 0.0f;
    IsPlaying = true;
    IsEnd = false;
    // Makes a read begun earlier by PlayAsync outdated, so it cannot replace this motion later.
    ++generation_;
}

void RendoVMDPlayer::Play(Reader vmdReader, int frameNumber) {
    Play(std::move(vmdReader));
    // Set after Play, which puts the counters back to 0.
    FrameNumber = std::max(frameNumber, 0);
    internalFrameNumber = static_cast<float>(FrameNumber);
}

void RendoVMDPlayer::Play(const std::string& filePath) { Play(std::make_shared<RendoVMDReader::VMDReader>(filePath)); }

void RendoVMDPlayer::Play(const std::string& filePath, Action action) {
    endAction = std::move(action);
    Play(filePath);
}

void RendoVMDPlayer::Play(const std::string& filePath, bool useParentOfAll) {
    UseParentOfAll = useParentOfAll;
    Play(filePath);
}

void RendoVMDPlayer::Play(const std::string& filePath, bool useParentOfAll, Action action) {
    endAction = std::move(action);
    UseParentOfAll = useParentOfAll;
    Play(filePath);
}

// Reads the file, then plays it if nothing newer came up. The parameters are taken by value
// because the coroutine goes on after PlayAsync has returned.
engine::Routine RendoVMDPlayer::PlayRoutine(std::string filePath, unsigned generation, std::shared_ptr<AsyncState> state) {
    // Marks the outcome even when the routine is dropped with its player.
    struct Done {
        AsyncState* s;
        ~Done() { s->done = true; }
    } done{state.get()};
    std::shared_ptr<RendoVMDReader::VMDReader> reader;
    try {
        reader = co_await RendoVMDReader::VMDReader::ReadVMDAsync(filePath);
    } catch (...) {
        state->error = std::current_exception();
        co_return;
    }
    // An overtaken read ends without an error, so the task waiting for it completes normally
    // although its motion never started.
    if (generation != generation_) co_return;
    VMDReader = reader;
    FrameNumber = 0;
    Play(std::move(reader));
}

engine::Task<void> RendoVMDPlayer::WaitFor(std::shared_ptr<AsyncState> state) {
    AsyncState* s = state.get();
    engine::WaitUntil until{[s] { return s->done; }};
    co_await until;
    if (state->error) std::rethrow_exception(state->error);
}

engine::Task<void> RendoVMDPlayer::PlayAsync(std::string filePath) {
    auto state = std::make_shared<AsyncState>();
    // Raised before the read starts, so of several overlapping calls only the last one gets to
    // play.
    const unsigned generation = ++generation_;
    if (!gameObject()->activeInHierarchy()) {
        // No routine can run on an inactive object: fault the task rather than leave it waiting.
        state->error = std::make_exception_ptr(std::runtime_error("the player's object is inactive"));
        state->done = true;
        return WaitFor(state);
    }
    StartCoroutine(PlayRoutine(std::move(filePath), generation, state));
    return WaitFor(state);
}

engine::Task<void> RendoVMDPlayer::PlayAsync(std::string filePath, Action action) {
    endAction = std::move(action);
    return PlayAsync(std::move(filePath));
}

engine::Task<void> RendoVMDPlayer::PlayAsync(std::string filePath, bool useParentOfAll) {
    UseParentOfAll = useParentOfAll;
    return PlayAsync(std::move(filePath));
}

engine::Task<void> RendoVMDPlayer::PlayAsync(std::string filePath, bool useParentOfAll, Action action) {
    endAction = std::move(action);
    return PlayAsync(std::move(filePath), useParentOfAll);
}

// Carries on from the current frame. After a motion has run out, FrameNumber is still past its end
// and the next Update would end it again, so JumpToFrame has to come first.
void RendoVMDPlayer::Play() {
    IsPlaying = true;
    IsEnd = false;
}

void RendoVMDPlayer::Play(Action action) {
    endAction = std::move(action);
    Play();
}

void RendoVMDPlayer::Pause() { IsPlaying = false; }

// Ends playback without calling endAction, makes a pending read outdated and enables the animator
// that Play had switched off. The frame counters keep their values.
void RendoVMDPlayer::Stop() {
    IsPlaying = false;
    IsEnd = true;
    ++generation_;
    Animator = gameObject()->GetComponent<engine::Animator>();
    if (Animator) Animator->SetEnabled(true);
}

void RendoVMDPlayer::EnforceInitialPose(engine::Animator* animator, bool aPose) {
    if (!animator) {
        engine::Debug::Log("EnforceInitialPose");
        engine::Debug::Log("Animatorがnullです");
        return;
    }
    Transform* node = animator->transform();
    // The root is itself in transformDictionary, so a skeleton entry with its name would move it.
    // Its world placement is saved here and put back after the loop.
    const Vector3 position = node->position();
    const Quaternion rotation = node->rotation();
    node->SetPositionAndRotation(Vector3::zero, Quaternion::identity);
    if (const auto& avatar = animator->avatar()) {
        for (const auto& bone : avatar->humanDescription().skeleton) {
            auto it = transformDictionary.find(bone.name);
            if (it == transformDictionary.end() || !it->second) continue;
            it->second->SetLocalPositionAndRotation(bone.position, bone.rotation);
        }
    }
    node->SetPositionAndRotation(position, rotation);
    if (aPose && animator->isHuman()) {
        Transform* left = animator->GetBoneTransform(HumanBodyBones::LeftUpperArm);
        Transform* right = animator->GetBoneTransform(HumanBodyBones::RightUpperArm);
        if (left && right) {
            // The axis is the model's own forward, so the arms turn the same way against the body
            // whichever way the model faces. Arms listed in the skeleton were just reset to a
            // fixed pose, so repeated calls do not add up to 60 degrees.
            const Vector3 forward = node->forward();
            left->Rotate(forward, 30.0f, engine::Space::World);
            right->Rotate(forward, -30.0f, engine::Space::World);
        }
    }
}

// Writes the ghost only on a frame with a key of its own. A key position of (0, 10, 0) becomes (0,
// 0.8, 0), while an empty one leaves the ghost where it is.
void RendoVMDPlayer::AnimateParentOfAll() {
    if (!boneGhost || !boneGhost->ParentOfAllGhost || !VMDReader) return;
    const auto* key = VMDReader->GetBoneKeyFrame(BoneNames::全ての親, FrameNumber);
    Transform* g = boneGhost->ParentOfAllGhost.get();
    if (key) {
        if (!IsEmptyPosition(key->Position)) g->SetLocalPosition(key->Position * BoneAmplifier);
        g->SetLocalRotation(KeyRotation(key->Rotation));
    }
}

void RendoVMDPlayer::InterpolateParentOfAll() {
    if (!boneGhost || !boneGhost->ParentOfAllGhost || !VMDReader) return;
    Transform* g = boneGhost->ParentOfAllGhost.get();
    g->SetLocalPositionAndRotation(
        RendoVMDReader::VMDReader::InterporatePosition(*VMDReader, BoneNames::全ての親, FrameNumber) * BoneAmplifier,
        RendoVMDReader::VMDReader::InterporateRotation(*VMDReader, BoneNames::全ての親, FrameNumber));
}

// Poses the whole model for frame f; parts that Play has not built are passed over. IK comes after
// the body and the ghost because it starts from legs that are already posed. The toes come after
// the feet because the leg solve moves the foot that the toe step then turns.
void RendoVMDPlayer::AnimateBody(int f) {
    if (UseParentOfAll) {
        AnimateParentOfAll();
        InterpolateParentOfAll();
    }
    if (upperBodyAnimation) {
        upperBodyAnimation->AnimateUpperBody(f);
        upperBodyAnimation->InterpolateUpperBody(f);
    }
    if (lowerBodyAnimation) {
        lowerBodyAnimation->AnimateLowerBody(f);
        lowerBodyAnimation->InterpolateLowerBody(f);
    }
    if (centerAnimation) {
        centerAnimation->AnimateAndInterpolate(f);
        centerAnimation->Complement(f);
    }
    if (boneGhost) {
        boneGhost->GhostParentOfAll();
        boneGhost->GhostAllChildren();
    }
    if (leftFootIK) leftFootIK->IK(f);
    if (rightFootIK) rightFootIK->IK(f);
    if (leftFootIK) leftFootIK->InterpolateIK(f);
    if (rightFootIK) rightFootIK->InterpolateIK(f);
    if (leftToeIK) leftToeIK->IK(f);
    if (rightToeIK) rightToeIK->IK(f);
    if (leftToeIK) leftToeIK->InterpolateIK(f);
    if (rightToeIK) rightToeIK->InterpolateIK(f);
}

// Missing nodes are left out rather than stored as zero, so Update passes over them.
RendoVMDPlayerTypes::PoseMap RendoVMDPlayer::SavePose() const {
    RendoVMDPlayerTypes::PoseMap pose;
    for (const auto& [name, node] : humanBoneTransformDictionary.entries())
        if (Transform* t = node.get()) pose.Set(name, {t->localPosition(), t->localRotation()});
    return pose;
}

// Shows a frame at once, playing or not, and leaves IsPlaying as it is. With lastFrameNumber at -1
// the next Update samples its two poses afresh.
void RendoVMDPlayer::JumpToFrame(int frameNumber) {
    engine::jobs::CompleteTransformJobs();
    lastFrameNumber = -1;
    FrameNumber = std::max(frameNumber, 0);
    internalFrameNumber = static_cast<float>(FrameNumber);
    AnimateBody(FrameNumber);
    if (morphPlayer) morphPlayer->Morph(FrameNumber);
}

void RendoVMDPlayer::Update() {
    if (!IsPlaying || !VMDReader) return;
    engine::jobs::CompleteTransformJobs();
    if (FrameNumber < VMDReader->FrameCount) {
        if (FrameNumber != lastFrameNumber) {
            lastFrameNumber = FrameNumber;
            // The two full evaluations run only when the whole frame changes; the Updates in
            // between just blend the saved poses. The second one leaves the model on the following
            // frame, so the blend below has to write the bones again.
            AnimateBody(FrameNumber);
            nowPose = SavePose();
            AnimateBody(FrameNumber + 1);
            nextPose = SavePose();
            if (morphPlayer) morphPlayer->Morph(FrameNumber);
        }
        // An internalFrameNumber of 12.4 gives FrameNumber 12 and t = 0.4, which is 40 percent of
        // the way to the pose of frame 13.
        const float t = internalFrameNumber - static_cast<float>(FrameNumber);
        const float tc = std::clamp(t, 0.0f, 1.0f);
        for (const auto& [name, now] : nowPose.entries()) {
            Transform* node = humanBoneTransformDictionary.Get(name);
            const RendoVMDPlayerTypes::BonePose* next = nextPose.Find(name);
            if (!node || !next) continue;
            node->SetLocalPositionAndRotation(now.localPosition + (next->localPosition - now.localPosition) * tc,
                                              Quaternion::Lerp(now.localRotation, next->localRotation, t));
        }
        // Time is added after the pose is written, so the first Update shows the start frame
        // itself. A long step can pass several frames, which are then skipped.
        internalFrameNumber += fps_ * engine::Time::deltaTime();
        FrameNumber = static_cast<int>(std::trunc(internalFrameNumber));
        return;
    }
    // A loop goes back to frame 0 without calling endAction.
    if (IsLoop) {
        JumpToFrame(0);
    } else {
        // Both flags are set before the call, so an endAction that starts playback again is not
        // undone.
        IsPlaying = false;
        IsEnd = true;
        endAction();
    }
}

/*
 * Builds a ghost for the mapped bones, writes motion key values into those ghosts and carries the
 * result over to the character's bones. The constructor records the pose it finds as the
 * reference; the later offsets and rotations are measured from it. For a frame, the upper, lower
 * and centre animations set ghost local poses, CenterAnimation::Complement then folds 下半身 into the
 * centre, and GhostParentOfAll and GhostAllChildren copy world poses to the bones. The animations
 * share one BoneGhost and one reader through raw pointers, which must stay valid as long as they
 * are used. Copying before the ghosts are posed would show the previous pose.
 */
#include "motion/BoneGhost.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Mathf.h"

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using RendoVMDPlayerTypes::BoneAmplifier;
using RendoVMDPlayerTypes::Index;
using RendoVMDPlayerTypes::IsEmptyPosition;
using RendoVMDReader::BoneNames;
using RendoVMDReader::RendoVMDQuaternionExtentions;
using RendoVMDReader::VMDReader;

namespace {

// Takes a world pose and leaves the ghost without a parent; the constructor links ghosts once they
// all exist, so creation order doesn't matter.
Transform* MakeGhost(const std::string& name, const Vector3& position, const Quaternion& rotation) {
    Transform* t = engine::GameObject::Create(name)->transform();
    t->SetPositionAndRotation(position, rotation);
    return t;
}

bool IsFirstFingerJoint(BoneNames n) {
    switch (n) {
        case BoneNames::左親指１: case BoneNames::左人指１: case BoneNames::左中指１: case BoneNames::左薬指１:
        case BoneNames::左小指１: case BoneNames::右親指１: case BoneNames::右人指１: case BoneNames::右中指１:
        case BoneNames::右薬指１: case BoneNames::右小指１:
            return true;
        default:
            return false;
    }
}

// The parent candidates of a ghost, in the order they are tried.
std::vector<BoneNames> ParentCandidates(BoneNames n) {
    using B = BoneNames;
    // Where several candidates are listed, the nearer bone comes first. 上半身2 and the shoulders may
    // be unmapped, so 左腕 can fall back from 左肩 to 上半身2 and then to 上半身.
    switch (n) {
        case B::上半身: case B::左足: case B::右足: return {B::センター};
        case B::上半身2: return {B::上半身};
        case B::首: case B::左肩: case B::右肩: return {B::上半身2, B::上半身};
        case B::頭: return {B::首, B::上半身2, B::上半身};
        case B::左腕: return {B::左肩, B::上半身2, B::上半身};
        case B::右腕: return {B::右肩, B::上半身2, B::上半身};
        case B::左ひじ: return {B::左腕};
        case B::右ひじ: return {B::右腕};
        case B::左手首: return {B::左ひじ};
        case B::右手首: return {B::右ひじ};
        case B::左ひざ: return {B::左足};
        case B::右ひざ: return {B::右足};
        case B::左足首: return {B::左ひざ};
        case B::右足首: return {B::右ひざ};
        default: break;
    }
    // Finger parents come from enum arithmetic: the names must run without gaps from 左親指１ to 右小指３,
    // left hand first, with the joints of a finger next to each other. Reordering them would
    // silently hang joints from the wrong finger.
    int v = Index(n);
    if (v >= Index(B::左親指１) && v <= Index(B::右小指３)) {
        // A first joint has no preceding joint on its own finger, so it goes to the wrist; 左人指１
        // gets 左手首, while 左人指２ gets the name just before it, 左人指１.
        if (IsFirstFingerJoint(n)) return {v < Index(B::右親指１) ? B::左手首 : B::右手首};
        return {static_cast<BoneNames>(v - 1)};
    }
    // An empty list means no known parent, and the constructor then disables the ghost.
    return {};
}

// The rotation of a key through its Euler angles.
Quaternion KeyRotation(const Quaternion& q) { return RendoVMDQuaternionExtentions::PlusRotation(Quaternion::identity, q); }

}  // namespace

// Keeps a pointer to the bone map, not a copy, so the map has to outlive this object. Must run
// while the character stands in its rest pose, because the rotations and positions read here
// become the reference for every later frame.
BoneGhost::BoneGhost(engine::Animator* animator, const RendoVMDPlayerTypes::BoneMap& bones) : boneDictionary(&bones) {
    Transform* animatorNode = animator ? animator->transform() : nullptr;
    // Ancestor chain from the parent of all up to the animator's node.
    Transform* parentOfAll = bones.Get(BoneNames::全ての親);
    // Runs from 全ての親 upwards. It stops at the animator's node, or at the top of the hierarchy if
    // that node is not an ancestor; it stays empty when 全ての親 is not mapped.
    std::vector<Transform*> chain;
    for (Transform* t = parentOfAll; t; t = t->parent()) {
        chain.push_back(t);
        if (t == animatorNode) break;
    }
    std::vector<Transform*> chainGhosts;
    for (Transform* t : chain) chainGhosts.push_back(MakeGhost(t->gameObject()->name + GhostSalt, t->position(), t->rotation()));
    // Rebuilds the parent links of the chain among its ghosts. The topmost entry finds no parent
    // in the chain and stays unlinked here.
    for (size_t i = 0; i < chain.size(); ++i) {
        auto it = std::find(chain.begin(), chain.end(), chain[i]->parent());
        if (it != chain.end()) chainGhosts[i]->SetParent(chainGhosts[it - chain.begin()], true);
    }
    if (!chain.empty()) {
        rootGhost = chainGhosts.front();
        // Only a chain that reached the animator has its top ghost placed under the animator's own
        // node. If 全ての親 is that node, the chain has one entry, and rootGhost and ParentOfAllGhost
        // are the same object.
        if (chain.back() == animatorNode) {
            Transform* g = chainGhosts.back();
            g->gameObject()->name = "ParentOfAllGhost";
            g->SetParent(animatorNode, true);
            ParentOfAllGhost = g;
        }
    }

    // The bone ghosts start with the animator's rotation instead of their bone's own. Parent and
    // child ghosts therefore share axes at rest, and a key rotation can be written as a local
    // rotation however the character's bones are oriented.
    const Quaternion animatorRotation = animatorNode ? animatorNode->rotation() : Quaternion::identity;
    for (const auto& [name, node] : bones.entries()) {
        // 全ての親 already has its ghost from the chain above, and the two foot IK names get no entry
        // at all, so Ghost returns null for these three.
        if (name == BoneNames::全ての親 || name == BoneNames::左足ＩＫ || name == BoneNames::右足ＩＫ) continue;
        order_.push_back(name);
        GhostEntry& e = GhostDictionary[Index(name)];
        // Set even when the map holds no node for the name; such an entry has no ghost and Usable
        // rejects it.
        e.present = true;
        if (Transform* t = node.get()) {
            e.ghost = MakeGhost(t->gameObject()->name + GhostSalt, t->position(), animatorRotation);
            e.enabled = true;
        }
    }
    Transform* hips = bones.Get(BoneNames::センター);
    for (BoneNames name : order_) {
        if (!Usable(name)) continue;
        GhostEntry& e = GhostDictionary[Index(name)];
        if (name == BoneNames::センター) {
            // The centre ghost hangs beside the real hips, under the same parent, so its local
            // position is in the same space as theirs.
            e.ghost->SetParent(hips ? hips->parent() : nullptr, true);
            continue;
        }
        bool parented = false;
        for (BoneNames c : ParentCandidates(name)) {
            // The first mapped candidate decides. Unmapped ones are skipped, but if a mapped one
            // has no ghost the search ends and later candidates are not tried. With 上半身2 unmapped,
            // 首 goes under 上半身.
            if (!bones.Get(c)) continue;
            if (Transform* pg = Ghost(c)) {
                e.ghost->SetParent(pg, true);
                parented = true;
            }
            break;
        }
        // A ghost without a parent would not follow the body, so it is switched off and
        // GhostAllChildren leaves its bone alone.
        if (!parented) e.enabled = false;
    }
    // A bone copied before its parent would keep a local rotation made from the parent's previous
    // pose (頭 comes before 首 in the map), so the copy runs parents first.
    auto depth = [&](BoneNames n) {
        // Counts the bone itself and its ancestors, so a parent always has a smaller number than
        // its child. The stable sort keeps the map's order among bones of equal depth.
        int d = 0;
        for (Transform* t = bones.Get(n); t; t = t->parent()) ++d;
        return d;
    };
    copyOrder_ = order_;
    std::stable_sort(copyOrder_.begin(), copyOrder_.end(), [&](BoneNames a, BoneNames b) { return depth(a) < depth(b); });
    // Read only after the parenting above, because the local position has to be relative to the
    // ghost's final parent. Unusable names get neutral values so that the arrays can be indexed
    // for them too.
    for (BoneNames name : order_) {
        const int i = Index(name);
        if (Usable(name)) {
            OriginalGhostLocalPositionDictionary[i] = GhostDictionary[i].ghost->localPosition();
            OriginalGhostRotationDictionary[i] = GhostDictionary[i].ghost->rotation();
            OriginalRotationDictionary[i] = bones.Get(name)->rotation();
        } else {
            OriginalGhostLocalPositionDictionary[i] = Vector3::zero;
            OriginalGhostRotationDictionary[i] = Quaternion::identity;
            OriginalRotationDictionary[i] = Quaternion::identity;
        }
    }
}

bool BoneGhost::Usable(BoneNames name) const {
    const int i = Index(name);
    if (i < 0 || i >= RendoVMDReader::BoneNamesCount) return false;
    const GhostEntry& e = GhostDictionary[i];
    return e.present && e.enabled && e.ghost && boneDictionary->Get(name);
}

// Unlike Usable, this does not look at the enabled flag, so it can return a ghost that is switched
// off.
Transform* BoneGhost::Ghost(BoneNames name) const {
    const int i = Index(name);
    if (i < 0 || i >= RendoVMDReader::BoneNamesCount || !GhostDictionary[i].present) return nullptr;
    return GhostDictionary[i].ghost.get();
}

// Bones below this node move with it, so a call after GhostAllChildren would shift bones that are
// already placed.
void BoneGhost::GhostParentOfAll() {
    Transform* node = boneDictionary->Get(BoneNames::全ての親);
    Transform* root = rootGhost.get();
    if (!node || !root) return;
    node->SetPosition(root->position());
    if (Transform* p = node->parent()) node->SetLocalRotation(Quaternion::Inverse(p->rotation()) * root->rotation());
}

void BoneGhost::GhostAllChildren() {
    for (BoneNames name : copyOrder_) {
        if (!Usable(name)) continue;
        const int i = Index(name);
        Transform* bone = boneDictionary->Get(name);
        Transform* ghost = GhostDictionary[i].ghost.get();
        bone->SetPosition(ghost->position());
        // Takes the ghost's turn since construction and applies it in world space to the bone's
        // original rotation. If the ghost has turned 30 degrees about world up, the bone gets its
        // rest rotation turned by the same 30 degrees, whatever its own axes are.
        const Quaternion world =
            ghost->rotation() * Quaternion::Inverse(OriginalGhostRotationDictionary[i]) * OriginalRotationDictionary[i];
        Transform* p = bone->parent();
        // The parent's rotation has to be final here, which is what copyOrder_ ensures.
        bone->SetLocalRotation(p ? Quaternion::Inverse(p->rotation()) * world : world);
    }
}

void BoneGhost::Destroy() {
    Transform* center = Ghost(BoneNames::センター);
    if (!center) return;
    if (Transform* g = ParentOfAllGhost.get()) engine::Object::DestroyImmediate(g->gameObject());
    engine::Object::DestroyImmediate(center->gameObject());
}

// ---- upper and lower body ----

namespace {

// Applies keys that lie exactly on frame f; a bone without one keeps its ghost as it was. With
// checkEnabled false, a switched-off ghost is posed as well.
template <class Row>
void AnimateRows(std::vector<Row>& rows, VMDReader* reader, BoneGhost* ghost, int f, bool checkEnabled) {
    for (Row& row : rows) {
        if (!row.node) continue;
        const auto* key = reader->GetBoneKeyFrame(row.name, f);
        if (!key) continue;
        Transform* g = checkEnabled ? (ghost->Usable(row.name) ? ghost->Ghost(row.name) : nullptr) : ghost->Ghost(row.name);
        if (!g) continue;
        // An empty position means the key only rotates, so the ghost's position stays. Otherwise
        // the key is an offset from the rest position, never from the current one, so repeated
        // calls do not add up.
        if (!IsEmptyPosition(key->Position))
            g->SetLocalPosition(ghost->OriginalGhostLocalPositionDictionary[Index(row.name)] + key->Position * row.scale);
        g->SetLocalRotation(KeyRotation(key->Rotation));
    }
}

// Writes position and rotation for any frame, key or not, again starting from the rest position so
// that nothing accumulates.
template <class Row>
void InterpolateRows(std::vector<Row>& rows, VMDReader* reader, BoneGhost* ghost, int f, bool checkEnabled) {
    for (Row& row : rows) {
        if (!row.node) continue;
        Transform* g = checkEnabled ? (ghost->Usable(row.name) ? ghost->Ghost(row.name) : nullptr) : ghost->Ghost(row.name);
        if (!g) continue;
        g->SetLocalPositionAndRotation(ghost->OriginalGhostLocalPositionDictionary[Index(row.name)] +
                                           VMDReader::InterporatePosition(*reader, row.name, f) * row.scale,
                                       VMDReader::InterporateRotation(*reader, row.name, f));
    }
}

}  // namespace

UpperBodyAnimation::UpperBodyAnimation(engine::Animator*, VMDReader* vmdReader, BoneGhost* boneGhost,
                                       Transform* leftUpperArmTwist, Transform* rightUpperArmTwist)
    : LeftUpperArmTwist(leftUpperArmTwist), RightUpperArmTwist(rightUpperArmTwist), reader_(vmdReader), ghost_(boneGhost) {
    using B = BoneNames;
    // The toes have no ghost, so their rows would never play; they are left out.
    std::vector<B> names = {B::上半身, B::上半身2, B::頭, B::首, B::左肩, B::右肩, B::左腕, B::右腕,
                            B::左ひじ, B::右ひじ, B::左手首, B::右手首};
    // Relies on the same gapless finger range as ParentCandidates. Names without a mapped bone
    // still get a row, but its empty node makes both row functions skip it.
    for (int v = Index(B::左親指１); v <= Index(B::右小指３); ++v) names.push_back(static_cast<B>(v));
    for (B n : names) rows_.push_back({n, boneGhost->boneDictionary->Get(n), BoneAmplifier});
}

void UpperBodyAnimation::AnimateUpperBody(int f) { AnimateRows(rows_, reader_, ghost_, f, true); }
void UpperBodyAnimation::InterpolateUpperBody(int f) { InterpolateRows(rows_, reader_, ghost_, f, true); }

LowerBodyAnimation::LowerBodyAnimation(engine::Animator*, VMDReader* vmdReader, BoneGhost* boneGhost)
    : reader_(vmdReader), ghost_(boneGhost) {
    using B = BoneNames;
    for (B n : {B::右足, B::右ひざ, B::右足首, B::左足, B::左ひざ, B::左足首})
        rows_.push_back({n, boneGhost->boneDictionary->Get(n), BoneAmplifier});
}

void LowerBodyAnimation::AnimateLowerBody(int f) { AnimateRows(rows_, reader_, ghost_, f, false); }
void LowerBodyAnimation::InterpolateLowerBody(int f) { InterpolateRows(rows_, reader_, ghost_, f, false); }

// ---- centre ----

CenterAnimation::CenterAnimation(RendoVMDReader::VMDReader* vmdReader, engine::Animator* animator, BoneGhost* boneGhost)
    : VMDReader(vmdReader), Animator(animator), ghost_(boneGhost) {
    hips_ = boneGhost->boneDictionary->Get(BoneNames::センター);
}

// Centre and groove are two motion bones that share one ghost, so their offsets are summed on the
// rest position. A centre offset of 10 and a groove offset of -2 in Y give rest + 8 *
// BoneAmplifier. Each part falls back to interpolation separately: a key with an empty position
// still supplies its rotation.
void CenterAnimation::AnimateAndInterpolate(int f) {
    if (!ghost_->Usable(centerBoneName)) return;
    Transform* g = ghost_->Ghost(centerBoneName);
    const auto* c = VMDReader->GetBoneKeyFrame(centerBoneName, f);
    const auto* groove = VMDReader->GetBoneKeyFrame(grooveBoneName, f);
    Vector3 position = ghost_->OriginalGhostLocalPositionDictionary[Index(centerBoneName)];
    if (c && !IsEmptyPosition(c->Position))
        position += c->Position * BoneAmplifier;
    else
        position += RendoVMDReader::VMDReader::InterporatePosition(*VMDReader, centerBoneName, f) * BoneAmplifier;
    Quaternion rotation = c ? KeyRotation(c->Rotation) : RendoVMDReader::VMDReader::InterporateRotation(*VMDReader, centerBoneName, f);
    if (groove && !IsEmptyPosition(groove->Position))
        position += groove->Position * BoneAmplifier;
    else
        position += RendoVMDReader::VMDReader::InterporatePosition(*VMDReader, grooveBoneName, f) * BoneAmplifier;
    const Quaternion r = groove ? groove->Rotation : RendoVMDReader::VMDReader::InterporateRotation(*VMDReader, grooveBoneName, f);
    rotation = RendoVMDQuaternionExtentions::PlusRotation(rotation, r);
    g->SetLocalPositionAndRotation(position, rotation);
}

namespace {

// Progress from begin to end, held to 0..1 because a curve value is not clamped by itself. Without
// curve data it is linear: frame 15 between 10 and 20 gives 0.5. A span of zero or negative length
// counts as finished and avoids a division by zero.
float Ease(const RendoVMDReader::VMDReader::BoneKeyFrameGroup& group, RendoVMDReader::VMD::BoneKeyFrame::Interpolation::BezierCurveNames curve,
           int f, int begin, int end) {
    if (!group.Interpolation) return end > begin ? engine::Mathf::Clamp01(float(f - begin) / float(end - begin)) : 1.0f;
    return engine::Mathf::Clamp01(group.Interpolation->GetInterpolationValue(curve, f, begin, end));
}

}  // namespace

// Adds 下半身 to the pose that AnimateAndInterpolate wrote, so it has to follow that call; a second
// run for the same frame would add the offset and rotation again.
void CenterAnimation::Complement(int f) {
    using Curve = RendoVMDReader::VMD::BoneKeyFrame::Interpolation::BezierCurveNames;
    if (!hips_) return;
    const auto* k = VMDReader->GetBoneKeyFrame(BoneNames::下半身, f);
    const auto* group = VMDReader->GetBoneKeyFrameGroup(BoneNames::下半身);
    if (!group || !ghost_->Usable(BoneNames::上半身) || !ghost_->Usable(centerBoneName)) return;
    Transform* center = ghost_->Ghost(centerBoneName);
    Transform* upper = ghost_->Ghost(BoneNames::上半身);

    bool hasOffset = true;
    Vector3 p;
    if (k && !IsEmptyPosition(k->Position)) {
        p = k->Position;
    } else {
        const auto* last = group->LastPositionKeyFrame;
        const auto* next = group->NextPositionKeyFrame;
        const Curve curves[3] = {Curve::X, Curve::Y, Curve::Z};
        if (last && next) {
            for (int a = 0; a < 3; ++a)
                p[a] = last->Position[a] + Ease(*group, curves[a], f, last->FrameNumber, next->FrameNumber) *
                                               (next->Position[a] - last->Position[a]);
        } else if (next) {
            // Before the first key the motion starts from zero at frame 0. With linear easing,
            // frame 5 before a key at 20 with Y = 4 gives 1.
            for (int a = 0; a < 3; ++a) p[a] = Ease(*group, curves[a], f, 0, next->FrameNumber) * next->Position[a];
        } else if (last) {
            p = last->Position;
        } else {
            hasOffset = false;
        }
    }
    if (hasOffset) {
        // Uses the centre's rotation before q is added below; swapping the two blocks would change
        // the direction in which the upper body is moved back.
        center->SetLocalPosition(center->localPosition() + p * BoneAmplifier);
        upper->SetPosition(upper->position() - (center->rotation() * p) * BoneAmplifier);
    }

    Quaternion q;
    if (k) {
        q = k->Rotation;
    } else {
        const auto* last = group->LastRotationKeyFrame;
        const auto* next = group->NextRotationKeyFrame;
        if (last && next) {
            q = Quaternion::Lerp(last->Rotation, next->Rotation, Ease(*group, Curve::Rotation, f, last->FrameNumber, next->FrameNumber));
        } else if (next) {
            q = Quaternion::Lerp(Quaternion::identity, next->Rotation, Ease(*group, Curve::Rotation, f, 0, next->FrameNumber));
        } else if (last) {
            q = last->Rotation;
        } else {
            return;
        }
    }
    // The upper body's ghost is a child of the centre's, so turning the centre would turn it too.
    // Its world rotation is saved first and restored after, which confines the turn to the lower
    // body.
    const Quaternion upperWorld = upper->rotation();
    center->SetLocalRotation(RendoVMDQuaternionExtentions::PlusRotation(center->localRotation(), q));
    upper->SetRotation(upperWorld);
}

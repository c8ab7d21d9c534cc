/*
 * Solves the legs after the body has been posed: FootIK bends hip and knee so that the ankle meets
 * a target object, and ToeIK then sets the foot's rotation. Both capture rest rotations and
 * offsets in their constructors, so the character has to be in its rest pose then. Per frame, each
 * reads its on/off switch from the motion, moves helper objects from the keys and writes the
 * result straight to the character's transforms. ToeIK turns the foot that FootIK has placed, so
 * it belongs after it, and FootIK also resets the foot's local rotation.
 */
#include "motion/FootIK.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/HumanBodyBones.h"

using engine::HumanBodyBones;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using RendoVMDPlayerTypes::BoneAmplifier;
using RendoVMDPlayerTypes::IsEmptyPosition;
using RendoVMDReader::BoneNames;

namespace {

// The table is indexed by enum value, so its order must match BoneNames; the switch records
// identify bones by these strings.
const std::string& NameOf(BoneNames n) {
    return RendoVMDReader::VMDReader::BoneKeyFrameGroup::StringBoneNames()[static_cast<int>(n)];
}

// Any unit vector at right angles to v.
Vector3 Perpendicular(const Vector3& v) {
    // The cross product vanishes when v lies along right, hence the second try with up. A zero v
    // fails both and gets right as a fixed answer.
    Vector3 c = Vector3::Cross(v, Vector3::right);
    if (c.sqrMagnitude() < 1e-8f) c = Vector3::Cross(v, Vector3::up);
    if (c.sqrMagnitude() < 1e-12f) return Vector3::right;
    return c.normalized();
}

// The angle in degrees between a and b; 0 when either is (nearly) zero.
float AngleBetween(const Vector3& a, const Vector3& b) {
    // Works in double because the product of two small squared lengths loses precision in float.
    // The clamp keeps rounding from pushing the cosine past 1, where acos would return NaN.
    const double denom = std::sqrt(double(a.sqrMagnitude()) * double(b.sqrMagnitude()));
    if (denom < 1e-15) return 0.0f;
    double c = std::clamp(double(Vector3::Dot(a, b)) / denom, -1.0, 1.0);
    return static_cast<float>(std::acos(c) * 57.29578);
}

// The turn by `angle` degrees around `axis`; a zero axis (parallel directions) turns around a
// perpendicular of `from`, so a half turn stays defined.
Quaternion Turn(const Vector3& axis, float angle, const Vector3& from) {
    if (std::fabs(angle) < 1e-6f || !std::isfinite(angle)) return Quaternion::identity;
    Vector3 a = axis;
    if (a.sqrMagnitude() < 1e-12f) a = Perpendicular(from);
    return Quaternion::AngleAxis(angle, a.normalized());
}

// Multiplying on the left makes the axis a world axis. The joint turns about its own origin, so
// its position stays and only what hangs below it moves.
void RotateAbout(Transform* t, const Vector3& axis, float angle, const Vector3& from) {
    const Quaternion q = Turn(axis, angle, from);
    t->SetRotation(q * t->rotation());
}

// Position interpolated between the group's position keys, as the ghosts do; false without keys.
bool InterpolatedPosition(RendoVMDReader::VMDReader& reader, BoneNames bone, int f, Vector3& out) {
    using Curve = RendoVMDReader::VMD::BoneKeyFrame::Interpolation::BezierCurveNames;
    const auto* group = reader.GetBoneKeyFrameGroup(bone);
    if (!group) return false;
    const auto* last = group->LastPositionKeyFrame;
    const auto* next = group->NextPositionKeyFrame;
    const Curve curves[3] = {Curve::X, Curve::Y, Curve::Z};
    auto ease = [&](int axis, int begin, int end) {
        if (!group->Interpolation) return end > begin ? std::clamp(float(f - begin) / float(end - begin), 0.0f, 1.0f) : 1.0f;
        return std::clamp(group->Interpolation->GetInterpolationValue(curves[axis], f, begin, end), 0.0f, 1.0f);
    };
    // Between two keys each axis has its own curve. Before the first key the offset grows from
    // zero at frame 0; after the last it stays at that key's value. When false is returned, out
    // has not been touched.
    if (last && next) {
        for (int a = 0; a < 3; ++a)
            out[a] = last->Position[a] + ease(a, last->FrameNumber, next->FrameNumber) * (next->Position[a] - last->Position[a]);
    } else if (next) {
        for (int a = 0; a < 3; ++a) out[a] = ease(a, 0, next->FrameNumber) * next->Position[a];
    } else if (last) {
        out = last->Position;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Returns the state set by the latest record at or before frame that names this IK: 1 on, 0 off,
// -1 if there is none. With records at 0 (on), 30 (off) and 60 (on), frame 45 gives 0.
int RendoVMDIK::SwitchAt(const RendoVMDReader::VMD& vmd, const std::string& ikName, int frame) {
    int bestFrame = -1;
    int value = -1;
    for (const auto& record : vmd.IKFrames) {
        // Records may come in any order, since only a later frame than the best so far is
        // accepted. Of two records on the same frame that both name the IK, the first wins.
        // bestFrame moves only on a name match, so records for other bones don't hide an older
        // one.
        if (record.Frame > frame || record.Frame <= bestFrame) continue;
        for (const auto& e : record.IKEnable) {
            if (e.IKName == ikName) {
                bestFrame = record.Frame;
                value = e.Enable ? 1 : 0;
                break;
            }
        }
    }
    return value;
}

// ---- FootIK ----

FootIK::FootIK(RendoVMDReader::VMDReader* vmdReader, engine::Animator* animator, Feet foot, const Vector3& offset)
    : VMDReader(vmdReader), Foot(foot), Animator(animator) {
    Transform* a = animator->transform();
    firstHipDown_ = -a->up();
    firstHipRight_ = a->right();
    // Y is negated: an offset of 0.1 in Y lowers the target by 0.1.
    Offset = Vector3(offset.x, -offset.y, offset.z);
    const bool left = foot == Feet::LeftFoot;
    HipTransform = animator->GetBoneTransform(left ? HumanBodyBones::LeftUpperLeg : HumanBodyBones::RightUpperLeg);
    KneeTransform = animator->GetBoneTransform(left ? HumanBodyBones::LeftLowerLeg : HumanBodyBones::RightLowerLeg);
    FootTransform = animator->GetBoneTransform(left ? HumanBodyBones::LeftFoot : HumanBodyBones::RightFoot);
    footBoneName = left ? BoneNames::左足ＩＫ : BoneNames::右足ＩＫ;
    // Returning here leaves Target empty, and the checks on Target in the solving methods keep the
    // leg untouched even if the motion switches the IK on later.
    if (!HipTransform || !KneeTransform || !FootTransform) {
        Enable = false;
        return;
    }
    upperLegLength = Vector3::Distance(HipTransform->position(), KneeTransform->position());
    lowerLegLength = Vector3::Distance(KneeTransform->position(), FootTransform->position());
    legLength = upperLegLength + lowerLegLength;
    hipLocal_ = HipTransform->localRotation();
    kneeLocal_ = KneeTransform->localRotation();
    footLocal_ = FootTransform->localRotation();
    hipWorld_ = HipTransform->rotation();
    kneeWorld_ = KneeTransform->rotation();
    footWorld_ = FootTransform->rotation();

    Transform* hips = animator->GetBoneTransform(HumanBodyBones::Hips);
    Transform* t = engine::GameObject::Create(std::string(left ? "LeftFoot" : "RightFoot") + TargetName)->transform();
    t->SetPosition(FootTransform->position());
    // The target becomes a sibling of the hips, not a child, so moving the hips doesn't drag the
    // foot goal along.
    t->SetParent(hips ? hips->parent() : a, true);
    Target = t;
    firstLocalPosition_ = t->localPosition();
    const Vector3 toTarget = t->position() - HipTransform->position();
    // The turn that takes the animator's down direction onto the rest line from hip to ankle. The
    // solver removes it again, since a rest leg rarely points exactly down.
    firstHipRotation_ = Turn(Vector3::Cross(firstHipDown_, toTarget), AngleBetween(toTarget, firstHipDown_), firstHipDown_);
}

void FootIK::SetIKEnable(int frame) {
    if (!VMDReader) return;
    const int v = RendoVMDIK::SwitchAt(VMDReader->RawVMD, NameOf(footBoneName), frame);
    // With no record, -1 leaves Enable as it was.
    if (v >= 0) Enable = v == 1;
}

// For frames that carry a key. Without one, or with an empty position, the leg is left as it
// stands. The target is placed from the rest position each time, so offsets don't build up.
void FootIK::IK(int f) {
    if (!Target || !FootTransform) return;
    SetIKEnable(f);
    if (!Enable) return;
    const auto* k = VMDReader->GetBoneKeyFrame(footBoneName, f);
    if (!k || IsEmptyPosition(k->Position)) return;
    // Puts the foot back to its rest rotation relative to the shin before the leg is solved; ToeIK
    // replaces it afterwards.
    FootTransform->SetLocalRotation(footLocal_);
    Target->SetLocalPosition(Offset + firstLocalPosition_ + k->Position * BoneAmplifier);
    IK();
}

void FootIK::InterpolateIK(int f) {
    if (!Target || !FootTransform) return;
    SetIKEnable(f);
    if (!Enable) return;
    FootTransform->SetLocalRotation(footLocal_);
    Vector3 p;
    // With no position keys the target stays where it is, but the leg is still solved, since the
    // hips may have moved.
    if (InterpolatedPosition(*VMDReader, footBoneName, f, p)) Target->SetLocalPosition(Offset + firstLocalPosition_ + p * BoneAmplifier);
    IK();
}

// Works from the hip's present rotation, so a twist given by the body animation carries into the
// result. It first aims and bends by the cosine rule, then corrects for the real shape of the leg.
void FootIK::IK() {
    Transform* hip = HipTransform.get();
    Transform* knee = KneeTransform.get();
    Transform* foot = FootTransform.get();
    if (!hip || !knee || !foot || !Target) return;
    const float u = Vector3::Distance(hip->position(), knee->position());
    const float l = Vector3::Distance(knee->position(), foot->position());
    upperLegLength = u;
    lowerLegLength = l;
    legLength = u + l;
    const Vector3 t = Target->position() - hip->position();
    // A target out of reach is treated as one at full leg length, which keeps the triangle
    // solvable; the leg then points straight at it.
    const float D = std::min(t.magnitude(), legLength);
    targetDistance = D;

    // Bend angles; a leg of no length or a target on the hip stands straight.
    float beta = 0.0f;
    float kappa = 0.0f;
    // Cosine rule on the triangle of thigh u, shin l and distance D: beta is the angle at the hip,
    // kappa how far the knee departs from straight. For u = l = D = 1 both cosines are 0.5, so
    // beta is 60 and kappa 180 - 60 = 120 degrees.
    if (D > 1e-6f && u > 1e-6f && l > 1e-6f) {
        const float c1 = (D * D + u * u - l * l) / (2.0f * D) / u;
        if (c1 > 0.999f) beta = 0.0f;
        else if (c1 < -0.999f) beta = 180.0f;
        else beta = std::acos(c1) * 57.29578f;
        const float c2 = (u * u + l * l - D * D) / (2.0f * l) / u;
        if (c2 > 0.999f) kappa = 0.0f;
        else if (c2 < -0.999f) kappa = beta < 0.01f ? 0.0f : 180.0f;
        else kappa = 180.0f - std::acos(c2) * 57.29578f;
    }

    // Where the rest down direction points now, after the hip's turn since construction. The hip
    // is swung so that this direction faces the target.
    const Vector3 d = (hip->rotation() * Quaternion::Inverse(hipWorld_)) * firstHipDown_;
    RotateAbout(hip, Vector3::Cross(d, t), AngleBetween(t, d), d);
    hip->SetRotation(Quaternion::Inverse(firstHipRotation_) * hip->rotation());
    // The bend axis is the animator's right direction carried along by the hip. It must be read
    // after the aiming above, or the knee would bend out of the leg's plane.
    const Vector3 r = (hip->rotation() * Quaternion::Inverse(hipWorld_)) * firstHipRight_;
    RotateAbout(hip, r, -beta, firstHipRight_);
    const Vector3 r2 = (hip->rotation() * Quaternion::Inverse(hipWorld_)) * firstHipRight_;
    // Resetting the knee keeps the bend from accumulating frame by frame. It turns opposite to the
    // hip, which brings the shin back toward the target line.
    knee->SetLocalRotation(kneeLocal_);
    RotateAbout(knee, r2, kappa, firstHipRight_);

    // The angles above assume a leg that is straight at rest; a knee bent at rest would leave the
    // ankle short of the target. Bend the knee to the exact hip-ankle distance D, then aim the
    // hip so that the ankle lies on the target line.
    if (D > 1e-6f && u > 1e-6f && l > 1e-6f) {
        const Vector3 thigh = knee->position() - hip->position();
        const Vector3 shin = foot->position() - knee->position();
        const float c = std::clamp((u * u + l * l - D * D) / (2.0f * u * l), -1.0f, 1.0f);
        // The interior knee angle that gives exactly D, again by the cosine rule.
        const float wantInterior = std::acos(c) * 57.29578f;
        const float interior = 180.0f - AngleBetween(thigh, shin);
        Vector3 n = Vector3::Cross(thigh, shin);
        if (n.sqrMagnitude() < 1e-12f) n = r2;
        // A positive turn about thigh x shin bends the knee further and reduces the interior
        // angle. With 170 now and 120 wanted, the shin turns 50 degrees. A straight leg has no
        // such normal, so r2 takes its place.
        RotateAbout(knee, n, interior - wantInterior, firstHipRight_);
        const Vector3 reach = foot->position() - hip->position();
        if (reach.sqrMagnitude() > 1e-12f && t.sqrMagnitude() > 1e-12f)
            hip->SetRotation(Quaternion::FromToRotation(reach, t) * hip->rotation());
    }
}

void FootIK::Destroy() {
    if (Transform* t = Target.get()) engine::Object::DestroyImmediate(t->gameObject());
}

// ---- ToeIK ----

ToeIK::ToeIK(RendoVMDReader::VMDReader* vmdReader, engine::Animator* animator, BoneGhost* boneGhost, Toes toe)
    : VMDReader(vmdReader), BoneGhost_(boneGhost), Animator(animator), Toe(toe) {
    const bool left = toe == Toes::LeftToe;
    footBoneName = left ? BoneNames::左足首 : BoneNames::右足首;
    footIKBoneName = left ? BoneNames::左足ＩＫ : BoneNames::右足ＩＫ;
    toeIKBoneName = left ? BoneNames::左つま先ＩＫ : BoneNames::右つま先ＩＫ;
    FootTransform = animator->GetBoneTransform(left ? HumanBodyBones::LeftFoot : HumanBodyBones::RightFoot);
    ToeTransform = animator->GetBoneTransform(left ? HumanBodyBones::LeftToes : HumanBodyBones::RightToes);
    Transform* hips = animator->GetBoneTransform(HumanBodyBones::Hips);
    ParentOfAll = hips ? hips->parent() : animator->transform();
    Transform* footNode = FootTransform.get();
    // Without a foot the helpers are never made, and the later methods return on the empty
    // FootGhost.
    if (!footNode) return;
    footOriginalLocalRotation_ = footNode->localRotation();
    footOriginalRotation_ = footNode->rotation();
    if (Transform* toeNode = ToeTransform.get()) {
        const Vector3 s = footNode->lossyScale();
        const Vector3 d = toeNode->position() - footNode->position();
        // Divides out the foot's world scale axis by axis: 0.1 at scale 0.5 becomes 0.2. An axis
        // with nearly no scale is passed through to avoid dividing by zero.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        footToeOriginalVector_ = Vector3(div(d.x, s.x), div(d.y, s.y), div(d.z, s.z));
    }
    auto make = [&](const std::string& name, Transform* parent) {
        Transform* t = engine::GameObject::Create(name)->transform();
        t->SetPosition(footNode->position());
        t->SetParent(parent, true);
        return t;
    };
    // Four nested helpers, all at the foot's position: parent, then the foot bone's rotation, then
    // the toe IK's rotation, then a ghost with the foot's rest rotation. Reading the ghost's
    // rotation yields the product of these, so the nesting order fixes the order in which the
    // turns apply.
    Transform* p = make(std::string(left ? "LeftToe" : "RightToe") + "IKParent", ParentOfAll.get());
    Transform* rotator = make("FootRotator", p);
    Transform* target = make("ToeIKTarget", rotator);
    Transform* ghost = make("FootGhost", target);
    ghost->SetLocalRotation(footOriginalLocalRotation_);
    ToeIKParent = p;
    FootRotator = rotator;
    ToeIKTarget = target;
    FootGhost = ghost;
}

void ToeIK::SetIKEnable(int frame) {
    if (!VMDReader) return;
    int v = RendoVMDIK::SwitchAt(VMDReader->RawVMD, NameOf(footIKBoneName), frame);
    // The foot and toe switches are independent, and each keeps its state when no record names it.
    if (v >= 0) FootIKEnable = v == 1;
    v = RendoVMDIK::SwitchAt(VMDReader->RawVMD, NameOf(toeIKBoneName), frame);
    if (v >= 0) ToeIKEnable = v == 1;
}

// Uses only keys on frame f; a helper without a key keeps its last rotation. AimToe has to come
// after IK(), which would otherwise overwrite the foot's rotation.
void ToeIK::IK(int f) {
    if (!FootGhost || !FootTransform) return;
    SetIKEnable(f);
    ToeIKParent->SetLocalRotation(Quaternion::identity);
    if (const auto* k = VMDReader->GetBoneKeyFrame(footBoneName, f)) FootRotator->SetLocalRotation(k->Rotation);
    if (ToeIKEnable)
        if (const auto* k = VMDReader->GetBoneKeyFrame(toeIKBoneName, f))
            ToeIKTarget->SetLocalRotation(Quaternion::FromToRotation(footToeOriginalVector_,
                                                                     footToeOriginalVector_ + k->Position * BoneAmplifier));
    IK();
    if (FootIKEnable)
        if (const auto* k = VMDReader->GetBoneKeyFrame(footIKBoneName, f)) AimToe(k->Rotation);
}

void ToeIK::InterpolateIK(int f) {
    if (!FootGhost || !FootTransform) return;
    SetIKEnable(f);
    ToeIKParent->SetLocalRotation(Quaternion::identity);
    VMDReader->GetBoneKeyFrame(footBoneName, f);
    FootRotator->SetLocalRotation(RendoVMDReader::VMDReader::InterporateRotation(*VMDReader, footBoneName, f));
    if (ToeIKEnable) {
        VMDReader->GetBoneKeyFrame(toeIKBoneName, f);
        const Vector3 p = RendoVMDReader::VMDReader::InterporatePosition(*VMDReader, toeIKBoneName, f);
        ToeIKTarget->SetLocalRotation(Quaternion::FromToRotation(footToeOriginalVector_, footToeOriginalVector_ + p * BoneAmplifier));
    }
    IK();
    if (FootIKEnable) {
        VMDReader->GetBoneKeyFrame(footIKBoneName, f);
        AimToe(RendoVMDReader::VMDReader::InterporateRotation(*VMDReader, footIKBoneName, f));
    }
}

// Cancelling the parent's rotation leaves rotator * target * rest rotation as the foot's local
// rotation. If neither helper is turned, the foot returns exactly to its rest rotation.
void ToeIK::IK() {
    if (!FootGhost || !FootTransform || !ToeIKParent) return;
    FootTransform->SetLocalRotation(Quaternion::Inverse(ToeIKParent->rotation()) * FootGhost->rotation());
}

// Turns the foot so that its toe points along the rest foot-toe vector rotated by q. The direction
// is a world direction, so it replaces the aim that IK() gave; the shortest turn leaves the foot's
// roll mostly alone.
void ToeIK::AimToe(const Quaternion& q) {
    Transform* toe = ToeTransform.get();
    Transform* foot = FootTransform.get();
    if (!toe || !foot) return;
    Vector3 e = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
        // Brings angles into one turn: -90 becomes 270, and 359.999 becomes -0.001, so values a
        // rounding error away from zero stay near zero.
        if (e[i] < -0.005729578f) e[i] += 360.0f;
        if (e[i] > 359.99426f) e[i] -= 360.0f;
    }
    // The innermost turn applies first: about X, then Y, then Z.
    const Vector3 w = Quaternion::AngleAxis(e.z, Vector3::forward) *
                      (Quaternion::AngleAxis(e.y, Vector3::up) * (Quaternion::AngleAxis(e.x, Vector3::right) * footToeOriginalVector_));
    foot->SetRotation(Quaternion::FromToRotation(toe->position() - foot->position(), w) * foot->rotation());
}

void ToeIK::Destroy() {
    // The other three helpers sit below ToeIKParent, so only the top one is named here.
    if (Transform* t = ToeIKParent.get()) engine::Object::DestroyImmediate(t->gameObject());
}

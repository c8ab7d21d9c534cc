#pragma once
// Leg IK (an analytic two-bone solve towards a target placed from the foot IK keys) and toe IK
// (the foot's own rotation from the ankle, toe IK and foot IK keys).
#include <string>

#include "engine/Animator.h"
#include "motion/BoneGhost.h"
#include "motion/MotionTypes.h"
#include "motion/VMDReader.h"

class FootIK {
public:
    enum class Feet { LeftFoot = 0, RightFoot = 1 };
    using BoneNames = RendoVMDReader::BoneNames;
    using Node = RendoVMDPlayerTypes::Node;
    static constexpr const char* TargetName = "IKTarget";

    RendoVMDReader::VMDReader* VMDReader = nullptr;
    bool Enable = true;
    Feet Foot = Feet::LeftFoot;
    engine::Animator* Animator = nullptr;
    engine::Vector3 Offset;
    Node HipTransform, KneeTransform, FootTransform;
    Node Target;
    BoneNames footBoneName = BoneNames::左足ＩＫ;
    float upperLegLength = 0, lowerLegLength = 0, legLength = 0, targetDistance = 0;

    FootIK(RendoVMDReader::VMDReader* vmdReader, engine::Animator* animator, Feet foot, const engine::Vector3& offset);
    void IK(int frameNumber);
    void InterpolateIK(int frameNumber);
    void IK();
    void SetIKEnable(int frame);
    void Destroy();

private:
    engine::Quaternion hipLocal_, kneeLocal_, footLocal_;
    engine::Quaternion hipWorld_, kneeWorld_, footWorld_;
    engine::Vector3 firstLocalPosition_;
    engine::Vector3 firstHipDown_, firstHipRight_;
    engine::Quaternion firstHipRotation_ = engine::Quaternion::identity;
};

class ToeIK {
public:
    enum class Toes { LeftToe = 0, RightToe = 1 };
    using BoneNames = RendoVMDReader::BoneNames;
    using Node = RendoVMDPlayerTypes::Node;

    RendoVMDReader::VMDReader* VMDReader = nullptr;
    BoneGhost* BoneGhost_ = nullptr;
    engine::Animator* Animator = nullptr;
    Toes Toe = Toes::LeftToe;
    bool FootIKEnable = true;
    bool ToeIKEnable = true;
    BoneNames footBoneName, footIKBoneName, toeIKBoneName;
    Node FootTransform, ToeTransform, ParentOfAll;
    Node ToeIKParent, FootRotator, ToeIKTarget, FootGhost;
    engine::Vector3 Offset;

    ToeIK(RendoVMDReader::VMDReader* vmdReader, engine::Animator* animator, BoneGhost* boneGhost, Toes toe);
    void IK(int frameNumber);
    void InterpolateIK(int frameNumber);
    void IK();
    void SetIKEnable(int frame);
    void Destroy();

private:
    void AimToe(const engine::Quaternion& q);
    engine::Quaternion footOriginalLocalRotation_, footOriginalRotation_;
    engine::Vector3 footToeOriginalVector_{1, 1, 1};
};

namespace RendoVMDIK {
// The latest IK switch of `ikName` at or before `frame`: true/false, or -1 when there is none.
int SwitchAt(const RendoVMDReader::VMD& vmd, const std::string& ikName, int frame);
}  // namespace RendoVMDIK

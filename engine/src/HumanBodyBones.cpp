/*
 * Answers questions about humanoid bones by index: the name, the index for a name, whether the
 * bone is required, and its parent. The name list and the HumanBodyBones enum are used with the
 * same numbers, so their orders must stay in step.
 */
#include "engine/HumanBodyBones.h"

namespace engine {

const std::vector<std::string>& HumanTrait::BoneName() {
    // Finger names contain spaces and the others do not. UpperChest stands at the end, after the
    // fingers, and moving it would shift every index behind it.
    static const std::vector<std::string> names = {
        "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine",
        "Chest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
        "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw",
        "Left Thumb Proximal", "Left Thumb Intermediate", "Left Thumb Distal", "Left Index Proximal",
        "Left Index Intermediate", "Left Index Distal", "Left Middle Proximal", "Left Middle Intermediate",
        "Left Middle Distal", "Left Ring Proximal", "Left Ring Intermediate", "Left Ring Distal",
        "Left Little Proximal", "Left Little Intermediate", "Left Little Distal", "Right Thumb Proximal",
        "Right Thumb Intermediate", "Right Thumb Distal", "Right Index Proximal", "Right Index Intermediate",
        "Right Index Distal", "Right Middle Proximal", "Right Middle Intermediate", "Right Middle Distal",
        "Right Ring Proximal", "Right Ring Intermediate", "Right Ring Distal", "Right Little Proximal",
        "Right Little Intermediate", "Right Little Distal", "UpperChest"};
    return names;
}

// The match is exact and case-sensitive: "LeftHand" gives 17, "Left Hand" gives -1. BoneCount must
// not exceed the length of the list, as the index is not checked.
int HumanTrait::BoneFromName(const std::string& humanName) {
    const auto& names = BoneName();
    for (int i = 0; i < BoneCount; ++i)
        if (names[i] == humanName) return i;
    return -1;
}

// Chest, neck, shoulders, toes, eyes, jaw and fingers are optional, and an index outside the enum
// also gives false.
bool HumanTrait::RequiredBone(int bone) {
    using B = HumanBodyBones;
    switch (static_cast<B>(bone)) {
        case B::Hips: case B::Spine: case B::Head:
        case B::LeftUpperLeg: case B::LeftLowerLeg: case B::LeftFoot:
        case B::RightUpperLeg: case B::RightLowerLeg: case B::RightFoot:
        case B::LeftUpperArm: case B::LeftLowerArm: case B::LeftHand:
        case B::RightUpperArm: case B::RightLowerArm: case B::RightHand:
            return true;
        default:
            return false;
    }
}

int HumanTrait::GetParentBone(int bone) {
    using B = HumanBodyBones;
    auto b = static_cast<B>(bone);
    auto r = [](B x) { return static_cast<int>(x); };
    switch (b) {
        case B::Hips: return -1;
        case B::LeftUpperLeg: case B::RightUpperLeg: case B::Spine: return r(B::Hips);
        case B::LeftLowerLeg: return r(B::LeftUpperLeg);
        case B::RightLowerLeg: return r(B::RightUpperLeg);
        case B::LeftFoot: return r(B::LeftLowerLeg);
        case B::RightFoot: return r(B::RightLowerLeg);
        case B::LeftToes: return r(B::LeftFoot);
        case B::RightToes: return r(B::RightFoot);
        case B::Chest: return r(B::Spine);
        case B::UpperChest: return r(B::Chest);
        // The answer is the nominal parent even where that bone is optional, so for a skeleton
        // without an UpperChest the caller has to keep climbing.
        case B::Neck: case B::LeftShoulder: case B::RightShoulder: return r(B::UpperChest);
        case B::Head: return r(B::Neck);
        case B::LeftEye: case B::RightEye: case B::Jaw: return r(B::Head);
        case B::LeftUpperArm: return r(B::LeftShoulder);
        case B::RightUpperArm: return r(B::RightShoulder);
        case B::LeftLowerArm: return r(B::LeftUpperArm);
        case B::RightLowerArm: return r(B::RightUpperArm);
        case B::LeftHand: return r(B::LeftLowerArm);
        case B::RightHand: return r(B::RightLowerArm);
        default: break;
    }
    // Relies on the finger bones being contiguous, three per finger from proximal to distal, with
    // the left hand first. Counting from the left thumb, offset 5 is the left index distal: 5 % 3
    // = 2, so its parent is the bone before it. Offset 3 is that finger's proximal bone, which
    // hangs on the hand.
    if (bone >= r(B::LeftThumbProximal) && bone <= r(B::RightLittleDistal)) {
        const int inFinger = (bone - r(B::LeftThumbProximal)) % 3;
        if (inFinger > 0) return bone - 1;
        return bone < r(B::RightThumbProximal) ? r(B::LeftHand) : r(B::RightHand);
    }
    // Unknown indices give -1 just as Hips does, so -1 alone does not prove a root.
    return -1;
}

}  // namespace engine

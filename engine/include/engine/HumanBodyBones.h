#pragma once
// The humanoid bones in the engine's order, and their names and structure.
#include <string>
#include <vector>

namespace engine {

enum class HumanBodyBones {
    Hips = 0,
    LeftUpperLeg = 1,
    RightUpperLeg = 2,
    LeftLowerLeg = 3,
    RightLowerLeg = 4,
    LeftFoot = 5,
    RightFoot = 6,
    Spine = 7,
    Chest = 8,
    Neck = 9,
    Head = 10,
    LeftShoulder = 11,
    RightShoulder = 12,
    LeftUpperArm = 13,
    RightUpperArm = 14,
    LeftLowerArm = 15,
    RightLowerArm = 16,
    LeftHand = 17,
    RightHand = 18,
    LeftToes = 19,
    RightToes = 20,
    LeftEye = 21,
    RightEye = 22,
    Jaw = 23,
    LeftThumbProximal = 24,
    LeftThumbIntermediate = 25,
    LeftThumbDistal = 26,
    LeftIndexProximal = 27,
    LeftIndexIntermediate = 28,
    LeftIndexDistal = 29,
    LeftMiddleProximal = 30,
    LeftMiddleIntermediate = 31,
    LeftMiddleDistal = 32,
    LeftRingProximal = 33,
    LeftRingIntermediate = 34,
    LeftRingDistal = 35,
    LeftLittleProximal = 36,
    LeftLittleIntermediate = 37,
    LeftLittleDistal = 38,
    RightThumbProximal = 39,
    RightThumbIntermediate = 40,
    RightThumbDistal = 41,
    RightIndexProximal = 42,
    RightIndexIntermediate = 43,
    RightIndexDistal = 44,
    RightMiddleProximal = 45,
    RightMiddleIntermediate = 46,
    RightMiddleDistal = 47,
    RightRingProximal = 48,
    RightRingIntermediate = 49,
    RightRingDistal = 50,
    RightLittleProximal = 51,
    RightLittleIntermediate = 52,
    RightLittleDistal = 53,
    UpperChest = 54,
    LastBone = 55,
};

struct HumanTrait {
    static constexpr int BoneCount = 55;
    // The humanoid bone names in enumeration order ("Hips", ..., "Left Thumb Proximal", ...,
    // "UpperChest").
    static const std::vector<std::string>& BoneName();
    // The bone of that name, or -1.
    static int BoneFromName(const std::string& humanName);
    // Bones an avatar must map: hips, spine, head, and both upper and lower legs, feet, upper and
    // lower arms and hands.
    static bool RequiredBone(int bone);
    // The humanoid bone above this one (-1 for the hips): for example LeftHand -> LeftLowerArm,
    // Neck -> UpperChest, UpperChest -> Chest.
    static int GetParentBone(int bone);
};

}  // namespace engine

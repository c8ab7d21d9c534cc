#pragma once
// What an avatar builder is told about a humanoid skeleton.
#include <string>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"

namespace engine {

// Muscle limits of one humanoid bone (degrees); the defaults are used unless told otherwise.
struct HumanLimit {
    Vector3 min;
    Vector3 max;
    Vector3 center;
    float axisLength = 0.0f;
    bool useDefaultValues = true;
};

// A humanoid slot (HumanTrait::BoneName) and the name of the object that fills it.
struct HumanBone {
    std::string boneName;
    std::string humanName;
    HumanLimit limit;
};

// The rest pose of one object of the skeleton.
struct SkeletonBone {
    std::string name;
    Vector3 position;
    Quaternion rotation = Quaternion::identity;
    Vector3 scale{1.0f, 1.0f, 1.0f};
};

struct HumanDescription {
    std::vector<HumanBone> human;
    std::vector<SkeletonBone> skeleton;
    float upperArmTwist = 0.0f;
    float lowerArmTwist = 0.0f;
    float upperLegTwist = 0.0f;
    float lowerLegTwist = 0.0f;
    float armStretch = 0.0f;
    float legStretch = 0.0f;
    float feetSpacing = 0.0f;
    bool hasTranslationDoF = false;
};

}  // namespace engine

#pragma once
// The ghost skeleton of a motion: one empty object per mapped bone, parented the MMD way, that
// the body animations pose from the keys and that is then copied onto the character's bones.
#include <array>
#include <memory>
#include <string>

#include "engine/Animator.h"
#include "motion/MotionTypes.h"
#include "motion/VMDReader.h"

class BoneGhost {
public:
    using BoneNames = RendoVMDReader::BoneNames;
    using Node = RendoVMDPlayerTypes::Node;
    static constexpr const char* GhostSalt = "Ghost";

    struct GhostEntry {
        Node ghost;
        bool enabled = false;
        bool present = false;
    };

    // Indexed by bone name; `present` marks the 47 names that have an entry.
    std::array<GhostEntry, RendoVMDReader::BoneNamesCount> GhostDictionary{};
    std::array<engine::Vector3, RendoVMDReader::BoneNamesCount> OriginalGhostLocalPositionDictionary{};
    std::array<engine::Quaternion, RendoVMDReader::BoneNamesCount> OriginalGhostRotationDictionary{};
    std::array<engine::Quaternion, RendoVMDReader::BoneNamesCount> OriginalRotationDictionary{};
    const RendoVMDPlayerTypes::BoneMap* boneDictionary = nullptr;
    Node ParentOfAllGhost;
    Node rootGhost;

    BoneGhost(engine::Animator* animator, const RendoVMDPlayerTypes::BoneMap& boneDictionary);

    void GhostParentOfAll();
    void GhostAllChildren();
    void Destroy();

    // The entry exists, its ghost is there and it is enabled.
    bool Usable(BoneNames name) const;
    engine::Transform* Ghost(BoneNames name) const;

private:
    std::vector<BoneNames> order_;
    // order_ with every bone after its ancestors, the order in which the ghosts are copied.
    std::vector<BoneNames> copyOrder_;
};

class UpperBodyAnimation {
public:
    using BoneNames = RendoVMDReader::BoneNames;
    UpperBodyAnimation(engine::Animator* animator, RendoVMDReader::VMDReader* vmdReader, BoneGhost* boneGhost,
                       engine::Transform* leftUpperArmTwist, engine::Transform* rightUpperArmTwist);
    void AnimateUpperBody(int frameNumber);
    void InterpolateUpperBody(int frameNumber);

    RendoVMDPlayerTypes::Node LeftUpperArmTwist, RightUpperArmTwist;

private:
    struct Row {
        BoneNames name;
        RendoVMDPlayerTypes::Node node;
        float scale;
    };
    std::vector<Row> rows_;
    RendoVMDReader::VMDReader* reader_;
    BoneGhost* ghost_;
};

class LowerBodyAnimation {
public:
    using BoneNames = RendoVMDReader::BoneNames;
    LowerBodyAnimation(engine::Animator* animator, RendoVMDReader::VMDReader* vmdReader, BoneGhost* boneGhost);
    void AnimateLowerBody(int frameNumber);
    void InterpolateLowerBody(int frameNumber);

private:
    struct Row {
        BoneNames name;
        RendoVMDPlayerTypes::Node node;
        float scale;
    };
    std::vector<Row> rows_;
    RendoVMDReader::VMDReader* reader_;
    BoneGhost* ghost_;
};

class CenterAnimation {
public:
    using BoneNames = RendoVMDReader::BoneNames;
    static constexpr BoneNames centerBoneName = BoneNames::センター;
    static constexpr BoneNames grooveBoneName = BoneNames::グルーブ;

    RendoVMDReader::VMDReader* VMDReader;
    engine::Animator* Animator;

    CenterAnimation(RendoVMDReader::VMDReader* vmdReader, engine::Animator* animator, BoneGhost* boneGhost);
    void AnimateAndInterpolate(int frameNumber);
    void Complement(int frameNumber);

private:
    RendoVMDPlayerTypes::Node hips_;
    BoneGhost* ghost_;
};

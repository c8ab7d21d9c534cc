#pragma once
// Plays a motion's morph keys on the character's blend shapes of the same names.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "motion/VMDReader.h"

class MorphDriver {
public:
    static constexpr float MorphAmplifier = 100.0f;

    engine::Ref<engine::SkinnedMeshRenderer> SkinnedMeshRenderer;
    int MorphIndex = 0;

    MorphDriver(engine::SkinnedMeshRenderer* renderer, int morphIndex) : SkinnedMeshRenderer(renderer), MorphIndex(morphIndex) {}
    void Morph(float weightRate) {
        if (auto* r = SkinnedMeshRenderer.get()) r->SetBlendShapeWeight(MorphIndex, weightRate * MorphAmplifier);
    }
};

class MorphPlayer {
public:
    MorphPlayer(engine::Transform* model, RendoVMDReader::VMDReader* vmdReader);
    void Morph(int frameNumber);

    std::vector<engine::Ref<engine::SkinnedMeshRenderer>> skinnedMeshRendererList;
    // Drivers in the order their shapes were found.
    std::vector<std::pair<std::string, MorphDriver>> morphDrivers;
    std::unordered_map<std::string, std::string> rendoVMDMorphNameDictionary;

private:
    RendoVMDReader::VMDReader* vmdReader_;
    int frameNumber_ = -1;
    // The key group of each driver, or null when the motion has no such morph.
    std::vector<RendoVMDReader::VMDReader::FaceKeyFrameGroup*> groups_;
};

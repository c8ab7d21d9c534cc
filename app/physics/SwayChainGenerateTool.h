/*
 * Holds the authoring state for building sway chains on a character and declares the operations
 * that work on it. The fields carry the inputs (keywords, excluded transforms, linker, setting)
 * next to a list of chains. The static helpers take keywords, transforms and linker as arguments,
 * so they can run without a component instance. Hand selection is kept as SelectHelper records, in
 * an optional list and in a map keyed by transform.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "physics/SwayChainProcessor.h"
#include "physics/SwayPhysicsSetting.h"

namespace SwayRuntime::Mono::Tool {

enum class ChainGeneratorMode : int32_t { Select = 0, Swayrig = 1, SwayChain = 2, Clear = 3 };

enum class SelectType : int32_t {
    ClothBone = 0,
    InvalidBone = 1,
    SelectBone = 2,
    SelectFixedBone = 3,
    GenerateBone = 4,
    GenerateFixedBone = 5,
    OtherBone = 6,
};

// The selection state of one bone in an authoring view.
struct SelectHelper {
    SelectType selectType = SelectType::ClothBone;
    // These are plain pointers into the transform hierarchy. The record does not own them, so
    // destroying a record leaves the transforms alone.
    engine::Transform* parent = nullptr;
    engine::Transform* target = nullptr;
    std::vector<engine::Transform*> child;

    engine::Color color() const;
    float scale() const;
    bool isOpen() const;
};

// Builds chains on a character without physics data: from bone-name keywords and a linker, from
// a hand selection, or from start bones.
class SwayChainGenerateTool : public engine::MonoBehaviour {
public:
    // Starts as a present but empty list, which is a different state from no list at all. Test for
    // a value before reading it.
    std::optional<std::vector<std::string>> generateKeyWordWhiteList = std::vector<std::string>{};
    std::vector<std::string> generateKeyWordBlackList{"ik", "mesh"};
    std::vector<engine::Transform*> blackListOfGenerateTransform;
    std::vector<engine::Transform*> generateTransformList;
    std::shared_ptr<SwaySettingLinker> linker;
    std::shared_ptr<SwayPhysicsSetting> setting;
    std::vector<engine::Ref<SwayChainProcessor>> allChain;
    bool isGenerateOnStart = false;
    ChainGeneratorMode generatorMode = ChainGeneratorMode::Select;
    bool isOpenMonitor = false;
    // Unlike the white list, this one starts out absent, so dereferencing it before something
    // assigns a list is undefined.
    std::optional<std::vector<SelectHelper>> selectHelpers;
    std::map<engine::Transform*, SelectHelper> selectDictionary;

    static const std::vector<std::string>& everyKey();

    // Runs each time the component is enabled, so ListCheck has to tolerate repeated calls on
    // lists that are already set up.
    void OnEnable() override { ListCheck(); }
    void ListCheck();
    void InitializeChain();
    void ClearBoneChain();
    std::vector<SwayChainProcessor*> GetChainsInChildren();
    std::string GetPointCount() const;
    std::map<engine::Transform*, SelectHelper>& UpdateSelectDictionary(bool rebuild);
    void SaveSelectData();

    // The chain list is the one mutable argument, so results go back to the caller through it.
    static void GenerateBoneChainImporter(engine::Transform* root, const std::vector<std::string>& whiteKeys,
                                          const std::vector<std::string>& blackKeys,
                                          const std::vector<engine::Transform*>& blackTransforms,
                                          const SwaySettingLinker& linker,
                                          std::vector<engine::Ref<SwayChainProcessor>>& chains);
    static SwayRuntimePoint* SearchSwayRuntimePoint(engine::Transform* t, const std::vector<std::string>& keys,
                                                    const std::vector<std::string>& blackKeys,
                                                    const std::vector<engine::Transform*>& blackTransforms);
    static void BuildParentChildRelation(const std::vector<SwayRuntimePoint*>& points);
    static void SetDepth(SwayRuntimePoint* point, int depth);
    static std::vector<engine::Transform*> GetBFS(engine::Transform* root);
    static void ClearBoneChain(engine::Transform* t);
};

}  // namespace SwayRuntime::Mono::Tool

#pragma once
// The component that holds one loaded PMX or PMD model: its parsed file, its mesh with a blend
// shape per vertex morph, the child "Root" with the skinned-mesh renderer, one bone object per
// file bone under "Root", its materials and the humanoid bone dictionaries.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Task.h"
#include "engine/Transform.h"
#include "model/BoneNameTable.h"
#include "model/ModelReader.h"
#include "model/RawMMDModel.h"
#include "model/TransformDictionary.h"

class MaterialLoader;
struct MMDRendoConfig;

namespace Figura::Rendo3D {

class MMDModel : public engine::MonoBehaviour {
public:
    // Humanoid bone name → MMD bone name, in the engine's humanoid order (55 entries; "Chest" and
    // "Jaw" map to "", no MMD bone).
    static const BoneNameTable& Rendo_MMDBoneNameDictionary();
    // MMD bone name → humanoid name: the 53 rows above that have an MMD name, reversed.
    static const BoneNameTable& Rendo_MMDBoneNameDictionaryInverse();
    // Secondary MMD bones whose skin weights belong to a humanoid bone of another name.
    static const BoneNameTable& Alt_OriginalNameDictionary();

    static constexpr int MaxTextureSize = 2048;
    static constexpr const char* BoneDAppend = "D";
    static constexpr const char* BoneSAppend = "S";
    static constexpr const char* BoneEXAppend = "EX";

    engine::Ref<engine::Transform> ModelRootTransform;
    std::shared_ptr<Figura::Model::RawMMDModel> RawMMDModel;
    engine::Ref<engine::SkinnedMeshRenderer> SkinnedMeshRenderer;
    std::shared_ptr<engine::Mesh> Mesh;
    std::vector<std::shared_ptr<engine::Material>> Materials;
    std::vector<std::string> MaterialMorphNames;
    // Bone objects bearing an MMD humanoid name → their bone index.
    TransformDictionary<int> OriginalBone_IndexDictionary;
    // Secondary bone objects → the humanoid bone object each stands for.
    TransformDictionary<engine::Ref<engine::Transform>> Alt_OriginalBoneDictionary;
    Figura::Reader::ModelReadConfig modelReadConfig{""};

    // Creates an object with a model component and builds the file into it; null when the build
    // failed (the object is then destroyed again).
    static engine::Task<MMDModel*> ImportModel(std::string filePath, bool autoShowModel);
    // Builds the file into this component's object; false on any failure (logged).
    engine::Task<bool> LoadModel(std::string filePath);

    void ShowModel();
    void HideModel();

    // Bones. CreateBones gives "Root" and the bone objects in file order ((null, empty) and a log
    // line without a model).
    std::pair<engine::Transform*, std::vector<engine::Transform*>> CreateBones(
        const Figura::Model::RawMMDModel* model, engine::Transform* parentOfAll);
    engine::Transform* BuildUpParentChildStructure(const Figura::Model::RawMMDModel& model,
                                                   engine::Transform* parentOfAll,
                                                   const std::vector<engine::Transform*>& bones);
    static void BuildBindpose(engine::Mesh& mesh, const std::vector<engine::Transform*>& bones,
                              engine::SkinnedMeshRenderer& renderer);
    void InitializeBoneDictionaries(const std::vector<engine::Transform*>& bones);

    // Mesh parts.
    void FillSubMesh(engine::Mesh& mesh, int triangleCount, const std::vector<int>& triangles) const;
    // std::out_of_range for a skinning type outside 0 to 3.
    static engine::BoneWeight ConvertBoneWeight(const Figura::Model::SkinningOperator& op);
    // One (name, moved vertex indices, position deltas, normal deltas) per vertex morph that
    // gives a blend shape, in file order; pure, run on a worker.
    struct VertexMorphShape {
        std::string name;
        std::vector<int> indices;
        std::vector<engine::Vector3> deltaVertices;
        std::vector<engine::Vector3> deltaNormals;
    };
    static std::vector<VertexMorphShape> CollectVertexMorphs(const Figura::Model::RawMMDModel& model);
    engine::Task<void> AttachVertexMorph(std::shared_ptr<engine::Mesh> mesh);
    engine::Task<void> SearchForMaterialMorph();

    static std::vector<std::shared_ptr<engine::Material>> LoadModelMaterials(MaterialLoader& materialLoader,
                                                                             const MMDRendoConfig& config,
                                                                             const Figura::Model::RawMMDModel& model);
    static void ReorderRender(const std::vector<std::shared_ptr<engine::Material>>& materials);
};

}  // namespace Figura::Rendo3D

// The shaders of hidden material-morph parts.
class MaterialMorphRemover {
public:
    // Every shared material of the model's renderer named like a material morph gets the shader
    // "Custom/VoidShader", which draws nothing.
    static void HideMaterialMorphs(Figura::Rendo3D::MMDModel& model);
};

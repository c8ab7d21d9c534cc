/*
 * Builds a skinned scene object from a model file. ImportModel makes an empty object and awaits
 * LoadModel, which parses the file, fills a mesh, collects morphs on a worker, then creates bones,
 * renderer and materials, and last hides morph materials and runs the generator hook. The steps
 * share the parsed model in RawMMDModel. Bone order is the same in the file, the transform list
 * and the bind poses, since vertex weights name bones by index. Scene objects may vanish during an
 * await, so members are used afterwards only once a Ref has been checked.
 */
#include "model/MMDModel.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>
#include <variant>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Shader.h"
#include "engine/Worker.h"
#include "model/MMDFileParseException.h"
#include "model/MaterialLoader.h"
#include "model/SwayPMXRuntimeGenerate.h"
#include "model/TextureLoader.h"

namespace Figura::Rendo3D {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using Figura::Model::MorphType;
using RawModel = Figura::Model::RawMMDModel;

// Humanoid bone name to the model's bone name; an empty value means there is no counterpart, as
// for Chest and Jaw. Values must stay unique because the inverse table uses them as keys. The
// finger names have full-width digits while 上半身2 ends in an ASCII one, and changing either makes a
// different string.
const BoneNameTable& MMDModel::Rendo_MMDBoneNameDictionary() {
    static const BoneNameTable table{
        {"Hips", "センター"},
        {"LeftUpperLeg", "左足"},
        {"RightUpperLeg", "右足"},
        {"LeftLowerLeg", "左ひざ"},
        {"RightLowerLeg", "右ひざ"},
        {"LeftFoot", "左足首"},
        {"RightFoot", "右足首"},
        {"Spine", "上半身"},
        {"Chest", ""},
        {"Neck", "首"},
        {"Head", "頭"},
        {"LeftShoulder", "左肩"},
        {"RightShoulder", "右肩"},
        {"LeftUpperArm", "左腕"},
        {"RightUpperArm", "右腕"},
        {"LeftLowerArm", "左ひじ"},
        {"RightLowerArm", "右ひじ"},
        {"LeftHand", "左手首"},
        {"RightHand", "右手首"},
        {"LeftToes", "左つま先"},
        {"RightToes", "右つま先"},
        {"LeftEye", "左目"},
        {"RightEye", "右目"},
        {"Jaw", ""},
        {"Left Thumb Proximal", "左親指０"},
        {"Left Thumb Intermediate", "左親指１"},
        {"Left Thumb Distal", "左親指２"},
        {"Left Index Proximal", "左人指１"},
        {"Left Index Intermediate", "左人指２"},
        {"Left Index Distal", "左人指３"},
        {"Left Middle Proximal", "左中指１"},
        {"Left Middle Intermediate", "左中指２"},
        {"Left Middle Distal", "左中指３"},
        {"Left Ring Proximal", "左薬指１"},
        {"Left Ring Intermediate", "左薬指２"},
        {"Left Ring Distal", "左薬指３"},
        {"Left Little Proximal", "左小指１"},
        {"Left Little Intermediate", "左小指２"},
        {"Left Little Distal", "左小指３"},
        {"Right Thumb Proximal", "右親指０"},
        {"Right Thumb Intermediate", "右親指１"},
        {"Right Thumb Distal", "右親指２"},
        {"Right Index Proximal", "右人指１"},
        {"Right Index Intermediate", "右人指２"},
        {"Right Index Distal", "右人指３"},
        {"Right Middle Proximal", "右中指１"},
        {"Right Middle Intermediate", "右中指２"},
        {"Right Middle Distal", "右中指３"},
        {"Right Ring Proximal", "右薬指１"},
        {"Right Ring Intermediate", "右薬指２"},
        {"Right Ring Distal", "右薬指３"},
        {"Right Little Proximal", "右小指１"},
        {"Right Little Intermediate", "右小指２"},
        {"Right Little Distal", "右小指３"},
        {"UpperChest", "上半身2"},
    };
    return table;
}

// Derived from the table above, so an edit there carries over: 左足 leads to LeftUpperLeg. Rows
// without a model name are left out, or Chest and Jaw would both claim the empty key.
const BoneNameTable& MMDModel::Rendo_MMDBoneNameDictionaryInverse() {
    static const BoneNameTable table = [] {
        std::vector<BoneNameTable::Entry> rows;
        for (const auto& [human, mmd] : Rendo_MMDBoneNameDictionary())
            if (!mmd.empty()) rows.emplace_back(mmd, human);
        return BoneNameTable(std::move(rows));
    }();
    return table;
}

// Variant bone name to the name of the bone it stands in for, 右ひじ袖 to 右ひじ for example.
const BoneNameTable& MMDModel::Alt_OriginalNameDictionary() {
    static const BoneNameTable table{
        {"右足先EX", "右つま先"},
        {"左足先EX", "左つま先"},
        {"右ひじ袖", "右ひじ"},
        {"左ひじ袖", "左ひじ"},
    };
    return table;
}

// ---- bones ----

std::pair<Transform*, std::vector<Transform*>> MMDModel::CreateBones(const RawModel* model,
                                                                     Transform* parentOfAll) {
    // A missing model gives a null root and no bones; LoadModel turns the null root into an
    // exception.
    if (!model) {
        engine::Debug::Log("モデルがないため骨構造を作れません");
        return {nullptr, {}};
    }
    std::vector<Transform*> bones;
    bones.reserve(model->Bones.size());
    // All objects are made before any is parented, because a bone may name a parent that comes
    // later in the list. Entry i of the result belongs to bone i of the model.
    for (const auto& bone : model->Bones) {
        GameObject* go = GameObject::Create(bone.Name);
        // File positions are absolute, not relative to the parent, and the objects have no parent
        // yet, so they are set in world space.
        go->transform()->SetPosition(bone.Position);
        bones.push_back(go->transform());
    }
    Transform* root = BuildUpParentChildStructure(*model, parentOfAll, bones);
    return {root, std::move(bones)};
}

// Hangs the bones under a new "Root" object and records it in ModelRootTransform. The root is
// reset to a neutral local pose before the bones are attached, since moving it afterwards would
// carry them along.
Transform* MMDModel::BuildUpParentChildStructure(const RawModel& model, Transform* parentOfAll,
                                                 const std::vector<Transform*>& bones) {
    GameObject* rootObject = GameObject::Create("Root");
    Transform* root = rootObject->transform();
    ModelRootTransform = root;
    root->SetParent(parentOfAll, false);
    root->SetLocalPosition(Vector3::zero);
    root->SetLocalRotation(engine::Quaternion::identity);
    root->SetLocalScale(Vector3::one);
    const int count = static_cast<int>(bones.size());
    for (int i = 0; i < count; ++i) {
        int parent = model.Bones[static_cast<std::size_t>(i)].ParentIndex;
        // A parent index outside the list, such as -1, attaches the bone to the root. The last
        // argument keeps the world position, so parents and children can be linked in any order
        // without shifting.
        bones[static_cast<std::size_t>(i)]->SetParent(
            parent >= 0 && parent < count ? bones[static_cast<std::size_t>(parent)] : root, true);
    }
    return root;
}

// Records each bone's current world-to-local matrix as its bind pose, so the bones must already be
// placed and parented and not yet animated. Matrices and bones go in with the same order, the one
// that the vertex weights index.
void MMDModel::BuildBindpose(engine::Mesh& mesh, const std::vector<Transform*>& bones,
                             engine::SkinnedMeshRenderer& renderer) {
    std::vector<engine::Matrix4x4> poses;
    poses.reserve(bones.size());
    for (Transform* b : bones) poses.push_back(b->worldToLocalMatrix());
    mesh.SetBindposes(poses);
    renderer.SetBones(bones);
}

// Sorts the bones into two maps: those whose name is in the humanoid table, with their index, and
// helper bones, with the humanoid bone they should follow. The first map must be complete before
// the second pass, which searches it.
void MMDModel::InitializeBoneDictionaries(const std::vector<Transform*>& bones) {
    const BoneNameTable& inverse = Rendo_MMDBoneNameDictionaryInverse();
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (inverse.ContainsKey(bones[i]->gameObject()->name))
            OriginalBone_IndexDictionary.TryAdd(bones[i], static_cast<int>(i));

    // Linear search for an exact name; the first bone wins and null means none, in which case no
    // entry is made.
    auto firstNamed = [&bones](const std::string& name) -> Transform* {
        for (Transform* b : bones)
            if (b->gameObject()->name == name) return b;
        return nullptr;
    };
    static const char* const kSuffixes[] = {BoneDAppend, BoneSAppend, BoneEXAppend, "補助", "2", "2錘"};
    // Chest bones (胸) follow 上半身. Shoe ornaments (鞋飾) follow the ankle of the side in their name,
    // with 右 tested first. Other bones need a humanoid name plus one of the listed suffixes.
    for (Transform* b : bones) {
        if (OriginalBone_IndexDictionary.ContainsKey(b) || Alt_OriginalBoneDictionary.ContainsKey(b)) continue;
        const std::string& name = b->gameObject()->name;
        Transform* target = nullptr;
        if (name.find("胸") != std::string::npos) {
            target = firstNamed("上半身");
        } else if (name.find("鞋飾") == std::string::npos) {
            for (const auto& entry : OriginalBone_IndexDictionary.entries()) {
                Transform* k = entry.key.get();
                // The keys are references to scene objects and may have gone null.
                if (!k) continue;
                const std::string& kName = k->gameObject()->name;
                // The name must be longer than the humanoid name and begin with it, which also
                // makes the substr below valid.
                if (name.size() <= kName.size() || name.compare(0, kName.size(), kName) != 0) continue;
                const std::string rest = name.substr(kName.size());
                // The whole remainder has to be a suffix: 左ひじ補助 leaves 補助 after 左ひじ and matches,
                // while a name with more text behind it doesn't.
                if (std::find(std::begin(kSuffixes), std::end(kSuffixes), rest) == std::end(kSuffixes)) continue;
                // Two humanoid objects of one name: the first one wins.
                Alt_OriginalBoneDictionary.TryAdd(b, engine::Ref<Transform>(k));
            }
            continue;
        } else if (name.find("右") != std::string::npos) {
            target = firstNamed("右足首");
        } else if (name.find("左") != std::string::npos) {
            target = firstNamed("左足首");
        }
        if (target) Alt_OriginalBoneDictionary.TryAdd(b, engine::Ref<Transform>(target));
    }
}

// ---- mesh ----

void MMDModel::FillSubMesh(engine::Mesh& mesh, int triangleCount, const std::vector<int>& triangles) const {
    const auto& parts = RawMMDModel->Parts;
    // One submesh per part, in part order. LoadModelMaterials returns its materials in that order
    // too, which is what pairs submesh i with material i.
    mesh.SetSubMeshCount(static_cast<int>(parts.size()));
    (void)triangleCount;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Held in 64 bits so that start + length can't overflow in the check below.
        const long long start = parts[i].BaseShift;
        const long long length = parts[i].TriangleIndexNum;
        // The part must lie inside the index array.
        if (start < 0 || length < 0 || start + length > static_cast<long long>(triangles.size())) {
            engine::Debug::LogError("too many triangles in model part " + std::to_string(i));
            // Only this part is left without triangles; the others keep their numbers and so their
            // materials.
            continue;
        }
        std::vector<int> list(triangles.begin() + start, triangles.begin() + start + length);
        mesh.SetTriangles(list, static_cast<int>(i), false);
    }
}

// Maps each skinning kind to up to four bone and weight pairs. Two-bone kinds store only the first
// weight, so 0.7 for the first bone leaves 0.3 for the second.
engine::BoneWeight MMDModel::ConvertBoneWeight(const Figura::Model::SkinningOperator& op) {
    using Figura::Model::SkinningType;
    engine::BoneWeight w;
    switch (op.Type) {
        case SkinningType::SkinningBdef1: {
            const auto& p = std::get<Figura::Model::Bdef1>(op.Param);
            w.boneIndex0 = p.BoneId;
            w.weight0 = 1;
            return w;
        }
        case SkinningType::SkinningBdef2: {
            const auto& p = std::get<Figura::Model::Bdef2>(op.Param);
            w.boneIndex0 = p.BoneId[0];
            w.boneIndex1 = p.BoneId[1];
            w.weight0 = p.BoneWeight;
            w.weight1 = 1 - p.BoneWeight;
            return w;
        }
        // Skinned like the two-bone kind; the other parameters of Sdef aren't used.
        case SkinningType::SkinningSdef: {
            const auto& p = std::get<Figura::Model::Sdef>(op.Param);
            w.boneIndex0 = p.BoneId[0];
            w.boneIndex1 = p.BoneId[1];
            w.weight0 = p.BoneWeight;
            w.weight1 = 1 - p.BoneWeight;
            return w;
        }
        case SkinningType::SkinningBdef4: {
            const auto& p = std::get<Figura::Model::Bdef4>(op.Param);
            w.boneIndex0 = p.BoneId[0];
            w.boneIndex1 = p.BoneId[1];
            w.boneIndex2 = p.BoneId[2];
            w.boneIndex3 = p.BoneId[3];
            w.weight0 = p.BoneWeight[0];
            w.weight1 = p.BoneWeight[1];
            w.weight2 = p.BoneWeight[2];
            w.weight3 = p.BoneWeight[3];
            return w;
        }
    }
    // Reached only for a type without a case; in LoadModel this ends the load with a logged error
    // and false.
    throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'Type')");
}

// Runs on a worker thread, so it is limited to the parsed model and its own locals and touches no
// scene object. It returns sparse shapes that list only the vertices a morph moves.
std::vector<MMDModel::VertexMorphShape> MMDModel::CollectVertexMorphs(const RawModel& model) {
    std::vector<VertexMorphShape> out;
    const long long vertexCount = static_cast<long long>(model.Vertices.size());
    std::vector<const std::string*> listed;
    // Keyed by vertex index: a vertex listed twice in one morph keeps its last offset, and the
    // indices come out in ascending order.
    std::map<int, Vector3> moved;
    for (const auto& morph : model.Morphs) {
        if (morph.Type != MorphType::MorphTypeVertex) continue;
        const auto* datas = std::get_if<std::vector<Figura::Model::VertexMorphData>>(&morph.MorphDatas);
        if (!datas || datas->empty()) continue;
        moved.clear();
        // Entries pointing outside the vertex list are dropped one by one; the morph is skipped
        // only if none remain.
        for (const auto& d : *datas)
            if (d.VertexIndex >= 0 && d.VertexIndex < vertexCount) moved[d.VertexIndex] = d.Offset;
        if (moved.empty()) continue;
        // The first morph of a name wins. The test comes after the emptiness checks, so a morph
        // without usable vertices doesn't use up the name.
        if (std::any_of(listed.begin(), listed.end(), [&](const std::string* n) { return *n == morph.Name; }))
            continue;
        listed.push_back(&morph.Name);
        VertexMorphShape shape;
        shape.name = morph.Name;
        shape.indices.reserve(moved.size());
        shape.deltaVertices.reserve(moved.size());
        shape.deltaNormals.reserve(moved.size());
        for (const auto& [index, offset] : moved) {
            shape.indices.push_back(index);
            shape.deltaVertices.push_back(offset);
            shape.deltaNormals.push_back(model.Vertices[static_cast<std::size_t>(index)].Normal);
        }
        out.push_back(std::move(shape));
    }
    return out;
}

// The mesh is taken by value and the model copied into a local pointer, so both outlive the wait.
// Nothing after the await uses this object, which may be gone by then.
engine::Task<void> MMDModel::AttachVertexMorph(std::shared_ptr<engine::Mesh> mesh) {
    std::shared_ptr<const RawModel> model = RawMMDModel;
    // Named before the await: a capturing lambda inside the co_await operand is destroyed twice by GCC 12.
    auto collect = [model] { return CollectVertexMorphs(*model); };
    auto shapes = co_await engine::RunOnWorker(std::move(collect));
    // Back from the worker, the shapes are added in the order of the model's morphs, each as a
    // single frame at weight 100.
    for (const auto& s : shapes)
        mesh->AddBlendShapeFrame(s.name, 100.0f, s.indices, s.deltaVertices, s.deltaNormals);
}

// Gathers the names of material morphs, which HideMaterialMorphs later compares with material
// names. It has to finish before that step.
engine::Task<void> MMDModel::SearchForMaterialMorph() {
    std::shared_ptr<const RawModel> model = RawMMDModel;
    engine::Ref<MMDModel> self(this);
    auto collect = [model] {
        std::vector<std::string> found;
        for (const auto& morph : model->Morphs)
            if (morph.Type == MorphType::MorphTypeMaterial) found.push_back(morph.Name);
        return found;
    };
    auto names = co_await engine::RunOnWorker(std::move(collect));
    if (!self) co_return;  // the component went away meanwhile
    MaterialMorphNames.insert(MaterialMorphNames.end(), names.begin(), names.end());
}

// ---- materials ----

std::vector<std::shared_ptr<engine::Material>> MMDModel::LoadModelMaterials(MaterialLoader& materialLoader,
                                                                            const MMDRendoConfig& config,
                                                                            const RawModel& model) {
    std::vector<std::shared_ptr<engine::Material>> out;
    out.reserve(model.Parts.size());
    const bool mtoon = MaterialLoader::UseMaterialType() == MaterialLoader::MaterialType::MToon10;
    for (const auto& part : model.Parts) {
        auto material = mtoon ? materialLoader.LoadMToon10Material(part.Material, config)
                              : materialLoader.LoadMaterial(part.Material, config);
        // The name is set here from the part, because HideMaterialMorphs finds its materials by
        // it.
        material->name = part.Material.Name;
        out.push_back(std::move(material));
    }
    return out;
}

// Works on a sorted list of pointers and leaves the vector itself untouched, since its positions
// pair materials with submeshes.
void MMDModel::ReorderRender(const std::vector<std::shared_ptr<engine::Material>>& materials) {
    if (materials.empty()) return;
    std::vector<engine::Material*> order;
    for (const auto& m : materials) order.push_back(m.get());
    // The stable sort keeps materials with equal queues in part order.
    std::stable_sort(order.begin(), order.end(),
                     [](const engine::Material* a, const engine::Material* b) { return a->renderQueue() < b->renderQueue(); });
    long long q = std::numeric_limits<int>::min();
    for (engine::Material* m : order) {
        if (q < m->renderQueue()) {
            q = m->renderQueue();
        } else {
            m->SetRenderQueue(static_cast<int>(q));
            ++q;
        }
    }
}

// ---- build ----

void MMDModel::ShowModel() {
    if (SkinnedMeshRenderer) SkinnedMeshRenderer->SetEnabled(true);
}

void MMDModel::HideModel() {
    if (SkinnedMeshRenderer) SkinnedMeshRenderer->SetEnabled(false);
}

// The caller gets null on failure. With autoShowModel false the model is complete but invisible,
// as LoadModel leaves the renderer disabled until ShowModel.
engine::Task<MMDModel*> MMDModel::ImportModel(std::string filePath, bool autoShowModel) {
    GameObject* go = GameObject::Create();
    // References rather than raw pointers: the object or component can be destroyed while the load
    // is awaited, and both are tested afterwards.
    engine::Ref<GameObject> object(go);
    engine::Ref<MMDModel> model(go->AddComponent<MMDModel>());
    const bool ok = co_await model->LoadModel(filePath);
    if (!ok || !model) {
        // A failed build leaves nothing in the scene.
        if (object) engine::Object::DestroyImmediate(object.get());
        co_return nullptr;
    }
    if (autoShowModel) model->ShowModel();
    co_return model.get();
}

// Reports failure as false: anything thrown as std::exception, format errors included, is logged
// in the handler at the end. The order of the steps matters, as most of them use what the earlier
// ones stored in members.
engine::Task<bool> MMDModel::LoadModel(std::string filePath) {
    engine::Ref<MMDModel> self(this);
    try {
        namespace fs = std::filesystem;
        const fs::path file(filePath);
        // A bare name such as model.pmx has no parent path and is refused, while ./model.pmx is
        // accepted. The folder is needed to resolve the model's textures.
        if (!file.has_parent_path())
            throw Figura::Reader::MMDFileParseException(filePath + " does not belong to any directory.");
        const std::string folder = fs::absolute(file.parent_path()).string();

        RawMMDModel = Figura::Reader::ModelReader::LoadMmdModel(filePath, modelReadConfig);
        gameObject()->name = RawMMDModel->Name;

        TextureLoader textureLoader(folder, MaxTextureSize);
        MaterialLoader materialLoader(textureLoader);

        auto mesh = std::make_shared<engine::Mesh>();
        mesh->name = file.filename().string();
        const auto& vertices = RawMMDModel->Vertices;
        const std::size_t n = vertices.size();
        {
            // Gives the mesh its vertex count before FillSubMesh sets triangles that refer to
            // those vertices; the real values replace the zeros below.
            std::vector<Vector3> zeros(n);
            mesh->SetVertices(zeros);
            mesh->SetNormals(zeros);
        }
        // Indices of 16 bits could address only 65536 vertices.
        mesh->SetIndexFormat(engine::IndexFormat::UInt32);
        FillSubMesh(*mesh, static_cast<int>(RawMMDModel->TriangleIndexes.size() / 3), RawMMDModel->TriangleIndexes);
        {
            std::vector<engine::Vector2> uvs(n);
            std::vector<Vector3> positions(n), normals(n);
            std::vector<engine::BoneWeight> weights(n);
            for (std::size_t i = 0; i < n; ++i) {
                const auto& v = vertices[i];
                // The vertical texture coordinate is flipped: 0.25 becomes 0.75.
                uvs[i] = {v.UvCoordinate.x, 1.0f - v.UvCoordinate.y};
                positions[i] = v.Coordinate;
                normals[i] = v.Normal;
                weights[i] = ConvertBoneWeight(v.SkinningOperator);
            }
            mesh->SetUVs(0, uvs);
            mesh->SetVertices(positions);
            mesh->SetNormals(normals);
            mesh->SetBoneWeights(weights);
        }
        // Has to follow the real positions, as bounds taken from the zeros would be a single
        // point.
        mesh->RecalculateBounds();
        Mesh = mesh;

        co_await AttachVertexMorph(mesh);
        // The component may have been destroyed during the await. Returning before any member is
        // touched avoids using a dead object; the check is repeated after the second await.
        if (!self) co_return false;
        co_await SearchForMaterialMorph();
        if (!self || !RawMMDModel) co_return false;

        // Removes what an earlier load built. A file that can't be parsed throws before this
        // point, so the old skeleton is still standing then.
        if (SkinnedMeshRenderer) engine::Object::DestroyImmediate(SkinnedMeshRenderer->gameObject());
        // The loop ends only because DestroyImmediate removes the child at once; a deferred
        // destroy would leave childCount unchanged and never finish.
        Transform* own = transform();
        while (own->childCount() > 0) engine::Object::DestroyImmediate(own->GetChild(0)->gameObject());
        engine::Resources::UnloadUnusedAssets();

        auto [root, bones] = CreateBones(RawMMDModel.get(), own);
        if (!root) throw std::runtime_error("The model has no \"Root\".");
        auto* renderer = root->gameObject()->AddComponent<engine::SkinnedMeshRenderer>();
        // Kept disabled so that a half-built model isn't drawn during the steps below.
        renderer->SetEnabled(false);
        renderer->quality = engine::SkinQuality::Bone4;
        renderer->SetRootBone(root);
        SkinnedMeshRenderer = renderer;

        // Done before the generator hook at the end, which receives this component and can then
        // use the finished maps.
        InitializeBoneDictionaries(bones);
        Materials = LoadModelMaterials(materialLoader, MMDRendoConfig{}, *RawMMDModel);
        ReorderRender(Materials);
        renderer->SetSharedMesh(Mesh);
        // Needs the bones in their file pose, so it comes before the hook is given a chance to
        // move them.
        BuildBindpose(*Mesh, bones, *renderer);
        renderer->SetSharedMaterials(Materials);
        // Reads the materials from the renderer and the names from SearchForMaterialMorph, so both
        // must be in place.
        MaterialMorphRemover::HideMaterialMorphs(*this);
        SwayPMXRuntimeGenerate::Generate(bones, *this);
        co_return true;
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    }
    co_return false;
}

}  // namespace Figura::Rendo3D

// Gives every material whose name equals that of a material morph a shader of its own,
// "Custom/VoidShader". Without a renderer it does nothing, and empty material slots are skipped.
void MaterialMorphRemover::HideMaterialMorphs(Figura::Rendo3D::MMDModel& model) {
    if (!model.SkinnedMeshRenderer) return;
    std::shared_ptr<engine::Shader> voidShader;
    for (const auto& material : model.SkinnedMeshRenderer->sharedMaterials()) {
        if (!material) continue;
        const auto& names = model.MaterialMorphNames;
        if (std::find(names.begin(), names.end(), material->name) == names.end()) continue;
        // Looked up at the first match and then shared, so a model without such materials never
        // searches for it.
        if (!voidShader) voidShader = engine::Shader::Find("Custom/VoidShader");
        material->SetShader(voidShader);
    }
}

namespace {
// A static inside a function is created at first use, so a generator can be registered even while
// other globals are still being initialised.
SwayPMXRuntimeGenerate::Generator& GeneratorSlot() {
    static SwayPMXRuntimeGenerate::Generator generator;
    return generator;
}
}  // namespace

// Does nothing until a generator is set. An exception from the generator passes through to
// LoadModel, which then reports the whole load as failed.
void SwayPMXRuntimeGenerate::Generate(const std::vector<engine::Transform*>& bones,
                                      Figura::Rendo3D::MMDModel& mmdModel) {
    if (auto& g = GeneratorSlot()) g(bones, mmdModel);
}

// Returns the generator that was set before, so a caller can put it back later; an empty one
// switches the step off.
SwayPMXRuntimeGenerate::Generator SwayPMXRuntimeGenerate::SetGenerator(Generator generator) {
    return std::exchange(GeneratorSlot(), std::move(generator));
}

bool SwayPMXRuntimeGenerate::HasGenerator() { return static_cast<bool>(GeneratorSlot()); }

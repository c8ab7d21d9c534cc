#pragma once
// VRM models (0.x and 1.0, glTF binary) into scene objects: one object per node under a root,
// meshes with skins and sparse blend shapes, MToon or unlit materials with their embedded
// textures, a humanoid avatar on an animator and the expressions' blend-shape proxy. Values
// enter the engine's space as PMX models do (left-handed, metres, UV rows bottom first) and both
// versions face +Z. Spring bones, look-at and first-person settings are not read.
//
// Only the file's own bytes are used: a model that names outside files (buffers or images by
// address) is refused.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/Renderer.h"
#include "engine/Task.h"
#include "engine/Texture2D.h"

namespace VRM {

class VrmLoadException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct VrmMeta {
    std::string name;  // 0.x "title", 1.0 "name"
    std::string version;
    std::string author;  // the first author of 1.0
};

// Choices of the build: the material set of the alternative render pipeline (the same shaders
// here), parsing on a worker while the frames go on, and the spring-bone run time (not built).
struct VrmLoadOptions {
    bool useUrpMaterial = false;
    bool useAsync = false;
    bool useFastSpringBone = false;
};

// On the root of a loaded model: what it owns and the meshes to show.
class VrmInstance : public engine::MonoBehaviour {
public:
    int specMajor = 0;  // 0 for VRM 0.x, 1 for VRM 1.0
    VrmMeta meta;
    std::vector<std::shared_ptr<engine::Mesh>> meshes;
    std::vector<std::shared_ptr<engine::Material>> materials;  // in the file's material order
    std::vector<std::shared_ptr<engine::Texture2D>> textures;  // in the file's image order
    std::vector<engine::Ref<engine::Renderer>> renderers;
    int humanBoneCount = 0;  // humanoid slots the file maps to nodes

    void ShowMeshes();
    void EnableUpdateWhenOffscreen();
};

class VrmModelLoader {
public:
    // Builds the model under a new root object (hidden meshes); throws VrmLoadException for a
    // damaged or refused file. The root carries VrmInstance, an Animator and VRMBlendShapeProxy.
    static engine::Task<VrmInstance*> LoadAsync(std::vector<std::uint8_t> bytes, VrmLoadOptions options = {});
    static VrmInstance* Load(const std::vector<std::uint8_t>& bytes);
};

}  // namespace VRM

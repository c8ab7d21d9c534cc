#pragma once
// Draws a mesh deformed by bones and blend shapes. Headless: BakeMesh computes the deformed
// vertices on the CPU.
#include <memory>
#include <vector>

#include "engine/Mesh.h"
#include "engine/Renderer.h"

namespace engine {

class Transform;

enum class SkinQuality { Auto = 0, Bone1 = 1, Bone2 = 2, Bone4 = 4 };

class SkinnedMeshRenderer : public Renderer {
public:
    SkinQuality quality = SkinQuality::Auto;
    bool updateWhenOffscreen = false;

    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    // Blend-shape weights are kept for the shapes the new mesh has, zero for the others.
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

    // The bones the mesh's bone indices and bind poses refer to.
    const std::vector<Ref<Transform>>& bones() const { return bones_; }
    void SetBones(std::vector<Ref<Transform>> bones) { bones_ = std::move(bones); }
    void SetBones(const std::vector<Transform*>& bones);
    Transform* rootBone() const { return rootBone_.get(); }
    void SetRootBone(Transform* bone) { rootBone_ = bone; }

    // The box the renderer is culled by, in the root bone's space (or the renderer's without
    // one); the mesh's bounds until set.
    Bounds localBounds() const;
    void SetLocalBounds(const Bounds& b) { localBounds_ = b; hasLocalBounds_ = true; }

    // Weight of a blend shape of the shared mesh, normally 0 to 100. An index the mesh lacks is
    // ignored (reads as 0).
    void SetBlendShapeWeight(int index, float value);
    float GetBlendShapeWeight(int index) const;

    // Writes into `mesh` the shared mesh as drawn now, in the renderer's local space: blend shapes
    // at their weights (interpolated between frames, scaled below the first frame and extrapolated
    // past the last), then each vertex moved by its bones: sum of weight * (bone localToWorld *
    // bind pose) over the four slots, weights used as given. Slots whose bone or bind pose is
    // missing add nothing; a mesh with no bind poses is not skinned. Normals are deformed alike
    // and normalised. UVs, colours and sub-meshes are copied; weights, bind poses and blend
    // shapes are not.
    void BakeMesh(Mesh& mesh) const;

private:
    std::shared_ptr<Mesh> mesh_;
    std::vector<Ref<Transform>> bones_;
    Ref<Transform> rootBone_;
    std::vector<float> weights_;
    Bounds localBounds_;
    bool hasLocalBounds_ = false;
};

}  // namespace engine

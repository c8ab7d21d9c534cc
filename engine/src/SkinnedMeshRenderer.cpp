/*
 * Holds the mesh, bones and blend shape weights of a skinned renderer and bakes them into a plain
 * mesh. BakeMesh first adds the weighted blend shapes to copies of the vertices and normals, then
 * skins those by the current bone transforms, and finally copies the other mesh data across
 * unchanged.
 */
#include "engine/SkinnedMeshRenderer.h"

#include <cmath>

#include "engine/Transform.h"

namespace engine {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_[0] = std::move(material);
}

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    // Weights at indices the new mesh also has are kept; new ones start at 0, and a null mesh
    // clears them all.
    weights_.resize(mesh_ ? static_cast<std::size_t>(mesh_->blendShapeCount()) : 0, 0.0f);
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    bones_.clear();
    bones_.reserve(bones.size());
    // Null bones keep their slot, because bone indices and bind poses refer to positions in this
    // list.
    for (Transform* t : bones) bones_.emplace_back(t);
}

Bounds SkinnedMeshRenderer::localBounds() const {
    if (hasLocalBounds_) return localBounds_;
    return mesh_ ? mesh_->bounds() : Bounds();
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float value) {
    if (!mesh_ || index < 0 || index >= mesh_->blendShapeCount()) return;
    // Covers a mesh that gained shapes after it was assigned.
    if (weights_.size() < static_cast<std::size_t>(mesh_->blendShapeCount()))
        weights_.resize(mesh_->blendShapeCount(), 0.0f);
    weights_[index] = value;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= static_cast<int>(weights_.size())) return 0.0f;
    return weights_[index];
}

namespace {

// Adds `scale` times a sparse frame to the dense arrays.
void AddFrame(const BlendShapeFrame& f, float scale, std::vector<Vector3>& pos, std::vector<Vector3>& nrm) {
    // Entry j holds the change for vertex indices[j], not for vertex j.
    for (std::size_t j = 0; j < f.indices.size(); ++j) {
        pos[f.indices[j]] += f.deltaVertices[j] * scale;
        if (!f.deltaNormals.empty() && !nrm.empty()) nrm[f.indices[j]] += f.deltaNormals[j] * scale;
    }
}

void ApplyShape(const BlendShape& shape, float w, std::vector<Vector3>& pos, std::vector<Vector3>& nrm) {
    const auto& frames = shape.frames;
    if (frames.empty() || w == 0.0f) return;
    const BlendShapeFrame& first = frames.front();
    if (frames.size() == 1 || w <= first.weight) {
        // Up to the first frame the shape scales from nothing: weight 25 with a frame at 50 adds
        // half of it. A single frame is also extrapolated beyond its weight.
        if (first.weight != 0.0f) AddFrame(first, w / first.weight, pos, nrm);
        return;
    }
    std::size_t hi = 1;
    while (hi + 1 < frames.size() && w > frames[hi].weight) ++hi;
    const BlendShapeFrame& a = frames[hi - 1];
    const BlendShapeFrame& b = frames[hi];
    // With frames at 50 and 100, w = 75 gives t = 0.5, an even mix. At w = 120, t is 1.4, so the
    // frames are scaled by -0.4 and 1.4. Frames must be in ascending weight order.
    const float t = (w - a.weight) / (b.weight - a.weight);  // above 1 past the last frame
    AddFrame(a, 1.0f - t, pos, nrm);
    AddFrame(b, t, pos, nrm);
}

}  // namespace

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    // Emptied before the source is read, so out must not be the shared mesh itself.
    out.Clear();
    if (!mesh_) return;
    const Mesh& m = *mesh_;
    std::vector<Vector3> pos = m.vertices();
    std::vector<Vector3> nrm = m.normals();
    for (int s = 0; s < m.blendShapeCount(); ++s) ApplyShape(m.blendShapes()[s], GetBlendShapeWeight(s), pos, nrm);

    const auto& bind = m.bindposes();
    const auto& weights = m.boneWeights();
    if (!bind.empty() && weights.size() == pos.size()) {
        const Matrix4x4 toLocal = transform()->worldToLocalMatrix();
        std::vector<Matrix4x4> skin(bones_.size());
        std::vector<bool> usable(bones_.size(), false);
        for (std::size_t b = 0; b < bones_.size() && b < bind.size(); ++b) {
            if (Transform* bone = bones_[b].get()) {
                // Read from right to left: mesh space to bone space, to world, to this renderer's
                // local space.
                skin[b] = toLocal * bone->localToWorldMatrix() * bind[b];
                usable[b] = true;
            }
        }
        for (std::size_t v = 0; v < pos.size(); ++v) {
            const BoneWeight& bw = weights[v];
            const int idx[4] = {bw.boneIndex0, bw.boneIndex1, bw.boneIndex2, bw.boneIndex3};
            const float wt[4] = {bw.weight0, bw.weight1, bw.weight2, bw.weight3};
            Vector3 p, n;
            for (int k = 0; k < 4; ++k) {
                // An influence without a usable bone is left out, and the others are not rescaled.
                if (wt[k] == 0.0f || idx[k] < 0 || idx[k] >= static_cast<int>(skin.size()) || !usable[idx[k]]) continue;
                p += skin[idx[k]].MultiplyPoint3x4(pos[v]) * wt[k];
                if (!nrm.empty()) n += skin[idx[k]].MultiplyVector(nrm[v]) * wt[k];
            }
            pos[v] = p;
            if (!nrm.empty()) nrm[v] = n.normalized();
        }
    }
    out.SetVertices(pos);
    out.SetNormals(nrm);
    out.SetColors(m.colors());
    for (int c = 0; c < 8; ++c) out.SetUVs(c, m.GetUVs(c));
    out.SetIndexFormat(m.indexFormat());
    out.SetSubMeshCount(m.subMeshCount());
    for (int s = 0; s < m.subMeshCount(); ++s) out.SetIndices(m.GetIndices(s), m.GetTopology(s), s, false);
    out.RecalculateBounds();
}

}  // namespace engine

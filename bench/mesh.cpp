// Blend shapes and CPU skinning of a model-sized mesh (30,000 vertices, 400 morphs moving 200
// vertices each, 200 bones). Prints the bytes the blend shapes keep against the dense arrays a
// per-morph copy would keep, the time to add them (sparse and dense input) against copying the
// dense arrays once, and BakeMesh per vertex against a flat loop applying one matrix per vertex.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

// Everything runs once, top to bottom, in main. Two meshes get the same vertices; one receives
// each morph as a list of moved vertices, the other as full arrays, and StoredBytes sums what the
// first one kept. That mesh, still holding its 400 shapes, is then copied and given weights, bind
// poses and bones, so the baking half depends on the blend-shape half having run. MedianMs times
// all five workloads, and g_sink consumes results of the two reference loops.
constexpr int kVertices = 30000;
constexpr int kMorphs = 400;
constexpr int kMoved = 200;
constexpr int kBones = 200;

// Volatile, so the compiler has to perform each read and write of it; a value added here keeps the
// work that produced it from being dropped as unused.
volatile float g_sink = 0;

// The middle sample is returned, so one slow run does not shift the result: 5 reps give index 2 of
// the sorted times, 11 give index 5. reps must be at least 1, because the index is taken without
// an empty check.
template <class F>
double MedianMs(int reps, F&& body) {
    std::vector<double> samples;
    for (int r = 0; r < reps; ++r) {
        auto start = std::chrono::steady_clock::now();
        body();
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Adds up elements in use, not vector capacity, shape names or the frame objects themselves, so it
// compares directly with the plain array size in denseBytes.
std::size_t StoredBytes(const Mesh& mesh) {
    std::size_t bytes = 0;
    for (const auto& s : mesh.blendShapes())
        for (const auto& f : s.frames)
            bytes += f.indices.size() * sizeof(std::uint32_t) +
                     (f.deltaVertices.size() + f.deltaNormals.size() + f.deltaTangents.size()) * sizeof(Vector3);
    return bytes;
}

}  // namespace

int main() {
    Player player;
    std::vector<Vector3> vertices(kVertices);
    for (int i = 0; i < kVertices; ++i) vertices[i] = Vector3(i * 0.001f, (i % 100) * 0.01f, 0);

    // Which vertices each morph moves.
    std::vector<std::vector<int>> moved(kMorphs);
    // The 200 indices of one morph are all different: k * 149 reaches at most 199 * 149 = 29651,
    // which is below 30000, so the modulo cannot bring two of them together. Morph 1 starts 37,
    // 186, 335.
    for (int m = 0; m < kMorphs; ++m)
        for (int k = 0; k < kMoved; ++k) moved[m].push_back((m * 37 + k * 149) % kVertices);
    std::vector<Vector3> sparseDelta(kMoved, Vector3(0, 0.01f, 0));

    Mesh sparse, dense;
    sparse.SetVertices(vertices);
    dense.SetVertices(vertices);
    const double sparseMs = MedianMs(5, [&] {
        // Each repetition starts from an empty list; otherwise the later samples would add to the
        // hundreds of shapes left by the earlier ones.
        sparse.ClearBlendShapes();
        for (int m = 0; m < kMorphs; ++m)
            sparse.AddBlendShapeFrame("m" + std::to_string(m), 100.0f, moved[m], sparseDelta, sparseDelta);
    });
    std::vector<Vector3> dv(kVertices), dn(kVertices);
    const double denseMs = MedianMs(5, [&] {
        dense.ClearBlendShapes();
        for (int m = 0; m < kMorphs; ++m) {
            // Both arrays are reused, so the previous morph's deltas must be zeroed first. These
            // two fills are part of the measured dense time.
            std::fill(dv.begin(), dv.end(), Vector3());
            std::fill(dn.begin(), dn.end(), Vector3());
            for (int v : moved[m]) dv[v] = dn[v] = Vector3(0, 0.01f, 0);
            dense.AddBlendShapeFrame("m" + std::to_string(m), 100.0f, dv, dn, {});
        }
    });
    std::vector<Vector3> copyTarget(kVertices);
    // dv and dn still hold the last morph's deltas. They stand in for every morph, since the cost
    // of a copy depends on its size and not on its values.
    const double copyMs = MedianMs(5, [&] {
        for (int m = 0; m < kMorphs; ++m) {
            std::memcpy(copyTarget.data(), dv.data(), dv.size() * sizeof(Vector3));
            std::memcpy(copyTarget.data(), dn.data(), dn.size() * sizeof(Vector3));
            g_sink = g_sink + copyTarget[m].y;
        }
    });
    // 400 * 30000 * 2 = 24 million vectors, one position and one normal delta per vertex and
    // morph, against 200 moved vertices per morph in the sparse input.
    const double denseBytes = static_cast<double>(kMorphs) * kVertices * 2 * sizeof(Vector3);
    std::printf(
        "{\"bench\":\"mesh\",\"case\":\"blend_shapes\",\"vertices\":%d,\"morphs\":%d,\"moved_per_morph\":%d,"
        "\"stored_bytes\":%zu,\"dense_bytes\":%.0f,\"ratio_to_dense\":%.4f,\"add_sparse_ms\":%.2f,"
        "\"add_dense_ms\":%.2f,\"reference\":\"copy each morph's two dense arrays once\",\"reference_ms\":%.2f,"
        "\"sparse_ratio\":%.3f,\"dense_ratio\":%.3f}\n",
        kVertices, kMorphs, kMoved, StoredBytes(sparse), denseBytes, StoredBytes(sparse) / denseBytes, sparseMs,
        denseMs, copyMs, sparseMs / copyMs, denseMs / copyMs);

    // Skinning: a chain of bones, four weights per vertex, every bone turned a little.
    auto mesh = std::make_shared<Mesh>(sparse);
    GameObject* root = GameObject::Create("Root");
    std::vector<Transform*> bones;
    Transform* parent = root->transform();
    for (int b = 0; b < kBones; ++b) {
        Transform* t = GameObject::Create("b", parent)->transform();
        t->SetLocalPosition({0, 0.05f, 0});
        bones.push_back(t);
        // After every tenth bone the next one hangs from the root again, which gives 20 chains of
        // 10 bones instead of one chain 200 deep. Bones 0 to 9 form the first, bone 10 starts the
        // second.
        if (b % 10 == 9) parent = root->transform(); else parent = t;
    }
    std::vector<Matrix4x4> bind;
    // Bind matrices have to be taken here, while the bones are still unrotated. Taken after the
    // rotations further down, they would cancel the pose and skinning would leave the vertices in
    // place.
    for (Transform* t : bones) bind.push_back(t->worldToLocalMatrix());
    std::vector<BoneWeight> weights(kVertices);
    for (int i = 0; i < kVertices; ++i) {
        // Four neighbouring bones, wrapped so that the index stays in range: vertex 199 uses bones
        // 199, 0, 1 and 2. The weights add up to 1.
        BoneWeight& w = weights[i];
        w.boneIndex0 = i % kBones;
        w.boneIndex1 = (i + 1) % kBones;
        w.boneIndex2 = (i + 2) % kBones;
        w.boneIndex3 = (i + 3) % kBones;
        w.weight0 = 0.4f;
        w.weight1 = 0.3f;
        w.weight2 = 0.2f;
        w.weight3 = 0.1f;
    }
    mesh->SetBoneWeights(weights);
    mesh->SetNormals(std::vector<Vector3>(kVertices, Vector3(0, 0, 1)));
    mesh->SetBindposes(bind);
    auto* renderer = root->AddComponent<SkinnedMeshRenderer>();
    renderer->SetBones(bones);
    renderer->SetSharedMesh(mesh);
    for (int s = 0; s < 10; ++s) renderer->SetBlendShapeWeight(s, 50.0f);
    // The turns add up along a chain as all are about the same axis: its first bone is turned 3
    // degrees in world space, its tenth 30.
    for (Transform* t : bones) t->SetLocalRotation(Quaternion::Euler(0, 0, 3));
    Mesh baked;
    const double bakeMs = MedianMs(11, [&] { renderer->BakeMesh(baked); });
    // Fetched before the timer starts, so the reference measures only the multiplications and not
    // the walk up the bone's parents.
    const Matrix4x4 m = bones[5]->localToWorldMatrix();
    std::vector<Vector3> out(kVertices);
    const double flatMs = MedianMs(11, [&] {
        for (int i = 0; i < kVertices; ++i) out[i] = m.MultiplyPoint3x4(vertices[i]);
        g_sink = g_sink + out[kVertices / 2].x;
    });
    // Milliseconds times 1e6 are nanoseconds, shared among the vertices: a 1.5 ms bake is 50 ns
    // per vertex.
    std::printf(
        "{\"bench\":\"mesh\",\"case\":\"bake_mesh\",\"vertices\":%d,\"bones\":%d,\"ns_per_vertex\":%.2f,"
        "\"reference\":\"one matrix times each vertex\",\"reference_ns_per_vertex\":%.2f,\"ratio\":%.3f}\n",
        kVertices, kBones, bakeMs * 1e6 / kVertices, flatMs * 1e6 / kVertices, bakeMs / flatMs);
    return 0;
}

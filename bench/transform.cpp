// Updating and reading the world pose of a 10,000-node hierarchy (200 chains of 50 under one
// root, as a crowd of skeletons), in nanoseconds per node, with the ratio to a flat-array loop
// that computes the same world matrices (parent matrix times the local TRS) in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Matrix4x4.h"
#include "engine/Player.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

constexpr int kChains = 200;
constexpr int kChainLength = 50;
constexpr int kNodes = kChains * kChainLength;
constexpr int kRepetitions = 21;

volatile float g_sink = 0;

template <class F>
double MedianNsPerNode(F&& body) {
    std::vector<double> samples;
    for (int rep = 0; rep < kRepetitions; ++rep) {
        auto start = std::chrono::steady_clock::now();
        body(rep);
        auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::nano>(end - start).count() / kNodes);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void Print(const char* name, double ns, double referenceNs) {
    std::printf(
        "{\"bench\":\"transform\",\"case\":\"%s\",\"nodes\":%d,\"ns_per_node\":%.2f,"
        "\"reference\":\"flat arrays: world[i] = world[parent[i]] * TRS(local[i])\","
        "\"reference_ns_per_node\":%.2f,\"ratio\":%.3f}\n",
        name, kNodes, ns, referenceNs, ns / referenceNs);
}

}  // namespace

int main() {
    Player player;
    Transform* root = GameObject::Create("Root")->transform();
    std::vector<Transform*> nodes;
    std::vector<int> parentIndex;  // -1: the root
    nodes.reserve(kNodes);
    for (int c = 0; c < kChains; ++c) {
        Transform* parent = root;
        for (int k = 0; k < kChainLength; ++k) {
            Transform* t = GameObject::Create("Bone", parent)->transform();
            t->SetLocalPosition({0.0f, 0.1f, 0.0f});
            parentIndex.push_back(k == 0 ? -1 : static_cast<int>(nodes.size()) - 1);
            nodes.push_back(t);
            parent = t;
        }
    }

    // Reference: the same world matrices from flat arrays.
    std::vector<Vector3> pos(kNodes, Vector3{0.0f, 0.1f, 0.0f});
    std::vector<Quaternion> rot(kNodes, Quaternion::identity);
    std::vector<Vector3> scale(kNodes, Vector3::one);
    std::vector<Matrix4x4> world(kNodes);
    const Matrix4x4 rootMatrix = Matrix4x4::identity;
    auto reference = [&](int rep) {
        Quaternion q = Quaternion::Euler(0.0f, 0.0f, static_cast<float>(rep));
        for (int i = 0; i < kNodes; ++i) rot[i] = q;
        float sum = 0;
        for (int i = 0; i < kNodes; ++i) {
            const Matrix4x4& parent = parentIndex[i] < 0 ? rootMatrix : world[parentIndex[i]];
            world[i] = parent * Matrix4x4::TRS(pos[i], rot[i], scale[i]);
            sum += world[i].m13;
        }
        g_sink = g_sink + sum;
    };

    // Every node gets a new local rotation (a motion frame), then every world pose is read.
    auto setAllReadAll = [&](int rep) {
        Quaternion q = Quaternion::Euler(0.0f, 0.0f, static_cast<float>(rep));
        for (Transform* t : nodes) t->SetLocalRotation(q);
        float sum = 0;
        for (Transform* t : nodes) {
            sum += t->position().y;
            sum += t->rotation().w;
        }
        g_sink = g_sink + sum;
    };

    // Only the root moves; every world pose below it is read.
    auto moveRootReadAll = [&](int rep) {
        root->SetPosition({static_cast<float>(rep), 0.0f, 0.0f});
        float sum = 0;
        for (Transform* t : nodes) {
            sum += t->position().x;
            sum += t->rotation().w;
        }
        g_sink = g_sink + sum;
    };

    reference(0);
    setAllReadAll(0);
    double refNs = MedianNsPerNode(reference);
    double setAllNs = MedianNsPerNode(setAllReadAll);
    double moveRootNs = MedianNsPerNode(moveRootReadAll);
    Print("set_every_local_rotation_then_read_every_world_pose", setAllNs, refNs);
    Print("move_root_then_read_every_world_pose", moveRootNs, refNs);
    return 0;
}

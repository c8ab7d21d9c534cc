#pragma once
// Scene nodes of a character addressed by motion bone name, in a fixed order.
#include <array>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"
#include "motion/BoneNames.h"

namespace RendoVMDPlayerTypes {

using RendoVMDReader::BoneNames;
using Node = engine::Ref<engine::Transform>;

inline constexpr float BoneAmplifier = 0.08f;

inline int Index(BoneNames name) { return static_cast<int>(name); }

// An ordered map from bone name to node; a name holds one entry at most.
class BoneMap {
public:
    BoneMap() { index_.fill(-1); }
    void Add(BoneNames name, Node node) {
        if (index_[Index(name)] >= 0) {
            entries_[index_[Index(name)]].second = std::move(node);
            return;
        }
        index_[Index(name)] = static_cast<int>(entries_.size());
        entries_.emplace_back(name, std::move(node));
    }
    bool Has(BoneNames name) const { return Index(name) < RendoVMDReader::BoneNamesCount && index_[Index(name)] >= 0; }
    // The node, or null when the name has no entry or its node is gone.
    engine::Transform* Get(BoneNames name) const {
        if (!Has(name)) return nullptr;
        return entries_[index_[Index(name)]].second.get();
    }
    const std::vector<std::pair<BoneNames, Node>>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    void clear() {
        entries_.clear();
        index_.fill(-1);
    }

private:
    std::vector<std::pair<BoneNames, Node>> entries_;
    std::array<int, RendoVMDReader::BoneNamesCount + 1> index_{};
};

struct BonePose {
    engine::Vector3 localPosition;
    engine::Quaternion localRotation = engine::Quaternion::identity;
};

// Ordered bone name → local pose.
class PoseMap {
public:
    PoseMap() { index_.fill(-1); }
    void Set(BoneNames name, const BonePose& pose) {
        if (index_[Index(name)] >= 0) {
            entries_[index_[Index(name)]].second = pose;
            return;
        }
        index_[Index(name)] = static_cast<int>(entries_.size());
        entries_.emplace_back(name, pose);
    }
    const BonePose* Find(BoneNames name) const {
        int i = index_[Index(name)];
        return i >= 0 ? &entries_[i].second : nullptr;
    }
    const std::vector<std::pair<BoneNames, BonePose>>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<std::pair<BoneNames, BonePose>> entries_;
    std::array<int, RendoVMDReader::BoneNamesCount + 1> index_{};
};

// A key position carries no position when it is this close to zero.
inline bool IsEmptyPosition(const engine::Vector3& p) { return p.sqrMagnitude() < 9.99999944e-11f; }

}  // namespace RendoVMDPlayerTypes

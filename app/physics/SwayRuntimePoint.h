#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "physics/PhysicsRecords.h"

namespace engine {
class Transform;
}

namespace SwayRuntime::Mono {

// Marks one bone object as a simulated point. Points form their own tree, which follows the
// bone hierarchy but may skip bones.
class SwayRuntimePoint : public engine::MonoBehaviour {
public:
    PointReadWrite pointReadWrite{};
    PointRead pointRead{};
    engine::Ref<SwayRuntimePoint> parent;
    std::optional<std::vector<engine::Ref<SwayRuntimePoint>>> childPoints;
    std::string keyWord;
    int depth = 0;
    int index = 0;
    bool allowCreateAllConstraint = false;
    float pointDepthRateMaxPointDepth = 0;
    float centerPointDirectionRotates = 0;

    virtual SwayRuntimePoint* Target() { return this; }
    virtual void DrawGizmos() {}  // no debug drawing in this engine

    SwayRuntimePoint* Parent() const { return parent.get(); }
    void SetParent(SwayRuntimePoint* p) { parent = p; }
    // Drops destroyed children first; none until the first child is added.
    std::optional<std::vector<engine::Ref<SwayRuntimePoint>>>& ChildPoints() {
        Refresh();
        return childPoints;
    }
    bool isFixed() const { return depth == 0; }
    bool isRoot() const { return depth == -1; }

    static SwayRuntimePoint* CreateRuntimePoint(engine::Transform* transform, int depth, const std::string& keyWord,
                                                bool allowCreateAllConstraint);
    void AddChild(SwayRuntimePoint* point);
    void AddChild(const std::vector<SwayRuntimePoint*>& points);
    void Refresh();
    void SetDepth(int d) { depth = d; }
};

}  // namespace SwayRuntime::Mono

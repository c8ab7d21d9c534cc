/*
 * Declares the root of a bone chain together with the lists that its build steps fill. A chain is
 * created from a transform or from an existing root point, is given its setting, and is then
 * passed through Initialize before use. Constraints are first gathered by family as point pairs,
 * while the nested constraint list and the two point lists hold plain records. SetData is the call
 * that meets the kernel.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "physics/MinMaxAABB.h"
#include "physics/SwayPhysicsSetting.h"
#include "physics/SwayRuntimePoint.h"

namespace SwayRuntime {

// A forward declaration is enough here because SetData only takes the kernel by reference.
class SwayPhysicsKernel;

// One distance constraint of a chain while it is built.
struct SwayRuntimeConstraint {
    ConstraintRead constraintRead{};
    engine::Ref<Mono::SwayRuntimePoint> pointA;
    engine::Ref<Mono::SwayRuntimePoint> pointB;
    engine::Vector3 direction;

    std::string ToString() const;
};

}  // namespace SwayRuntime

namespace SwayRuntime::Mono {

// The root of a chain: not simulated itself; its child points are the chain's fixed points.
// Initialize numbers the points, fills their records from the setting and builds the
// constraint families the solver needs.
class SwayChainProcessor : public SwayRuntimePoint {
public:
    // The leading space is part of the value, so compare against this constant rather than a
    // retyped word.
    static constexpr const char* virtualKey = " virtual";

    // Shared ownership: chains may hold the same setting object, and a change made inside it is
    // then seen by each holder.
    std::shared_ptr<SwayPhysicsSetting> swaySetting;
    std::vector<engine::Transform*> allPointTransforms;
    std::vector<engine::Ref<SwayRuntimePoint>> allPointList;
    // The PMX generator turns this on before Initialize, because its points already carry a radius
    // and mask taken from their rigid bodies.
    bool isUseLocalRadiusAndColliderMask = false;
    bool isInitialize = false;
    std::vector<SwayRuntimeConstraint> constraintsStructuralVertical;
    std::vector<SwayRuntimeConstraint> constraintsStructuralHorizontal;
    std::vector<SwayRuntimeConstraint> constraintsShear;
    std::vector<SwayRuntimeConstraint> constraintsBendingVertical;
    std::vector<SwayRuntimeConstraint> constraintsBendingHorizontal;
    std::vector<SwayRuntimeConstraint> constraintsCircumference;
    std::vector<std::vector<ConstraintRead>> constraintList;
    std::vector<PointRead> pointReadList;
    std::vector<PointReadWrite> pointReadWriteList;
    int maxPointDepth = 1;
    float maxChainLength = 0;

    SwayChainProcessor* Target() override { return this; }
    void DrawGizmos() override {}

    engine::Transform* RootTransform() const;
    // Returns the child list itself, not a copy, so edits change the chain. The optional can be
    // empty, so test it before dereferencing.
    std::optional<std::vector<engine::Ref<SwayRuntimePoint>>>& fixedPointList() { return ChildPoints(); }
    const std::shared_ptr<SwayPhysicsSetting>& GetSwaySetting() const { return swaySetting; }
    // Swaps only the pointer; points and constraints that are already built are not rebuilt here.
    void SetSwaySetting(std::shared_ptr<SwayPhysicsSetting> s) { swaySetting = std::move(s); }

    static SwayChainProcessor* CreateSwayChainProcessor(engine::Transform* transform, const std::string& keyWord,
                                                        std::shared_ptr<SwayPhysicsSetting> setting);
    // Takes over the root point's children and replaces the root point on its object.
    static SwayChainProcessor* CreateSwayChainProcessor(SwayRuntimePoint* rootPoint,
                                                        std::shared_ptr<SwayPhysicsSetting> setting);

    void Initialize();
    void Clear();
    void RefreshPoints();
    void SetData(SwayPhysicsKernel& kernel);
    // Returns by value, so changing the result leaves the chain's own lists untouched.
    std::vector<SwayRuntimeConstraint> GetConstraint(ConstraintType type) const;
    bool CanMerge(SwayRuntimePoint* point, const std::shared_ptr<SwayPhysicsSetting>& setting) const;
    MinMaxAABB GetCurrentRangeBounds() const;

    // Enabling and disabling both go through RefreshPoints, so it must cope with being called
    // repeatedly.
    void OnEnable() override { RefreshPoints(); }
    void OnDisable() override { RefreshPoints(); }

    // Exposed for tests; each is one step of Initialize.
    void SortFixedPoint(int axis = 1);

private:
    void SerializeAndSearchAllPoints(SwayRuntimePoint* point, int& maxDepth, std::vector<SwayRuntimePoint*>& path);
    void AddVirtualPoint(SwayRuntimePoint* leaf);
    void CreatePointStruct1();
    void UpdateJointConnection(const std::vector<SwayRuntimePoint*>& fixed);
    void CreationConstraintList();
    void ComputeWeight();
    void UpdatePointStruct();
    void GetMaxDeep();

    void AddConstraint(std::vector<SwayRuntimeConstraint>& list, SwayRuntimePoint* a, SwayRuntimePoint* b,
                       ConstraintType type, float shrink, float stretch, bool collide);
    // The caller picks the output list, whereas ShearBuilder has no such parameter.
    void HorizontalBuilder(SwayRuntimePoint* a, SwayRuntimePoint* b, float shrink, float stretch,
                           std::vector<SwayRuntimeConstraint>& out, int guard);
    void ShearBuilder(SwayRuntimePoint* a, SwayRuntimePoint* b, float shrink, float stretch, int guard);
};

}  // namespace SwayRuntime::Mono

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "physics/PhysicsRecords.h"
#include "physics/PositionKalmanFilter.h"

namespace engine {
class Transform;
template <class K, class V>
class NativeMultiHashMap;
}  // namespace engine

// The job records of one simulation step. Each holds raw pointers into the kernel's arrays and
// the step's parameters; the kernel fills them (see SwayPhysicsKernel).
namespace SwayRuntime::Internal {

// For each point, the colliders its mask meets, in collider order. Points sharing a mask share
// one list. Built once per set of colliders, so a sub-step does not test every collider's choice
// against every point's mask. Each list is padded with -1 to a multiple of four; GatherBounds
// copies the listed colliders' bounds side by side so a point tests four at a time.
class ColliderMaskLists {
public:
    // Groups the points by mask; the lists are empty until SetColliders.
    void SetPoints(const PointRead* points, int count);
    // Lists, for every mask, the open colliders whose choice it meets; gives up (Ready() false)
    // when the lists would outgrow kMaxEntries.
    void SetColliders(const ColliderRead* colliders, int count);
    // Copies the bounds, open flags and functions of the listed colliders as they are now (the
    // array SetColliders listed); they stand until DropBounds or the next SetColliders.
    void GatherBounds(const ColliderRead* colliders);
    void DropBounds() { boundsReady_ = false; }
    void Clear();
    bool Ready() const { return ready_; }
    bool BoundsReady() const { return boundsReady_; }
    // Entries [first, last) of the point's list; both multiples of four.
    int First(int point) const { return start_[static_cast<size_t>(pointGroup_[static_cast<size_t>(point)])]; }
    int Last(int point) const { return start_[static_cast<size_t>(pointGroup_[static_cast<size_t>(point)]) + 1]; }
    // Collider index of an entry, -1 for padding.
    int Collider(int entry) const { return colliders_[static_cast<size_t>(entry)]; }
    // The gathered values, one per entry: bounds, and all bits set in hitIfOverlap (outside
    // colliders) or hitIfApart (inside ones) when the collider is open.
    struct Bounds {
        const float *minX, *minY, *minZ, *maxX, *maxY, *maxZ;
        const int32_t *hitIfOverlap, *hitIfApart;
    };
    Bounds GatheredBounds() const {
        return {minX_.data(), minY_.data(), minZ_.data(), maxX_.data(), maxY_.data(), maxZ_.data(),
                hitIfOverlap_.data(), hitIfApart_.data()};
    }

    static constexpr size_t kMaxEntries = size_t{1} << 20;

private:
    std::vector<int> pointGroup_;
    std::vector<int32_t> masks_;
    std::vector<int> start_;
    std::vector<int> colliders_;
    // Gathered, one value per entry.
    std::vector<float> minX_, minY_, minZ_, maxX_, maxY_, maxZ_;
    std::vector<int32_t> hitIfOverlap_, hitIfApart_;  // all bits set or none
    bool ready_ = false;
    bool boundsReady_ = false;
};

// One point, one sub-step: forces, integration and point collisions.
struct PointUpdate {
    PointReadWrite* pReadWritePoints = nullptr;
    PointRead* pReadPoints = nullptr;
    ColliderRead* pReadColliders = nullptr;
    ColliderReadWrite* pReadWriteColliders = nullptr;
    int colliderCount = 0;
    engine::Vector3 addForcePower;
    float oneDivideIteration = 0;
    float deltaTime = 0;
    bool isCollision = false;
    bool isOptimize = false;
    // Positions of all points before this pass; when set, a point reads its parent's position
    // here instead of the live array (used when batches run on several workers at once).
    const engine::Vector3* pPositionSnapshot = nullptr;
    // When set and ready, a point tests only the colliders listed for it here (the same ones, in
    // the same order, that pass the mask over all colliderCount), four at a time once their
    // bounds are gathered.
    const ColliderMaskLists* pColliderLists = nullptr;
    // When set, the rest offsets of the step (see PointRestOffsets) instead of rotating them in
    // every sub-step.
    const engine::Vector3* pSwayrigRest = nullptr;
    const engine::Vector3* pFreezeRest = nullptr;

    void Execute(int index);

    // How many times one update meets the colliders at most while they push the point back and forth.
    static constexpr int kCollisionPasses = 8;

private:
    void EvaluatePosition(const PointRead& p, PointReadWrite& s) const;
    void UpdateSwayrig(const PointRead& p, PointReadWrite& s) const;
    void UpdateFixedPointChain(const PointRead& p, PointReadWrite& s) const;
    void UpdateGravity(const PointRead& p, PointReadWrite& s) const;
    void UpdateFreeze(const PointRead& p, PointReadWrite& s) const;
    void UpdateExternalForce(const PointRead& p, PointReadWrite& s) const;
    void OptimeizeForce(const PointRead& p, PointReadWrite& s) const;
    // Each returns whether the point was pushed.
    bool CollideProcess(const ColliderReadWrite& c, const PointRead& p, PointReadWrite& s, bool insideMode) const;
    bool ClacPowerWhenCollision(const ColliderReadWrite& c, const PointRead& p, PointReadWrite& s,
                                const engine::Vector3& push, float reach) const;
    void DistributionPower(const ColliderReadWrite& c, const PointRead& p, PointReadWrite& s,
                           const engine::Vector3& push) const;
    engine::Vector3 parentPosition(int index) const;
};

// Once per step, after the bone read: each point's rest offset from its parent and from its fixed
// point, as the point update would rotate them in every sub-step.
struct PointRestOffsets {
    const PointRead* pReadPoints = nullptr;
    const PointReadWrite* pReadWritePoints = nullptr;
    engine::Vector3* pSwayrigRest = nullptr;
    engine::Vector3* pFreezeRest = nullptr;

    void Execute(int index);
};

engine::Vector3 ConstrainToSegment(const engine::Vector3& target, const engine::Vector3& start,
                                   const engine::Vector3& direction, float* t = nullptr);

// One distance constraint: length correction of both ends, then segment collisions.
struct ConstraintUpdate {
    PointRead* pReadPoints = nullptr;
    PointReadWrite* pReadWritePoints = nullptr;
    ColliderRead* pReadColliders = nullptr;
    ColliderReadWrite* pReadWriteColliders = nullptr;
    ConstraintRead* pConstraintsRead = nullptr;
    int colliderCount = 0;
    int globalColliderCount = 0;
    bool isCollision = false;
    float oneDivideIteration = 0;

    void Execute(int index);

    struct Nearest {
        float tP = 0, tQ = 0;
        engine::Vector3 pointP, pointQ;
        float sqrDistance = 0;
    };
    static Nearest SqrComputeNearestPoints(const engine::Vector3& posP, const engine::Vector3& dirP,
                                           const engine::Vector3& posQ, const engine::Vector3& dirQ);
    static void SegmentToOBB(const engine::Vector3& start, const engine::Vector3& end, const engine::Vector3& centre,
                             const engine::Vector3& half, const engine::Quaternion& inverseRotation, float& t1,
                             float& t2);
    static void SegmentToAABB(const engine::Vector3& start, const engine::Vector3& end, const engine::Vector3& min,
                              const engine::Vector3& max, float& t1, float& t2);

private:
    struct Ends;
    void ComputeCollider(Ends& e, const ColliderReadWrite& c, bool insideMode) const;
    void ClacPowerWhenCollision(Ends& e, const ColliderReadWrite& c, const engine::Vector3& push, float reach,
                                float t) const;
    void DistributionPower(Ends& e, CollideFunc func, const engine::Vector3& push, float t) const;
    void Push(const PointRead& p, PointReadWrite& s, CollideFunc func, const engine::Vector3& q,
              bool velocityOnly) const;
};

// One point: the average correction of every constraint touching it.
struct ConstraintForceUpdateByPoint {
    PointRead* pReadPoints = nullptr;
    PointReadWrite* pReadWritePoints = nullptr;
    const engine::NativeMultiHashMap<int, ConstraintRead>* constraintsRead = nullptr;
    float oneDivideIteration = 0;
    // As PointUpdate's: neighbours' positions read from here when set.
    const engine::Vector3* pPositionSnapshot = nullptr;

    void Execute(int index);
};

// Strength of a constraint family for a too-long (h >= 0) or too-short correction.
inline float ConstraintStrength(const PointRead& p, ConstraintType type, bool tooLong) {
    switch (type) {
        case ConstraintType::Structural_Vertical:
            return tooLong ? p.structuralShrinkVertical : p.structuralStretchVertical;
        case ConstraintType::Structural_Horizontal:
            return tooLong ? p.structuralShrinkHorizontal : p.structuralStretchHorizontal;
        case ConstraintType::Shear: return tooLong ? p.shearShrink : p.shearStretch;
        case ConstraintType::Bending_Vertical: return tooLong ? p.bendingShrinkVertical : p.bendingStretchVertical;
        case ConstraintType::Bending_Horizontal:
            return tooLong ? p.bendingShrinkHorizontal : p.bendingStretchHorizontal;
        case ConstraintType::Circumference: return tooLong ? p.circumferenceShrink : p.circumferenceStretch;
    }
    return 0.0f;
}

// Rotation taking `from` onto `to`, scaled by t; the identity for zero or equal vectors.
engine::Quaternion FromToRotation(engine::Vector3 from, engine::Vector3 to, float t);

// Spring-bone pass, strictly in ascending index order.
struct ClacSpringBonePhysics {
    PointReadWrite* pReadWritePoints = nullptr;
    PointRead* pReadPoints = nullptr;
    ColliderRead* pReadColliders = nullptr;
    ColliderReadWrite* pReadWriteColliders = nullptr;
    float deltaTime = 0;

    void Execute(int index);
    static engine::Quaternion FromToRotation(const engine::Vector3& from, const engine::Vector3& to, float t) {
        return Internal::FromToRotation(from, to, t);
    }
};

// Collider sweep bounds and sub-step start state, once per step.
struct ColliderClacAABB {
    ColliderRead* pReadColliders = nullptr;
    ColliderReadWrite* pReadWriteColliders = nullptr;
    float oneDivideIteration = 0;
    float localScale = 1;
    float maxPointRadius = 0;

    void Execute(int index);
};

// Advances the colliders by one sub-step.
struct ColliderPositionUpdate {
    ColliderRead* pReadColliders = nullptr;
    ColliderReadWrite* pReadWriteColliders = nullptr;
    float oneDivideIteration = 0;
    // Sub-steps completed so far including this one (1 for the first); a box's rotation is
    // interpolated to subStepCount * oneDivideIteration.
    int subStepCount = 1;

    void Execute(int index);
};

// Restore, first pass: roots back to their rest local rotation.
struct InitiralizePoint1 {
    PointRead* pReadPoints = nullptr;
    PointReadWrite* pReadWritePoints = nullptr;
    float worldScale = 1;

    void Execute(int index, engine::Transform& bone);
};

// Restore, second pass: every other point placed at its rest offset; filters reset.
struct InitiralizePoint2 {
    PointRead* pReadPoints = nullptr;
    PointReadWrite* pReadWritePoints = nullptr;
    PositionKalmanFilter* pPositionFliter = nullptr;
    float worldScale = 1;

    void Execute(int index, engine::Transform& bone);
};

// Reads the bones at the start of a step.
struct PointGetTransform {
    PointRead* pReadPoints = nullptr;
    PointReadWrite* pReadWritePoints = nullptr;
    PositionKalmanFilter* pPositionFliters = nullptr;
    float oneDivideIteration = 0;
    float worldScale = 1;
    float deltaTime = 0;

    void Execute(int index, engine::Transform& bone);
};

// Writes the simulated positions back as bone rotations.
struct JobPointToTransform {
    PointRead* pReadPoints = nullptr;
    PointReadWrite* pReadWritePoints = nullptr;
    float deltaTime = 0;
    float startDampTime = 0;
    float worldScale = 1;

    void Execute(int index, engine::Transform& bone);
    static engine::Quaternion FromToRotation(const engine::Vector3& from, const engine::Vector3& to, float t) {
        return Internal::FromToRotation(from, to, t);
    }
};

}  // namespace SwayRuntime::Internal

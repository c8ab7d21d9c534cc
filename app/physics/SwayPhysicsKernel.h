#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Jobs.h"
#include "engine/NativeArray.h"
#include "engine/NativeMultiHashMap.h"
#include "physics/PhysicsRecords.h"
#include "physics/PositionKalmanFilter.h"
#include "physics/SwayRunTimeJobsTable.h"

namespace engine {
class Transform;
}

namespace SwayRuntime {

// Owns the simulation arrays and job records of one model and runs one step at a time. All
// calls come from the main thread.
class SwayPhysicsKernel {
public:
    static inline int32_t BatchLength = 64;
    static inline int32_t ScheduleBatchedLength = 32;
    static constexpr int kColliderCapacity = 1024;

    engine::jobs::JobHandle Hjob;
    Internal::ColliderClacAABB colliderCalcAABB;
    Internal::ColliderPositionUpdate colliderUpdate;
    Internal::PointGetTransform pointGet;
    Internal::PointUpdate pointUpdate;
    Internal::ConstraintUpdate constraintUpdates;
    Internal::ConstraintForceUpdateByPoint constraintForceUpdateByPoint;
    Internal::ClacSpringBonePhysics clacSpringBonePhysics;
    Internal::JobPointToTransform pointToTransform;
    engine::NativeArray<ColliderRead> collidersReadNativeArray;
    engine::NativeArray<ColliderReadWrite> collidersReadWriteNativeArray;
    engine::NativeMultiHashMap<int, ConstraintRead> ConstraintReadMultiHashMap;
    engine::NativeArray<PositionKalmanFilter> positionFliterNativeArray;
    std::vector<std::vector<ConstraintRead>> m_constraintList;
    std::vector<PointRead> m_pointReadList;
    std::vector<PointReadWrite> m_pointReadWriteList;
    engine::NativeArray<ConstraintRead> constraintReadList;
    engine::NativeArray<PointRead> pointReadNativeArray;
    engine::NativeArray<PointReadWrite> pointReadWriteListNativeArray;
    engine::jobs::TransformAccessArray pointTransformsAccessArray;
    std::vector<engine::Transform*> m_pointTransforms;
    bool isInitialize = false;
    std::vector<engine::jobs::JobHandle> CompleteHandleArray;

    SwayPhysicsKernel();
    ~SwayPhysicsKernel();
    SwayPhysicsKernel(const SwayPhysicsKernel&) = delete;
    SwayPhysicsKernel& operator=(const SwayPhysicsKernel&) = delete;

    // Appends one chain: its indices are shifted past the points already held.
    void SetPointAndConstraintData(const std::vector<std::vector<ConstraintRead>>& constraints,
                                   const std::vector<PointRead>& points,
                                   const std::vector<PointReadWrite>& states,
                                   const std::vector<engine::Transform*>& bones);
    void SetNativeArray();
    // At most 1024 colliders are taken.
    void SetRuntimeCollider(std::span<const ColliderRead> colliders);
    // One simulation step; false when skipped (not initialised, or the previous write-back or a
    // restore still running).
    bool Schedule(float stepTime, float scale, const int& iterations, const engine::Vector3& externalForce,
                  ColliderCollisionType type, bool isOptimize, bool isRunAsync, bool isParallel,
                  float startDamping);
    void restorePoint(float scale);
    void Dispose();

    template <class T>
    static void DisposeNativeArray(engine::NativeArray<T>& array) {
        if (array.IsCreated()) array.Dispose();
    }

    int colliderCount() const { return pointUpdate.colliderCount; }
    int pointCount() const { return pointReadNativeArray.Length(); }

private:
    void RunSync(ColliderCollisionType type, int iterations);
    void RunPointUpdate(int points);
    void ScheduleAsync(ColliderCollisionType type, int iterations);

    // Parent positions of the previous pass, read by the jobs that run in parallel batches.
    engine::NativeArray<engine::Vector3> positionSnapshot_;
    // Last job of the step that reads the colliders (asynchronous mode).
    engine::jobs::JobHandle colliderReaders_;
    // The colliders each point's mask meets, rebuilt with every new set of colliders.
    Internal::ColliderMaskLists colliderLists_;
    // Rest offsets of the synchronous step (parent offsets, then fixed-point offsets).
    std::vector<engine::Vector3> restOffsets_;
};

}  // namespace SwayRuntime

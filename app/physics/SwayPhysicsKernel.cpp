/*
 * Simulates the swaying points of one model by running a chain of jobs over shared arrays, then
 * writes the result back to the bone transforms. Chains are first appended to plain lists,
 * SetNativeArray builds the arrays from them and gives the job records raw pointers, and
 * SetRuntimeCollider then fills in the colliders. Schedule sets the per-step values and takes the
 * synchronous or the asynchronous path; both end with a write-back job held in Hjob. Because the
 * jobs work through raw pointers, code that replaces or frees an array has to complete Hjob and
 * colliderReaders_ first.
 */
#include "physics/SwayPhysicsKernel.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"

using engine::Vector3;
namespace jobs = engine::jobs;

namespace SwayRuntime {

namespace {

struct SnapshotPositions {
    const PointReadWrite* states;
    Vector3* positions;
    void Execute(int i) { positions[i] = states[i].position; }
};

// Chooses the constraint solver. Both and Constraint take the job that walks the flat constraint
// list and can collide; the other types take ConstraintForceUpdateByPoint, which gets no collider
// pointers in SetNativeArray and finds a point's constraints through the hash map.
bool SolvesByConstraint(ColliderCollisionType type) {
    return type == ColliderCollisionType::Both || type == ColliderCollisionType::Constraint;
}

// When only the points collide, a sub-step first moves the colliders to where they stand at its
// end, then solves the constraints, then updates and collides the points: a step never ends
// with a point pulled back into a collider, or tested against where a collider stood before.
bool EndsWithPointUpdate(ColliderCollisionType type) { return type == ColliderCollisionType::Point; }

}  // namespace

// The collider arrays get their full capacity here and SetNativeArray only takes their pointers;
// how many entries are in use is kept in colliderCount.
SwayPhysicsKernel::SwayPhysicsKernel()
    : collidersReadNativeArray(kColliderCapacity), collidersReadWriteNativeArray(kColliderCapacity) {
    CompleteHandleArray.reserve(8);
}

SwayPhysicsKernel::~SwayPhysicsKernel() { Dispose(); }

void SwayPhysicsKernel::SetPointAndConstraintData(const std::vector<std::vector<ConstraintRead>>& constraints,
                                                  const std::vector<PointRead>& points,
                                                  const std::vector<PointReadWrite>& states,
                                                  const std::vector<engine::Transform*>& bones) {
    const int n = static_cast<int>(m_pointReadList.size());
    // Each point is taken by value, so the caller's chain keeps its own indices, which count from
    // zero within the chain.
    for (PointRead p : points) {
        p.fixedIndex += n;
        // -1 marks a missing parent or child and must survive the shift. With 40 points already
        // held, parent 3 becomes 43 and the child range 5 to 6 becomes 45 to 46, while a root
        // keeps -1.
        if (p.parentIndex != -1) p.parentIndex += n;
        if (p.childFirstIndex != -1) {
            p.childFirstIndex += n;
            p.childLastIndex += n;
        }
        m_pointReadList.push_back(p);
    }
    for (const auto& family : constraints) {
        std::vector<ConstraintRead> shifted = family;
        for (auto& k : shifted) {
            k.indexA += n;
            k.indexB += n;
        }
        m_constraintList.push_back(std::move(shifted));
    }
    // The caller has to pass one state and one bone per point, in the order of the points, since a
    // point's place in the list is also its index in the transform array.
    m_pointReadWriteList.insert(m_pointReadWriteList.end(), states.begin(), states.end());
    m_pointTransforms.insert(m_pointTransforms.end(), bones.begin(), bones.end());
}

void SwayPhysicsKernel::SetNativeArray() {
    // Jobs still running hold pointers into the arrays replaced below, so both handles are
    // completed before anything is touched.
    Hjob.Complete();
    colliderReaders_.Complete();
    const int points = static_cast<int>(m_pointReadList.size());
    pointReadNativeArray = engine::NativeArray<PointRead>(m_pointReadList.data(), points);
    pointReadWriteListNativeArray = engine::NativeArray<PointReadWrite>(points);
    pointTransformsAccessArray = jobs::TransformAccessArray(m_pointTransforms);
    ConstraintReadMultiHashMap = engine::NativeMultiHashMap<int, ConstraintRead>(8);
    std::vector<ConstraintRead> all;
    for (const auto& family : m_constraintList)
        for (const ConstraintRead& k : family) {
            // Each constraint is entered under both of its ends, with the ends swapped for the
            // second. A constraint between 2 and 7 is found under 2 as (2, 7) and under 7 as (7,
            // 2), so indexA is the point that was looked up.
            ConstraintReadMultiHashMap.Add(k.indexA, k);
            ConstraintRead swapped = k;
            std::swap(swapped.indexA, swapped.indexB);
            ConstraintReadMultiHashMap.Add(k.indexB, swapped);
            // The flat list holds each constraint once, unlike the map, because ConstraintUpdate
            // runs per constraint and not per point.
            all.push_back(k);
        }
    positionFliterNativeArray = engine::NativeArray<PositionKalmanFilter>(points);
    constraintReadList = engine::NativeArray<ConstraintRead>(all.data(), static_cast<int>(all.size()));
    positionSnapshot_ = engine::NativeArray<Vector3>(points);

    PointRead* pr = pointReadNativeArray.GetUnsafePtr();
    PointReadWrite* ps = pointReadWriteListNativeArray.GetUnsafePtr();
    ColliderRead* cr = collidersReadNativeArray.GetUnsafePtr();
    ColliderReadWrite* cw = collidersReadWriteNativeArray.GetUnsafePtr();
    PositionKalmanFilter* filters = positionFliterNativeArray.GetUnsafePtr();

    colliderCalcAABB = {};
    colliderCalcAABB.pReadColliders = cr;
    colliderCalcAABB.pReadWriteColliders = cw;
    float maxRadius = 0.0f;
    // The largest point radius of all chains, or 0 without points; the bounds job gets this one
    // value for the whole model.
    for (const PointRead& p : m_pointReadList) maxRadius = std::max(maxRadius, p.radius);
    colliderCalcAABB.maxPointRadius = maxRadius;
    colliderUpdate = {};
    colliderUpdate.pReadColliders = cr;
    colliderUpdate.pReadWriteColliders = cw;
    pointGet = {};
    pointGet.pReadPoints = pr;
    pointGet.pReadWritePoints = ps;
    pointGet.pPositionFliters = filters;
    // Resetting the record also drops its collider count, as it does for constraintUpdates below.
    // SetRuntimeCollider therefore has to be called after this method for colliders to take part
    // in a step.
    pointUpdate = {};
    pointUpdate.pReadWritePoints = ps;
    pointUpdate.pReadPoints = pr;
    pointUpdate.pReadColliders = cr;
    pointUpdate.pReadWriteColliders = cw;
    colliderLists_.SetPoints(pr, points);
    pointUpdate.pColliderLists = &colliderLists_;
    constraintUpdates = {};
    constraintUpdates.pReadPoints = pr;
    constraintUpdates.pReadWritePoints = ps;
    constraintUpdates.pReadColliders = cr;
    constraintUpdates.pReadWriteColliders = cw;
    constraintUpdates.pConstraintsRead = constraintReadList.GetUnsafePtr();
    constraintForceUpdateByPoint = {};
    constraintForceUpdateByPoint.pReadPoints = pr;
    constraintForceUpdateByPoint.pReadWritePoints = ps;
    constraintForceUpdateByPoint.constraintsRead = &ConstraintReadMultiHashMap;
    clacSpringBonePhysics = {};
    clacSpringBonePhysics.pReadWritePoints = ps;
    clacSpringBonePhysics.pReadPoints = pr;
    clacSpringBonePhysics.pReadColliders = cr;
    clacSpringBonePhysics.pReadWriteColliders = cw;
    pointToTransform = {};
    pointToTransform.pReadPoints = pr;
    pointToTransform.pReadWritePoints = ps;
    isInitialize = true;
}

void SwayPhysicsKernel::SetRuntimeCollider(std::span<const ColliderRead> colliders) {
    if (!collidersReadNativeArray.IsCreated()) return;
    colliderReaders_.Complete();  // an asynchronous step may still be reading the old ones
    // Colliders beyond the capacity are ignored: of 1500 passed in, the first 1024 are kept.
    int count = static_cast<int>(std::min<size_t>(colliders.size(), kColliderCapacity));
    collidersReadNativeArray.CopyFrom(colliders.data(), count);
    colliderLists_.SetColliders(collidersReadNativeArray.GetUnsafePtr(), count);
    // Both jobs need the same count. colliderCount() reads it from pointUpdate, and it also sets
    // how many colliders the bounds and update jobs run over.
    pointUpdate.colliderCount = count;
    constraintUpdates.colliderCount = count;
}

bool SwayPhysicsKernel::Schedule(float stepTime, float scale, const int& iterations, const Vector3& externalForce,
                                 ColliderCollisionType type, bool isOptimize, bool isRunAsync, bool /*isParallel*/,
                                 float startDamping) {
    // A step whose predecessor is still writing back is dropped instead of waited for, so the main
    // thread does not stall here. The caller learns of it through the false result.
    if (!isInitialize || !Hjob.IsCompleted()) return false;
    Hjob.Complete();
    colliderReaders_.Complete();
    CompleteHandleArray.clear();

    // The share of one sub-step in the whole step, 0.25 for 4 iterations. iterations has to be at
    // least 1.
    const float n = 1.0f / static_cast<float>(iterations);
    colliderCalcAABB.oneDivideIteration = n;
    colliderUpdate.oneDivideIteration = n;
    pointGet.oneDivideIteration = n;
    pointUpdate.oneDivideIteration = n;
    constraintUpdates.oneDivideIteration = n;
    constraintForceUpdateByPoint.oneDivideIteration = n;

    const float maxStep = 1.0f / 60.0f;
    // The step is held between 0 and 1/60 s: a frame of 0.033 s simulates only about 0.0167 s, and
    // a negative time gives 0. NaN is handled apart because std::clamp would pass it through.
    float dt = std::isnan(stepTime) ? maxStep : std::clamp(stepTime, 0.0f, maxStep);
    pointUpdate.deltaTime = dt;
    pointGet.deltaTime = dt;
    clacSpringBonePhysics.deltaTime = dt;

    // The bounds job takes the reciprocal, 0.5 for a scale of 2, while the transform jobs below
    // take the scale itself.
    colliderCalcAABB.localScale = 1.0f / scale;
    pointGet.worldScale = scale;
    pointToTransform.worldScale = scale;
    pointToTransform.startDampTime = startDamping;

    pointUpdate.isOptimize = isOptimize;
    pointUpdate.addForcePower = externalForce;
    // Both collides in the point job and in the constraint job, Point and Constraint in one of
    // them, and any other type in neither.
    pointUpdate.isCollision = type == ColliderCollisionType::Both || type == ColliderCollisionType::Point;
    constraintUpdates.isCollision = SolvesByConstraint(type);

    if (isRunAsync) ScheduleAsync(type, iterations);
    else RunSync(type, iterations);
    return true;
}

void SwayPhysicsKernel::RunSync(ColliderCollisionType type, int iterations) {
    const int colliders = colliderCount();
    const int points = pointCount();
    const int constraints = constraintReadList.Length();
    jobs::Run(colliderCalcAABB, colliders);
    // Waited for at once, so read in place: no hand-off to a worker.
    jobs::RunTransforms(pointGet, pointTransformsAccessArray);
    // The rest offsets turn only with the bone read: rotated once here, not in every sub-step.
    restOffsets_.resize(static_cast<size_t>(points) * 2);
    // One buffer serves both sets of offsets: entries 0 to points - 1 are the parent offsets, and
    // the fixed-point offsets start at index points.
    Internal::PointRestOffsets offsets{pointReadNativeArray.GetUnsafePtr(), pointReadWriteListNativeArray.GetUnsafePtr(),
                                       restOffsets_.data(), restOffsets_.data() + points};
    jobs::Run(offsets, points);
    pointUpdate.pSwayrigRest = offsets.pSwayrigRest;
    pointUpdate.pFreezeRest = offsets.pFreezeRest;
    const bool collideLast = EndsWithPointUpdate(type);
    for (int k = 0; k < iterations; ++k) {
        // Counted from one, so that subStepCount times oneDivideIteration reaches 1 in the last
        // sub-step: 0.25, 0.5, 0.75, 1 for 4 iterations.
        colliderUpdate.subStepCount = k + 1;
        if (collideLast) {
            jobs::Run(colliderUpdate, colliders);
            jobs::Run(constraintForceUpdateByPoint, points);
            RunPointUpdate(points);
            continue;
        }
        // Here the points move first, and the constraints then work on the moved points and on the
        // colliders as updated for this sub-step.
        RunPointUpdate(points);
        jobs::Run(colliderUpdate, colliders);
        if (SolvesByConstraint(type)) jobs::Run(constraintUpdates, constraints);
        else jobs::Run(constraintForceUpdateByPoint, points);
    }
    // ScheduleAsync copies pointUpdate and does not compute rest offsets. Left set, these pointers
    // would hand it values from an earlier synchronous step.
    pointUpdate.pSwayrigRest = nullptr;
    pointUpdate.pFreezeRest = nullptr;
    jobs::Run(clacSpringBonePhysics, points);
    // Only the write-back is left to run after the return, so Hjob can still be busy in
    // synchronous mode too and make the next Schedule skip.
    Hjob = jobs::ScheduleTransforms(pointToTransform, pointTransformsAccessArray, Hjob);
}

// Used by the synchronous step only. In the asynchronous one the collider jobs ahead of a pass
// need not have run when it is scheduled, so bounds taken at that moment could be out of date.
void SwayPhysicsKernel::RunPointUpdate(int points) {
    // The bounds are taken now, as this pass sees the colliders, and dropped after it.
    colliderLists_.GatherBounds(collidersReadNativeArray.GetUnsafePtr());
    jobs::Run(pointUpdate, points);
    colliderLists_.DropBounds();
}

void SwayPhysicsKernel::ScheduleAsync(ColliderCollisionType type, int iterations) {
    const int colliders = colliderCount();
    const int points = pointCount();
    const int constraints = constraintReadList.Length();
    const int batch = BatchLength;

    jobs::JobHandle bounds = jobs::ScheduleParallelFor(colliderCalcAABB, colliders, batch);
    jobs::JobHandle read = jobs::ScheduleTransforms(pointGet, pointTransformsAccessArray);
    CompleteHandleArray.push_back(bounds);
    CompleteHandleArray.push_back(read);
    jobs::JobHandle last = jobs::JobHandle::CombineDependencies(bounds, read);

    // Parallel batches read their neighbours from a snapshot of the previous pass, so no batch
    // sees another one half-way.
    SnapshotPositions snapshot{pointReadWriteListNativeArray.GetUnsafePtr(), positionSnapshot_.GetUnsafePtr()};
    // The snapshot pointer is set on local copies, so the member records keep none and the
    // synchronous step goes on reading positions in place.
    Internal::PointUpdate update = pointUpdate;
    update.pPositionSnapshot = positionSnapshot_.GetUnsafePtr();
    Internal::ConstraintForceUpdateByPoint byPoint = constraintForceUpdateByPoint;
    byPoint.pPositionSnapshot = positionSnapshot_.GetUnsafePtr();

    // Each pass takes a fresh snapshot first, chained through last, so it sees the finished result
    // of the pass before it.
    auto pointPass = [&](const auto& job) {
        last = jobs::ScheduleParallelFor(snapshot, points, batch, last);
        last = jobs::ScheduleParallelFor(job, points, batch, last);
    };
    // The same order as the synchronous step.
    const bool collideLast = EndsWithPointUpdate(type);
    for (int k = 0; k < iterations; ++k) {
        colliderUpdate.subStepCount = k + 1;
        if (collideLast) {
            last = jobs::ScheduleParallelFor(colliderUpdate, colliders, batch, last);
            pointPass(byPoint);
            pointPass(update);
        } else {
            pointPass(update);
            last = jobs::ScheduleParallelFor(colliderUpdate, colliders, batch, last);
            // Constraints share points: one at a time, in order.
            if (SolvesByConstraint(type)) last = jobs::ScheduleFor(constraintUpdates, constraints, last);
            else pointPass(byPoint);
        }
        CompleteHandleArray.push_back(last);
        // With a length of 32 the queued jobs are flushed at k = 0, 32, 64 and so on; the flush at
        // 0 comes while later sub-steps are still being queued.
        if (k % ScheduleBatchedLength == 0) jobs::ScheduleBatchedJobs();
    }
    // Stored before the spring and write-back jobs are added, so SetRuntimeCollider waits for the
    // sub-steps alone and not for the whole step.
    colliderReaders_ = last;
    jobs::JobHandle spring = jobs::ScheduleFor(clacSpringBonePhysics, points, last);
    CompleteHandleArray.push_back(spring);
    Hjob = jobs::ScheduleTransforms(pointToTransform, pointTransformsAccessArray, spring);
}

// Sets the points up again from the current transforms with two chained jobs, the second starting
// after the first has ended. They are not waited for here: Hjob stands for them, and Schedule
// returns false until they are done.
void SwayPhysicsKernel::restorePoint(float scale) {
    Hjob.Complete();
    colliderReaders_.Complete();
    if (!pointTransformsAccessArray.isCreated()) return;
    Internal::InitiralizePoint1 first{pointReadNativeArray.GetUnsafePtr(), pointReadWriteListNativeArray.GetUnsafePtr(),
                                      scale};
    Internal::InitiralizePoint2 second{pointReadNativeArray.GetUnsafePtr(),
                                       pointReadWriteListNativeArray.GetUnsafePtr(),
                                       positionFliterNativeArray.GetUnsafePtr(), scale};
    jobs::JobHandle h = jobs::ScheduleTransforms(first, pointTransformsAccessArray, Hjob);
    Hjob = jobs::ScheduleTransforms(second, pointTransformsAccessArray, h);
}

// Can be called more than once: the created checks skip what is already gone, as when the
// destructor follows an explicit call. The collider arrays are made only in the constructor, so
// SetRuntimeCollider does nothing from here on.
void SwayPhysicsKernel::Dispose() {
    isInitialize = false;
    // The jobs must have ended before their arrays are freed.
    Hjob.Complete();
    colliderReaders_.Complete();
    DisposeNativeArray(pointReadNativeArray);
    DisposeNativeArray(pointReadWriteListNativeArray);
    DisposeNativeArray(positionFliterNativeArray);
    DisposeNativeArray(constraintReadList);
    DisposeNativeArray(collidersReadNativeArray);
    DisposeNativeArray(collidersReadWriteNativeArray);
    if (pointTransformsAccessArray.isCreated()) pointTransformsAccessArray.Dispose();
    CompleteHandleArray.clear();
    if (ConstraintReadMultiHashMap.IsCreated()) ConstraintReadMultiHashMap.Dispose();
    DisposeNativeArray(positionSnapshot_);
    pointUpdate.colliderCount = 0;
    constraintUpdates.colliderCount = 0;
    colliderLists_.Clear();
}

}  // namespace SwayRuntime

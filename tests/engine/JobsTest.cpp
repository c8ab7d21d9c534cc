/*
 * Exercises the job scheduler and the native containers used with it. Jobs are small structs with
 * an Execute method; scheduling one returns a JobHandle, and Complete waits for the work, or runs
 * it on the caller if it is held. The jobs write through raw pointers into vectors owned by the
 * test, so those vectors must outlive the jobs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/Jobs.h"
#include "engine/NativeArray.h"
#include "engine/NativeMultiHashMap.h"

using namespace engine;
using namespace engine::jobs;

namespace {

// Counting with atomics, rather than setting a flag, reveals an index that runs twice, even if two
// workers take it at once.
struct CountJob {
    std::atomic<int>* hits;
    void Execute(int i) { hits[i].fetch_add(1); }
};

// Appends to plain vectors without a lock, so it may only be run by the sequential calls,
// ScheduleFor and Run.
struct OrderJob {
    std::vector<int>* order;
    std::vector<std::thread::id>* threads;
    void Execute(int i) {
        order->push_back(i);
        threads->push_back(std::this_thread::get_id());
    }
};

struct AddJob {
    int* data;
    int value;
    void Execute(int i) { data[i] += value; }
};

struct ThrowJob {
    void Execute() { throw std::runtime_error("job failed"); }
};

// Holds scheduled jobs back for the length of a scope. The destructor lifts the hold even when a
// failed assertion leaves the test early, so later tests do not inherit it.
struct HoldGuard {
    HoldGuard() { SetHoldScheduledJobs(true); }
    ~HoldGuard() { SetHoldScheduledJobs(false); }
};

}  // namespace

TEST(Jobs, ParallelForRunsEveryIndexOnceForAnyBatchSize) {
    ASSERT_GE(WorkerCount(), 1);
    // 7 does not divide 1000, so the last batch is short (142 * 7 = 994, leaving 6). 1000 puts
    // everything in one batch, and 0 must still cover every index.
    for (int batch : {1, 7, 64, 1000, 0}) {
        std::vector<std::atomic<int>> hits(1000);
        CountJob job{hits.data()};
        JobHandle h = ScheduleParallelFor(job, 1000, batch);
        h.Complete();
        EXPECT_TRUE(h.IsCompleted());
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(hits[i].load(), 1) << "batch " << batch << " index " << i;
    }
    // With no indices the handle is finished at once, without a call to Complete.
    std::atomic<int> none[1] = {0};
    JobHandle empty = ScheduleParallelFor(CountJob{none}, 0, 64);
    EXPECT_TRUE(empty.IsCompleted());
}

TEST(Jobs, SequentialForRunsAscendingOnOneThread) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    ScheduleFor(OrderJob{&order, &threads}, 500).Complete();
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(order[i], i);
    // The scheduled run may use any thread as long as it stays on that one. Run, below, must use
    // the calling thread.
    for (auto& t : threads) EXPECT_EQ(t, threads.front());

    order.clear();
    threads.clear();
    OrderJob inPlace{&order, &threads};
    jobs::Run(inPlace, 3);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(threads.front(), std::this_thread::get_id());
}

TEST(Jobs, DependenciesOrderWorkAndCombineJoinsBoth) {
    // (x + 1) * 2 computed by two jobs: only correct when the second waits for the first.
    for (int round = 0; round < 50; ++round) {
        // All values start at 1, so the right order gives (1 + 1) * 2 = 4, while doubling first
        // would give 1 * 2 + 1 = 3. The rounds repeat this to give a wrong order more chances to
        // show.
        std::vector<int> data(256, 1);
        JobHandle a = ScheduleParallelFor(AddJob{data.data(), 1}, 256, 16);
        struct Double {
            int* d;
            void Execute(int i) { d[i] *= 2; }
        };
        JobHandle b = ScheduleParallelFor(Double{data.data()}, 256, 16, a);
        b.Complete();
        // Completing b implies that a, on which it depends, is finished too.
        EXPECT_TRUE(a.IsCompleted());
        for (int v : data) ASSERT_EQ(v, 4);
    }
    std::vector<int> x(64, 0), y(64, 0);
    JobHandle both = JobHandle::CombineDependencies(ScheduleFor(AddJob{x.data(), 3}, 64),
                                                    ScheduleParallelFor(AddJob{y.data(), 5}, 64, 8));
    both.Complete();
    EXPECT_EQ(x[63], 3);
    EXPECT_EQ(y[0], 5);
    // A default handle stands for no work and counts as finished, and so does a combination of two
    // such handles.
    EXPECT_TRUE(JobHandle().IsCompleted());
    EXPECT_TRUE(JobHandle::CombineDependencies(JobHandle(), JobHandle()).IsCompleted());
}

TEST(Jobs, ScheduledJobIsACopy) {
    // Without the hold a worker could finish the job before job.value changes, and the test would
    // pass without proving that a copy was taken.
    HoldGuard hold;
    std::vector<int> data(4, 0);
    AddJob job{data.data(), 10};
    JobHandle h = ScheduleFor(job, 4);
    job.value = 1000;  // changes after scheduling do not reach the scheduled copy
    h.Complete();
    EXPECT_EQ(data, (std::vector<int>{10, 10, 10, 10}));
}

TEST(Jobs, HeldJobsStayPendingUntilReleasedOrCompleted) {
    std::vector<int> data(8, 0);
    JobHandle first, second;
    {
        HoldGuard hold;
        EXPECT_TRUE(HoldScheduledJobs());
        first = ScheduleFor(AddJob{data.data(), 1}, 8);
        second = ScheduleParallelFor(AddJob{data.data(), 2}, 8, 2, first);
        // Gives the workers time to start the jobs if the hold did not work.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(first.IsCompleted());
        EXPECT_FALSE(second.IsCompleted());
        EXPECT_FALSE(JobHandle::CombineDependencies(first, second).IsCompleted());
        EXPECT_EQ(data[0], 0);
        first.Complete();  // completing runs held work on the caller, dependents stay held
        EXPECT_TRUE(first.IsCompleted());
        EXPECT_FALSE(second.IsCompleted());
        EXPECT_EQ(data[0], 1);
    }
    // Releasing the hold lets the workers finish the rest.
    for (int i = 0; i < 1000 && !second.IsCompleted(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above is bounded at 1000 short sleeps, so a job that never runs fails here instead
    // of hanging the loop.
    EXPECT_TRUE(second.IsCompleted());
    second.Complete();
    // Both jobs reached the last element: 0 + 1 + 2 = 3.
    EXPECT_EQ(data[7], 3);
}

TEST(Jobs, CompleteRethrowsWhatTheJobThrew) {
    JobHandle h = Schedule(ThrowJob{});
    // The exception is handed over once. The handle then counts as finished, and a second Complete
    // returns quietly.
    EXPECT_THROW(h.Complete(), std::runtime_error);
    EXPECT_TRUE(h.IsCompleted());
    EXPECT_NO_THROW(h.Complete());
}

TEST(NativeArray, ZeroFilledFixedAndReleasable) {
    // The member defaults are not zero, so reading zeros below proves that the array clears its
    // memory instead of running these initialisers.
    struct Rec {
        float a = 5.0f;
        int b = 7;
    };
    NativeArray<Rec> arr(3);
    ASSERT_TRUE(arr.IsCreated());
    EXPECT_EQ(arr.Length(), 3);
    EXPECT_EQ(arr[2].a, 0.0f);
    EXPECT_EQ(arr[2].b, 0);
    Rec src[2] = {{1.0f, 2}, {3.0f, 4}};
    // Copies only the two given elements; the third keeps its zeros.
    arr.CopyFrom(src, 2);
    EXPECT_EQ(arr[1].b, 4);
    EXPECT_EQ(arr[2].b, 0);
    NativeArray<Rec> moved = std::move(arr);
    EXPECT_FALSE(arr.IsCreated());
    EXPECT_EQ(moved[0].a, 1.0f);
    moved.Dispose();
    // Disposing twice is allowed; the second call finds nothing to release.
    moved.Dispose();
    EXPECT_FALSE(moved.IsCreated());
}

TEST(NativeMultiHashMap, KeepsEveryValueInInsertionOrderAcrossGrowth) {
    // Starts at capacity 8 and takes 600 entries, so it has to grow. As 600 = 16 * 37 + 8, keys 0
    // to 7 hold 17 values and the others 16.
    NativeMultiHashMap<int, int> map(8);
    for (int i = 0; i < 600; ++i) map.Add(i % 37, i);
    EXPECT_EQ(map.Count(), 600);
    for (int key = 0; key < 37; ++key) {
        std::vector<int> got;
        map.ForEachValue(key, [&](int v) { got.push_back(v); });
        std::vector<int> want;
        for (int i = key; i < 600; i += 37) want.push_back(i);
        ASSERT_EQ(got, want) << "key " << key;
    }
    int v = 0;
    NativeMultiHashMap<int, int>::Iterator it;
    EXPECT_FALSE(map.TryGetFirstValue(99, v, it));
    // After a failed first lookup the iterator must still be usable and report no further value.
    EXPECT_FALSE(map.TryGetNextValue(v, it));
    EXPECT_EQ(map.CountValuesForKey(-5), 0);
    map.Dispose();
    EXPECT_FALSE(map.IsCreated());
    // A disposed map answers a lookup with false, even for a key it used to hold.
    EXPECT_FALSE(map.TryGetFirstValue(0, v, it));
}

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/Quaternion.h"

namespace {
// Turns every bone by 10 degrees about z and records the world angle it then has.
struct TurnJob {
    float* angles;
    void Execute(int i, Transform& t) {
        t.SetLocalRotation(Quaternion::Euler(0, 0, 10));
        angles[i] = t.rotation().eulerAngles().z;
    }
};
}  // namespace

// The bones form a chain, so each world angle is the sum of the turns above it plus its own: 10,
// 20, up to 60. A child that ran before its parent would record too small an angle.
TEST(Jobs, TransformJobsRunInIndexOrderSoChildrenSeeTheirParents) {
    Player player;
    std::vector<Transform*> bones;
    Transform* parent = nullptr;
    for (int i = 0; i < 6; ++i) {
        auto* go = GameObject::Create("Bone", parent);
        parent = go->transform();
        bones.push_back(parent);
    }
    TransformAccessArray list(bones);
    std::vector<float> angles(6, -1);
    ScheduleTransforms(TurnJob{angles.data()}, list).Complete();
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(angles[i], 10.0f * (i + 1), 1e-3f) << i;
    // Clears the earlier results so that the in-place run cannot pass on old values.
    std::fill(angles.begin(), angles.end(), -1.0f);
    TurnJob inPlace{angles.data()};
    jobs::RunTransforms(inPlace, list);
    EXPECT_NEAR(angles[5], 60.0f, 1e-3f);
    {
        HoldGuard hold;
        JobHandle pending = ScheduleTransforms(TurnJob{angles.data()}, list);
        EXPECT_FALSE(pending.IsCompleted());
        // Finishes the held transform job without going through its handle.
        CompleteTransformJobs();
        EXPECT_TRUE(pending.IsCompleted());
        EXPECT_NEAR(angles[0], 10.0f, 1e-3f);
    }
    Object::DestroyImmediate(bones[0]->gameObject());
}

#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace engine {

class Transform;

namespace jobs {

namespace detail {

// One scheduled unit of work: `batches` pieces run by whoever takes them (a worker, or the
// thread that completes the handle). A state with no pieces only joins its dependencies.
struct JobState {
    std::function<void(int)> run;
    std::vector<std::shared_ptr<JobState>> deps;
    int batches = 0;
    std::atomic<int> next{0};
    std::atomic<int> remaining{0};
    std::atomic<bool> done{false};
    bool held = false;  // guarded by the pool lock
    std::mutex m;
    std::condition_variable cv;
    std::exception_ptr error;
};

std::shared_ptr<JobState> Submit(std::function<void(int)> run, int batches,
                                 std::vector<std::shared_ptr<JobState>> deps);
void TrackTransformJob(const std::shared_ptr<JobState>& state);

}  // namespace detail

// Handle of a scheduled job. A default handle stands for nothing and is complete.
class JobHandle {
public:
    JobHandle() = default;

    // Waits until the job and everything it depends on has run; the calling thread helps with
    // work that has not started yet (including held work). Rethrows an exception a job threw.
    void Complete();
    // True once the job has run; never blocks and never runs anything.
    bool IsCompleted() const;

    // A handle that completes when every one of the given handles has completed.
    static JobHandle CombineDependencies(JobHandle a, JobHandle b);
    static JobHandle CombineDependencies(JobHandle a, JobHandle b, JobHandle c);
    static JobHandle CombineDependencies(std::span<const JobHandle> handles);

    explicit JobHandle(std::shared_ptr<detail::JobState> state) : state_(std::move(state)) {}
    const std::shared_ptr<detail::JobState>& state() const { return state_; }

private:
    std::shared_ptr<detail::JobState> state_;
};

// The bone transforms a transform job runs over, index i being element i.
class TransformAccessArray {
public:
    TransformAccessArray() = default;
    explicit TransformAccessArray(std::vector<Transform*> transforms)
        : transforms_(std::move(transforms)), created_(true) {}

    bool isCreated() const { return created_; }
    int length() const { return static_cast<int>(transforms_.size()); }
    Transform* operator[](int index) const { return transforms_[static_cast<size_t>(index)]; }
    void Dispose() {
        transforms_.clear();
        created_ = false;
    }

private:
    std::vector<Transform*> transforms_;
    bool created_ = false;
};

// Number of worker threads behind scheduled jobs (at least 1).
int WorkerCount();

// Starts queued work on the workers. Work here starts when it is scheduled, so this only exists
// for callers that flush at fixed points.
void ScheduleBatchedJobs();

// Waits for every job scheduled over a transform list that has not finished yet. Main-thread
// code that is about to touch bones a job may still be writing calls this first.
void CompleteTransformJobs();

// Test mode: while on, scheduled jobs are held pending (IsCompleted stays false) until the mode
// is switched off or their handle is completed.
void SetHoldScheduledJobs(bool hold);
bool HoldScheduledJobs();

// ---- running in place: on the calling thread, now, indices ascending ----

template <class Job>
void Run(Job& job) {
    job.Execute();
}

template <class Job>
void Run(Job& job, int length) {
    for (int i = 0; i < length; ++i) job.Execute(i);
}

template <class Job>
void RunTransforms(Job& job, const TransformAccessArray& transforms) {
    for (int i = 0; i < transforms.length(); ++i) job.Execute(i, *transforms[i]);
}

// ---- scheduling: the job is copied now; the copy runs on a worker after `dependsOn` ----

// A single Execute() on one worker.
template <class Job>
JobHandle Schedule(const Job& job, JobHandle dependsOn = {}) {
    auto copy = std::make_shared<Job>(job);
    return JobHandle(detail::Submit([copy](int) { copy->Execute(); }, 1, {dependsOn.state()}));
}

// Execute(i) for i = 0 .. length-1, in ascending order, on one worker.
template <class Job>
JobHandle ScheduleFor(const Job& job, int length, JobHandle dependsOn = {}) {
    auto copy = std::make_shared<Job>(job);
    return JobHandle(detail::Submit(
        [copy, length](int) {
            for (int i = 0; i < length; ++i) copy->Execute(i);
        },
        1, {dependsOn.state()}));
}

// Execute(i) over 0 .. length-1 in batches of `batchSize` indices, batches spread over the
// workers; within a batch indices ascend.
template <class Job>
JobHandle ScheduleParallelFor(const Job& job, int length, int batchSize, JobHandle dependsOn = {}) {
    if (batchSize < 1) batchSize = 1;
    int batches = length <= 0 ? 0 : (length + batchSize - 1) / batchSize;
    auto copy = std::make_shared<Job>(job);
    return JobHandle(detail::Submit(
        [copy, length, batchSize](int b) {
            int end = std::min(length, (b + 1) * batchSize);
            for (int i = b * batchSize; i < end; ++i) copy->Execute(i);
        },
        batches, {dependsOn.state()}));
}

// Execute(i, transform) over a transform list on one worker, indices ascending, so a child
// sees the rotation its parent got earlier in the same pass. The list must outlive the job.
template <class Job>
JobHandle ScheduleTransforms(const Job& job, const TransformAccessArray& transforms,
                             JobHandle dependsOn = {}) {
    auto copy = std::make_shared<Job>(job);
    const TransformAccessArray* list = &transforms;
    auto state = detail::Submit(
        [copy, list](int) {
            for (int i = 0; i < list->length(); ++i) copy->Execute(i, *(*list)[i]);
        },
        1, {dependsOn.state()});
    detail::TrackTransformJob(state);
    return JobHandle(std::move(state));
}

}  // namespace jobs
}  // namespace engine

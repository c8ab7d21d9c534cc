/*
 * Runs jobs split into numbered batches on a small pool of worker threads. Submit queues a job's
 * shared state, and each thread that picks it up, a worker or a caller waiting in Complete,
 * finishes the dependencies first and then draws batch numbers from a shared counter until they
 * run out. Whoever finishes the last batch marks the job done and wakes the waiters. States with
 * zero batches only combine dependencies: they bypass the queue, and their done flag is worked out
 * when someone asks.
 */
#include "engine/Jobs.h"

#include <deque>
#include <thread>

namespace engine::jobs {
namespace detail {
namespace {

// Declared ahead because Participate and CompleteState call each other.
void CompleteState(const std::shared_ptr<JobState>& s);

void Finish(JobState& s) {
    {
        // The flag changes under the lock so that a waiter that has just found it false cannot
        // miss the notification before it goes to sleep.
        std::lock_guard lock(s.m);
        s.done.store(true, std::memory_order_release);
    }
    s.cv.notify_all();
}

// Runs pieces of `s` until none is left to take.
void Participate(JobState& s) {
    for (auto& d : s.deps) CompleteState(d);
    for (;;) {
        // The counter gives each batch to exactly one thread. With 3 batches and two threads, the
        // draws 0, 1 and 2 do work, while 3 and 4 just end the two loops.
        int b = s.next.fetch_add(1, std::memory_order_acq_rel);
        if (b >= s.batches) break;
        try {
            s.run(b);
        } catch (...) {
            std::lock_guard lock(s.m);
            // The first exception is kept for Complete to rethrow. The other batches still run,
            // and the failed one is counted off below as well, since otherwise the job would never
            // finish.
            if (!s.error) s.error = std::current_exception();
        }
        if (s.remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) Finish(s);
    }
}

bool StateDone(const std::shared_ptr<JobState>& s) {
    if (!s) return true;
    if (s->done.load(std::memory_order_acquire)) return true;
    // Real work becomes done only through Finish. A combined state is done once its dependencies
    // are, and the result is cached so that later calls skip the walk.
    if (s->batches > 0) return false;
    for (auto& d : s->deps)
        if (!StateDone(d)) return false;
    s->done.store(true, std::memory_order_release);
    return true;
}

void CompleteState(const std::shared_ptr<JobState>& s) {
    if (!s || s->done.load(std::memory_order_acquire)) return;
    if (s->batches == 0) {
        for (auto& d : s->deps) CompleteState(d);
        s->done.store(true, std::memory_order_release);
        return;
    }
    // The waiting thread helps instead of idling, so even a held job that no worker can see gets
    // completed. The wait afterwards covers batches still running on other threads.
    Participate(*s);
    std::unique_lock lock(s->m);
    s->cv.wait(lock, [&] { return s->done.load(std::memory_order_acquire); });
}

class Pool {
public:
    Pool() {
        unsigned hw = std::thread::hardware_concurrency();
        // One hardware thread is left for the caller: 4 give 3 workers, 16 give 15, cut to 8. An
        // unknown count, reported as 0, gives 1.
        int n = hw > 1 ? static_cast<int>(hw) - 1 : 1;
        workers_ = std::clamp(n, 1, 8);
        for (int i = 0; i < workers_; ++i) threads_.emplace_back([this] { Loop(); });
    }
    ~Pool() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        for (auto& t : threads_) t.join();
    }

    int workers() const { return workers_; }

    void Enqueue(const std::shared_ptr<JobState>& s) {
        std::unique_lock lock(m_);
        if (hold_) {
            s->held = true;
            held_.push_back(s);
            return;
        }
        int copies = PushLocked(s);
        lock.unlock();
        if (copies == 1) cv_.notify_one();
        else if (copies > 1) cv_.notify_all();
    }

    void SetHold(bool hold) {
        std::unique_lock lock(m_);
        hold_ = hold;
        if (hold) return;
        for (auto& s : held_) {
            s->held = false;
            PushLocked(s);
        }
        held_.clear();
        lock.unlock();
        cv_.notify_all();
    }

    bool hold() {
        std::lock_guard lock(m_);
        return hold_;
    }

private:
    int PushLocked(const std::shared_ptr<JobState>& s) {
        // One entry for each worker that could help, but no more than there are batches. An entry
        // popped after the batches have run out costs one draw from the counter and ends.
        int copies = std::min(s->batches, workers_);
        for (int i = 0; i < copies; ++i) queue_.push_back(s);
        return copies;
    }

    void Loop() {
        for (;;) {
            std::shared_ptr<JobState> s;
            {
                std::unique_lock lock(m_);
                cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                // Stop is checked before the queue, so entries still waiting at shutdown are
                // dropped.
                if (stop_) return;
                s = std::move(queue_.front());
                queue_.pop_front();
            }
            Participate(*s);
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<JobState>> queue_;
    std::vector<std::shared_ptr<JobState>> held_;
    std::vector<std::thread> threads_;
    int workers_ = 1;
    bool stop_ = false;
    bool hold_ = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

std::shared_ptr<JobState> Submit(std::function<void(int)> run, int batches,
                                 std::vector<std::shared_ptr<JobState>> deps) {
    auto s = std::make_shared<JobState>();
    s->run = std::move(run);
    s->batches = batches;
    s->remaining.store(batches);
    for (auto& d : deps)
        if (d) s->deps.push_back(std::move(d));
    if (batches == 0) {
        StateDone(s);
        return s;
    }
    ThePool().Enqueue(s);
    return s;
}

namespace {
std::mutex transformJobsLock;
std::vector<std::weak_ptr<JobState>> transformJobs;
}  // namespace

void TrackTransformJob(const std::shared_ptr<JobState>& state) {
    std::lock_guard lock(transformJobsLock);
    // Expired and finished entries are swept on each call, which keeps the list from growing with
    // every job tracked.
    std::erase_if(transformJobs, [](const std::weak_ptr<JobState>& w) {
        auto s = w.lock();
        return !s || s->done.load(std::memory_order_acquire);
    });
    transformJobs.push_back(state);
}

}  // namespace detail

void CompleteTransformJobs() {
    std::vector<std::weak_ptr<detail::JobState>> pending;
    {
        std::lock_guard lock(detail::transformJobsLock);
        // Taken out under the lock but completed without it, so a running job can itself track
        // another one.
        pending.swap(detail::transformJobs);
    }
    for (auto& w : pending)
        if (auto s = w.lock()) JobHandle(s).Complete();
}

void JobHandle::Complete() {
    if (!state_) return;
    detail::CompleteState(state_);
    std::exception_ptr error;
    {
        std::lock_guard lock(state_->m);
        // The error is moved out, so it is thrown once; a second Complete on the same state
        // returns normally.
        std::swap(error, state_->error);
    }
    if (error) std::rethrow_exception(error);
}

bool JobHandle::IsCompleted() const { return detail::StateDone(state_); }

JobHandle JobHandle::CombineDependencies(std::span<const JobHandle> handles) {
    auto s = std::make_shared<detail::JobState>();
    for (auto& h : handles)
        if (h.state_) s->deps.push_back(h.state_);
    detail::StateDone(s);
    return JobHandle(std::move(s));
}

JobHandle JobHandle::CombineDependencies(JobHandle a, JobHandle b) {
    JobHandle list[] = {std::move(a), std::move(b)};
    return CombineDependencies(std::span<const JobHandle>(list));
}

JobHandle JobHandle::CombineDependencies(JobHandle a, JobHandle b, JobHandle c) {
    JobHandle list[] = {std::move(a), std::move(b), std::move(c)};
    return CombineDependencies(std::span<const JobHandle>(list));
}

int WorkerCount() { return detail::ThePool().workers(); }

// Nothing to flush, as Submit already passes work straight to the pool.
void ScheduleBatchedJobs() {}

void SetHoldScheduledJobs(bool hold) { detail::ThePool().SetHold(hold); }

bool HoldScheduledJobs() { return detail::ThePool().hold(); }

}  // namespace engine::jobs

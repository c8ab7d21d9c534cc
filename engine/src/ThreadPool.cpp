/*
 * Runs submitted jobs on a small set of background threads fed from one mutex-guarded queue. The
 * pool is a function-local static, so its threads start with the first SubmitToPool call and are
 * joined when the program's statics are destroyed.
 */
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Worker.h"

namespace engine::detail {
namespace {

class ThreadPool {
public:
    ThreadPool() {
        const unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
        // Threads start in the body, after every member is initialised, since Loop touches all the
        // queue state at once.
        for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Loop(); });
    }
    ~ThreadPool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        for (auto& t : threads_) t.join();
    }
    void Submit(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        cv_.notify_one();
    }

private:
    void Loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                // Tested instead of stop_, so jobs still queued at shutdown run before the threads
                // exit.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Run with the lock released, so other threads can submit and take jobs meanwhile.
            job();
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

}  // namespace

void SubmitToPool(std::function<void()> job) {
    static ThreadPool pool;
    pool.Submit(std::move(job));
}

}  // namespace engine::detail

#pragma once
// co_await RunOnWorker(fn): runs fn on the thread pool and resumes on the main thread (through
// the Player's queue) with its result or its exception.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "engine/Player.h"

namespace engine {

namespace detail {
// Runs `job` on one of the pool's threads.
void SubmitToPool(std::function<void()> job);
}  // namespace detail

template <class F>
class WorkerAwaiter {
public:
    using R = std::invoke_result_t<F&>;
    explicit WorkerAwaiter(F fn) : fn_(std::move(fn)) {}
    WorkerAwaiter(WorkerAwaiter&&) = default;
    ~WorkerAwaiter() {
        if (state_) state_->cancelled = true;  // main thread, as is the resumption
    }

    bool await_ready() { return false; }
    bool await_suspend(std::coroutine_handle<> h) {
        Player* player = Player::Current();
        if (!player) {  // no frame loop: run in place
            Compute(*(state_ = std::make_shared<State>()), fn_);
            return false;
        }
        state_ = std::make_shared<State>();
        state_->handle = h;
        auto queue = player->queue();
        auto work = std::make_shared<Player::ExternalWork>();
        detail::SubmitToPool([state = state_, fn = std::move(fn_), queue, work]() mutable {
            Compute(*state, fn);
            queue->Push([state] {
                if (!state->cancelled) state->handle.resume();
            });
            work.reset();
        });
        return true;
    }
    R await_resume() {
        auto state = std::move(state_);
        if (state->exception) std::rethrow_exception(state->exception);
        if constexpr (!std::is_void_v<R>) return std::move(*state->value);
    }

private:
    struct Empty {};
    struct State {
        std::coroutine_handle<> handle;
        std::conditional_t<std::is_void_v<R>, std::optional<Empty>, std::optional<R>> value;
        std::exception_ptr exception;
        bool cancelled = false;
    };
    static void Compute(State& s, F& fn) {
        try {
            if constexpr (std::is_void_v<R>) {
                fn();
                s.value.emplace();
            } else {
                s.value.emplace(fn());
            }
        } catch (...) {
            s.exception = std::current_exception();
        }
    }
    F fn_;
    std::shared_ptr<State> state_;
};

template <class F>
WorkerAwaiter<std::decay_t<F>> RunOnWorker(F&& fn) {
    return WorkerAwaiter<std::decay_t<F>>(std::forward<F>(fn));
}

}  // namespace engine

#pragma once
// Routines: C++20 coroutines stepped by the frame loop, started on a MonoBehaviour.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/MonoBehaviour.h"

namespace engine {

namespace detail {

// The bookkeeping of one started routine, shared by its host and its coroutine frames.
struct RoutineSlot {
    std::coroutine_handle<> handle;  // the outermost frame; empty once finished or stopped
    bool running = false;            // its code (or a nested routine's) is executing now
    bool stopRequested = false;      // stop asked while running: done at the next wait
    // Destroys the frames now, or at the next wait when called from inside the routine.
    void Stop();
};

// Engine waits resumed by the frame loop.
enum class WaitPhase { Update, FixedUpdate, EndOfFrame };

class Waiter {
public:
    Waiter() = default;
    Waiter(const Waiter&) = delete;
    Waiter(Waiter&&) noexcept {}  // only before it is registered
    Waiter& operator=(const Waiter&) = delete;
    ~Waiter() { Unregister(); }
    virtual bool Ready() = 0;

protected:
    void Register(std::coroutine_handle<> h, WaitPhase phase);
    void Unregister();
    int registeredFrame_ = 0;

private:
    std::coroutine_handle<> handle_;
    WaitPhase phase_ = WaitPhase::Update;
    size_t index_ = static_cast<size_t>(-1);
    friend void RunWaiters(WaitPhase phase);
};

void RunWaiters(WaitPhase phase);
bool HasWaiters();
double CurrentTime();
double CurrentRealtime();
int CurrentFrame();

// Wraps every awaitable inside a routine so that the routine knows when its code runs, and a
// stop asked from inside takes effect at the next wait.
template <class A>
struct Guarded {
    A inner;
    std::shared_ptr<RoutineSlot> slot;

    bool await_ready() {
        if (slot && slot->stopRequested) return false;  // suspend so that the stop happens
        return inner.await_ready();
    }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) {
        if (slot) {
            if (slot->stopRequested) {
                auto s = std::move(slot);  // this awaiter dies with the frames
                s->running = false;
                s->stopRequested = false;
                s->Stop();
                return std::noop_coroutine();
            }
            slot->running = false;
        }
        using R = decltype(inner.await_suspend(h));
        if constexpr (std::is_void_v<R>) {
            inner.await_suspend(h);
            return std::noop_coroutine();
        } else if constexpr (std::is_same_v<R, bool>) {
            return inner.await_suspend(h) ? std::noop_coroutine() : std::coroutine_handle<>(h);
        } else {
            return inner.await_suspend(h);
        }
    }
    decltype(auto) await_resume() {
        if (slot) slot->running = true;
        return inner.await_resume();
    }
};

template <class T>
decltype(auto) GetAwaiter(T&& value) {
    if constexpr (requires { std::forward<T>(value).operator co_await(); }) {
        return std::forward<T>(value).operator co_await();
    } else if constexpr (requires { operator co_await(std::forward<T>(value)); }) {
        return operator co_await(std::forward<T>(value));
    } else {
        return std::forward<T>(value);
    }
}

template <class T>
concept HasSlot = requires(T& t) { t.AttachSlot(std::shared_ptr<RoutineSlot>{}); };

struct PromiseBase {
    std::shared_ptr<RoutineSlot> slot;
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() { exception = std::current_exception(); }

    template <class A>
    auto await_transform(A&& awaitable) {
        if constexpr (HasSlot<std::remove_cvref_t<A>>) awaitable.AttachSlot(slot);
        using Aw = decltype(GetAwaiter(std::forward<A>(awaitable)));
        return Guarded<Aw>{GetAwaiter(std::forward<A>(awaitable)), slot};
    }
};

// At the end of a frame: resume the awaiting routine, or (outermost) log an escaped exception
// and free the frame.
struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
        auto& p = h.promise();
        if (p.continuation) return p.continuation;
        if (p.exception) LogEscaped(p.exception);
        if (auto s = p.slot) {
            s->running = false;
            if (s->handle == h) {
                s->handle = nullptr;
                h.destroy();
            }
        }
        return std::noop_coroutine();
    }
    void await_resume() noexcept {}
    static void LogEscaped(std::exception_ptr e);
};

}  // namespace detail

// A routine. Lazy: it starts when given to StartCoroutine or awaited by another routine.
class Routine {
public:
    struct promise_type : detail::PromiseBase {
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        detail::FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, nullptr);
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool done() const { return !handle_ || handle_.done(); }

    void AttachSlot(std::shared_ptr<detail::RoutineSlot> slot) {
        if (handle_) handle_.promise().slot = std::move(slot);
    }

    struct Awaiter {
        Handle child;
        bool await_ready() { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) {
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() {
            if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
        }
    };
    Awaiter operator co_await() & { return Awaiter{handle_}; }
    Awaiter operator co_await() && { return Awaiter{handle_}; }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = nullptr;
    }
    Handle Release() { return std::exchange(handle_, nullptr); }
    Handle handle_;
    friend class MonoBehaviour;
};

// Waits for a routine started with StartCoroutine to finish (or be stopped).
inline auto operator co_await(const Coroutine& c) {
    struct Awaiter : detail::Waiter {
        std::weak_ptr<detail::RoutineSlot> slot;
        bool Finished() const {
            auto s = slot.lock();
            return !s || !s->handle;
        }
        bool await_ready() { return Finished(); }
        void await_suspend(std::coroutine_handle<> h) { Register(h, detail::WaitPhase::Update); }
        void await_resume() {}
        bool Ready() override { return Finished(); }
    };
    Awaiter a;
    a.slot = c.slot();
    return a;
}

// Resumes in the next frame, after Update.
struct NextFrame : detail::Waiter {
    bool await_ready() { return false; }
    void await_suspend(std::coroutine_handle<> h) { Register(h, detail::WaitPhase::Update); }
    void await_resume() {}
    bool Ready() override { return detail::CurrentFrame() > registeredFrame_; }
};

// Resumes at the end of the frame, after LateUpdate.
struct WaitForEndOfFrame : detail::Waiter {
    bool await_ready() { return false; }
    void await_suspend(std::coroutine_handle<> h) { Register(h, detail::WaitPhase::EndOfFrame); }
    void await_resume() {}
    bool Ready() override { return true; }
};

// Resumes after the next fixed step.
struct WaitForFixedUpdate : detail::Waiter {
    bool await_ready() { return false; }
    void await_suspend(std::coroutine_handle<> h) { Register(h, detail::WaitPhase::FixedUpdate); }
    void await_resume() {}
    bool Ready() override { return true; }
};

// Resumes once `seconds` of game time (scaled) have passed, at the earliest next frame.
struct WaitForSeconds : detail::Waiter {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
    double until = 0;
    bool await_ready() { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        until = detail::CurrentTime() + seconds;
        Register(h, detail::WaitPhase::Update);
    }
    void await_resume() {}
    bool Ready() override {
        return detail::CurrentFrame() > registeredFrame_ && detail::CurrentTime() >= until - 1e-9;
    }
};

// Like WaitForSeconds on the unscaled (real, or virtual in tests) clock.
struct WaitForSecondsRealtime : detail::Waiter {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds;
    double until = 0;
    bool await_ready() { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        until = detail::CurrentRealtime() + seconds;
        Register(h, detail::WaitPhase::Update);
    }
    void await_resume() {}
    bool Ready() override {
        return detail::CurrentFrame() > registeredFrame_ && detail::CurrentRealtime() >= until - 1e-9;
    }
};

// Resumes in the first frame where `pred` holds (at once if it holds already).
struct WaitUntil : detail::Waiter {
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    std::function<bool()> pred;
    bool await_ready() { return pred(); }
    void await_suspend(std::coroutine_handle<> h) { Register(h, detail::WaitPhase::Update); }
    void await_resume() {}
    bool Ready() override { return pred(); }
};

// Resumes in the first frame where `pred` no longer holds.
struct WaitWhile : detail::Waiter {
    explicit WaitWhile(std::function<bool()> p) : pred(std::move(p)) {}
    std::function<bool()> pred;
    bool await_ready() { return !pred(); }
    void await_suspend(std::coroutine_handle<> h) { Register(h, detail::WaitPhase::Update); }
    void await_resume() {}
    bool Ready() override { return !pred(); }
};

}  // namespace engine

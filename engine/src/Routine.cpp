/*
 * Runs coroutines: a behaviour starts one and keeps its slot, the routine waits by putting a
 * waiter in its phase's list, and RunWaiters resumes those that are ready. The lists store plain
 * pointers, and a waiter's index_ must match its place so that it can take itself out. Stopping
 * destroys the coroutine frame, or is put off while the slot is marked running.
 */
#include "engine/Routine.h"

#include "World.h"

namespace engine::detail {
namespace {

std::vector<Waiter*>& Waiters(WaitPhase phase) {
    static std::vector<Waiter*> lists[3];
    return lists[static_cast<int>(phase)];
}

}  // namespace

void RoutineSlot::Stop() {
    if (!handle) return;
    // A running frame must not be destroyed under itself, so the request is only noted;
    // StartCoroutine acts on it after the first resume returns.
    if (running) {
        stopRequested = true;
        return;
    }
    // Cleared first, so a Stop made by destructors inside the frame finds nothing to do.
    auto h = std::exchange(handle, nullptr);
    h.destroy();
}

void Waiter::Register(std::coroutine_handle<> h, WaitPhase phase) {
    Unregister();
    handle_ = h;
    phase_ = phase;
    registeredFrame_ = CurrentFrame();
    auto& list = Waiters(phase);
    index_ = list.size();
    list.push_back(this);
}

void Waiter::Unregister() {
    if (index_ == static_cast<size_t>(-1)) return;
    auto& list = Waiters(phase_);
    // Nulled, not erased: the other indices and a RunWaiters loop in progress stay valid.
    if (index_ < list.size() && list[index_] == this) list[index_] = nullptr;
    index_ = static_cast<size_t>(-1);
}

void RunWaiters(WaitPhase phase) {
    auto& list = Waiters(phase);
    // Waiters added during this run lie past n and are left for a later one.
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Waiter* w = list[i];
        if (!w) continue;
        bool ready = false;
        try {
            ready = w->Ready();
        } catch (...) {
            // A failing condition: logged, and the routine waits no more (it stays suspended
            // until its host stops it).
            Debug::LogException(std::current_exception());
            if (list[i] == w) {
                list[i] = nullptr;
                w->index_ = static_cast<size_t>(-1);
            }
            continue;
        }
        if (!ready) continue;
        // The waiter may have been released by Ready (a predicate that stops routines).
        if (list[i] != w) continue;
        // Taken off the list, and the handle copied, before resuming: the routine may register
        // this waiter again or destroy it.
        list[i] = nullptr;
        w->index_ = static_cast<size_t>(-1);
        auto h = w->handle_;
        SafeCall([&] { h.resume(); });
    }
    // Compact, keeping order, and renumber.
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[out] = list[i];
        list[out]->index_ = out;
        ++out;
    }
    list.resize(out);
}

bool HasWaiters() {
    for (auto phase : {WaitPhase::Update, WaitPhase::FixedUpdate, WaitPhase::EndOfFrame})
        for (Waiter* w : Waiters(phase))
            if (w) return true;
    return false;
}

double CurrentTime() { return world().timeState.time; }
double CurrentRealtime() { return world().timeState.realtime; }
int CurrentFrame() { return world().timeState.frameCount; }

void FinalAwaiter::LogEscaped(std::exception_ptr e) { Debug::LogException(e); }

}  // namespace engine::detail

namespace engine {

Coroutine::operator bool() const {
    auto s = slot_.lock();
    return s && s->handle;
}

Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the the game object '" +
                        (gameObject() ? gameObject()->name : std::string()) + "' is inactive!");
        return {};
    }
    auto h = routine.Release();
    if (!h) return {};
    std::erase_if(routines_, [](const auto& s) { return !s->handle; });
    auto slot = std::make_shared<detail::RoutineSlot>();
    slot->handle = h;
    h.promise().slot = slot;
    // Listed before the first resume, so StopAllCoroutines called from inside the routine reaches
    // it.
    routines_.push_back(slot);
    slot->running = true;
    detail::SafeCall([&] { h.resume(); });
    if (slot->handle) {
        // Must be false before Stop, which would otherwise only set the flag again.
        slot->running = false;
        if (slot->stopRequested) slot->Stop();
    }
    return Coroutine(slot);
}

void MonoBehaviour::StopCoroutine(const Coroutine& routine) {
    if (auto s = routine.slot().lock()) s->Stop();
}

void MonoBehaviour::StopAllCoroutines() {
    // Taken out first, as destroying a frame can run code that changes routines_.
    auto slots = std::move(routines_);
    routines_.clear();
    for (auto& s : slots) s->Stop();
}

}  // namespace engine

/*
 * Runs the frame loop on the thread that builds the Player. Each Step advances the clocks, then
 * runs input hooks, posted callbacks, early hooks, starts, fixed steps, updates, end-of-frame
 * work, destroys and deferred scene work, in that order. Run, RunFor and RunUntil differ only in
 * how they choose the time step and when they stop. Other threads reach the loop through Post,
 * which pushes onto the running Player's queue under a lock; the hook table is unlocked and
 * outlives a Player.
 */
#include "engine/Player.h"
#include "engine/Physics.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "World.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"

namespace engine {
namespace {

struct Hook {
    FramePhase phase;
    std::function<void()> fn;
};

// Keyed by an id that only grows, so iterating the map visits hooks in the order they were added.
std::map<int, Hook>& Hooks() {
    static std::map<int, Hook> hooks;
    return hooks;
}
int nextHookId = 1;
// Number of live ExternalWork objects. Step reads it to decide whether a virtual-clock frame
// should wait for a callback.
std::atomic<int> externalWork{0};
// Thread that built the latest Player. It keeps its value after that Player is destroyed.
std::thread::id mainThreadId;
// The running Player's queue, for Post from any thread.
std::mutex currentQueueMutex;
std::shared_ptr<MainThreadQueue> currentQueue;

// Longest real time, in seconds, that one virtual-clock frame waits for a posted callback.
constexpr double kVirtualWaitForWork = 0.02;

}  // namespace

// ---- MainThreadQueue ----

bool MainThreadQueue::Push(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        items_.push_back(std::move(fn));
    }
    // Notified after the lock is released, so the woken thread does not block on the mutex at
    // once.
    cv_.notify_all();
    return true;
}

// Swaps the items out so callbacks run without the lock and may push again. What they push waits
// for the next Drain, so a callback that reposts itself cannot keep this one going.
void MainThreadQueue::Drain() {
    std::deque<std::function<void()>> items;
    {
        std::lock_guard lock(mutex_);
        items.swap(items_);
    }
    for (auto& fn : items) detail::SafeCall(fn);
}

void MainThreadQueue::WaitForWork(double seconds) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping, so work pushed earlier returns at once, and a
    // spurious wakeup goes back to waiting.
    cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !items_.empty() || closed_; });
}

// Drops callbacks that have not run and makes later pushes return false. Waiters are woken because
// the predicate also tests closed_.
void MainThreadQueue::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        items_.clear();
    }
    cv_.notify_all();
}

bool MainThreadQueue::empty() const {
    std::lock_guard lock(mutex_);
    return items_.empty();
}

// ---- Player ----

Player::ExternalWork::ExternalWork() { ++externalWork; }
Player::ExternalWork::~ExternalWork() { --externalWork; }

// Clears what an earlier run left in the shared world before this Player becomes current, so time
// restarts from a fresh TimeState with the fixed step taken from the options.
Player::Player(PlayerOptions options)
    : options_(options), queue_(std::make_shared<MainThreadQueue>()), mainThread_(std::this_thread::get_id()) {
    auto& w = detail::world();
    if (w.player) Debug::LogError("A second Player was created while one is running");
    SceneManager::UnloadAll();
    Lifecycle::RunDestroys(true);
    w.pendingDestroy.clear();
    w.pendingStart.clear();
    w.timeState = detail::TimeState{};
    w.timeState.fixedDeltaTime = options_.fixedDeltaTime;
    w.player = this;
    mainThreadId = mainThread_;
    // The queue is published last, so a Post from another thread reaches it only once the world
    // has been reset.
    std::lock_guard lock(currentQueueMutex);
    currentQueue = queue_;
}

Player::~Player() {
    auto& w = detail::world();
    // The application quits: tell every awoken behaviour, then tear the scenes down.
    std::vector<Ref<MonoBehaviour>> behaviours;
    // Held as Refs and looked up again below, because one behaviour's quit callback may destroy
    // another.
    for (MonoBehaviour* b : w.behaviours)
        if (b && b->awoken()) behaviours.emplace_back(b);
    for (auto& ref : behaviours)
        if (MonoBehaviour* b = ref.get()) detail::SafeCall([&] { b->OnApplicationQuit(); });
    // Closed before the scenes go, so a late Post returns false instead of leaving a callback
    // aimed at them.
    queue_->Close();
    {
        std::lock_guard lock(currentQueueMutex);
        // A newer Player may have installed its own queue by now; that one must stay.
        if (currentQueue == queue_) currentQueue.reset();
    }
    SceneManager::UnloadAll();
    Physics::ResetTriggerEvents();
    w.pendingDestroy.clear();
    w.pendingStart.clear();
    Lifecycle::Compact();
    if (w.player == this) w.player = nullptr;
}

Player* Player::Current() { return detail::world().player; }

bool Player::IsMainThread() { return std::this_thread::get_id() == mainThreadId; }

bool Player::Post(std::function<void()> fn) {
    // The shared pointer is copied out so the queue survives if the Player is destroyed between
    // the two locks. Push then finds it closed and returns false.
    std::shared_ptr<MainThreadQueue> queue;
    {
        std::lock_guard lock(currentQueueMutex);
        queue = currentQueue;
    }
    return queue && queue->Push(std::move(fn));
}

Player::HookId Player::AddFrameHook(std::function<void()> fn, FramePhase phase) {
    const int id = nextHookId++;
    Hooks()[id] = Hook{phase, std::move(fn)};
    return id;
}

void Player::RemoveFrameHook(HookId id) { Hooks().erase(id); }

// Takes the ids first and looks each up again, so hooks may add or remove hooks while running. One
// added now waits for the next run of its phase; one removed before its turn is skipped.
void Player::RunHooks(FramePhase phase) {
    std::vector<int> ids;
    for (auto& [id, hook] : Hooks())
        if (hook.phase == phase) ids.push_back(id);
    for (int id : ids) {
        auto it = Hooks().find(id);
        if (it == Hooks().end()) continue;
        // Copied so that a hook can remove itself without destroying the function being executed.
        auto fn = it->second.fn;
        detail::SafeCall(fn);
    }
}

void Player::Step(double dt) {
    auto& w = detail::world();
    auto& t = w.timeState;
    w.inFrame = true;
    ++t.frameCount;
    t.unscaledDeltaTime = dt;
    t.deltaTime = dt * t.timeScale;
    t.unscaledTime += dt;
    t.time += t.deltaTime;
    if (options_.virtualClock) {
        t.realtime += dt;
    } else {
        t.realtime = std::chrono::duration<double>(std::chrono::steady_clock::now() - t.realStart).count();
    }

    Input::BeginFrame(static_cast<float>(dt));
    RunHooks(FramePhase::Input);
    // Virtual frames take almost no real time and could race far ahead of background work, so give
    // that work a moment to post its result.
    if (options_.virtualClock && externalWork.load() > 0 && queue_->empty()) queue_->WaitForWork(kVirtualWaitForWork);
    queue_->Drain();
    RunHooks(FramePhase::Early);

    Lifecycle::RunStarts();
    // Fixed steps up to the frame's time; Time reads the fixed clock inside them.
    const double frameTime = t.time, frameDelta = t.deltaTime;
    const double step = t.fixedDeltaTime;
    // Leftover time carries over: with a step of 0.02 and a first frame ending at 0.05, steps run
    // at 0.02 and 0.04, and 0.06 waits for a later frame. The tolerance keeps rounding from
    // delaying a step that is just due, and a step of zero would never end the loop.
    while (step > 0 && t.fixedTime + step <= frameTime + 1e-9) {
        t.fixedTime += step;
        t.inFixedStep = true;
        t.time = t.fixedTime;
        t.deltaTime = step;
        Lifecycle::RunPhase(Lifecycle::Phase::FixedUpdate);
        Physics::RunTriggerEvents();
        detail::RunWaiters(detail::WaitPhase::FixedUpdate);
        t.inFixedStep = false;
        // Behaviours created during this fixed step are started before the next one.
        Lifecycle::RunStarts();
    }
    // Update and everything after it must see the frame's clock again, not the last fixed step's.
    t.time = frameTime;
    t.deltaTime = frameDelta;

    Lifecycle::RunStarts();
    Lifecycle::RunPhase(Lifecycle::Phase::Update);
    detail::RunWaiters(detail::WaitPhase::Update);
    Lifecycle::RunPhase(Lifecycle::Phase::LateUpdate);

    RunHooks(FramePhase::EndOfFrame);
    detail::RunWaiters(detail::WaitPhase::EndOfFrame);
    // Runs after the end-of-frame hooks and waiters, which can therefore still use objects queued
    // for destruction in this frame.
    Lifecycle::RunDestroys(false);
    w.inFrame = false;
    SceneManager::RunDeferred();
    Lifecycle::Compact();
}

// The last step is shortened to land on the requested time: 0.05 s with a frame time of 0.02 steps
// by 0.02, 0.02 and 0.01.
void Player::RunFor(double seconds) {
    double remaining = seconds;
    while (remaining > 1e-9) {
        const double dt = std::min(options_.frameTime, remaining);
        Step(dt);
        remaining -= dt;
    }
}

// Tests the predicate before each step and once more at the limit, so a condition met by the last
// step still counts. With a limit of zero it is tested once and nothing is stepped.
bool Player::RunUntil(const std::function<bool()>& pred, double limitSeconds) {
    double elapsed = 0;
    while (elapsed < limitSeconds - 1e-9) {
        if (pred()) return true;
        Step(options_.frameTime);
        elapsed += options_.frameTime;
    }
    return pred();
}

void Player::Run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!quit_) {
        const auto frameStart = clock::now();
        double dt = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        if (options_.virtualClock) dt = options_.frameTime;
        // Caps the step after a stall: with a maximum of 0.1, a frame that took 3 s advances the
        // game by 0.1 s.
        dt = std::min(dt, static_cast<double>(detail::world().timeState.maximumDeltaTime));
        Step(dt);
        if (const double interval = targetFrameInterval(); interval > 0) {
            // Measured from the frame's start, so its work counts: at 50 frames per second, 5 ms
            // of work leaves 15 ms of sleep.
            const auto next = frameStart + std::chrono::duration_cast<clock::duration>(
                                               std::chrono::duration<double>(interval));
            std::this_thread::sleep_until(next);
        }
    }
    // Cleared on the way out so that Run can be called again.
    quit_ = false;
}

void Player::Quit() { quit_ = true; }

// Seconds per frame, or 0 for no limit. A positive rate set on Application wins over the one in
// the options.
double Player::targetFrameInterval() const {
    const int rate = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : options_.targetFrameRate;
    return rate > 0 ? 1.0 / rate : 0.0;
}

}  // namespace engine

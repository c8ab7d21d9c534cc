#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

// The main-thread queue; any thread may push. Shared so that late pushes after the Player is
// gone are dropped safely.
class MainThreadQueue {
public:
    bool Push(std::function<void()> fn);
    // Runs what is queued now (not what those calls queue).
    void Drain();
    // Waits up to `seconds` for something to be pushed.
    void WaitForWork(double seconds);
    void Close();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> items_;
    bool closed_ = false;
};

enum class FramePhase {
    Input,       // first in the frame
    Early,       // after the main-thread queue, before the fixed steps
    EndOfFrame,  // after LateUpdate, before deferred destroys and scene loads
};

struct PlayerOptions {
    bool virtualClock = true;
    // Length of one frame on the virtual clock (RunFor, RunUntil).
    double frameTime = 1.0 / 60.0;
    float fixedDeltaTime = 0.02f;
    int targetFrameRate = 60;  // the platform's own rate
};

// Runs the frames: input, main-thread queue, fixed steps, Update, routines, LateUpdate, end of
// frame (deferred destroys, scene loads). One Player runs at a time.
class Player {
public:
    explicit Player(PlayerOptions options = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    static Player* Current();
    static bool IsMainThread();

    // One frame of `dt` seconds.
    void Step(double dt);
    // Frames of options.frameTime until `seconds` of virtual time have passed.
    void RunFor(double seconds);
    // Frames until `pred` holds (checked before each frame) or `limitSeconds` have passed.
    bool RunUntil(const std::function<bool()>& pred, double limitSeconds = 10.0);
    // The real-clock loop of the program; returns when Quit is called. Each frame lasts at least
    // targetFrameInterval().
    void Run();
    // Seconds per frame the loop aims at: from Application::targetFrameRate when set, else from
    // options().targetFrameRate (the platform's rate); 0 when neither limits it.
    double targetFrameInterval() const;
    void Quit();

    bool virtualClock() const { return options_.virtualClock; }
    const PlayerOptions& options() const { return options_; }

    // Queues `fn` for the main thread of the current Player; safe from any thread. Returns false
    // (and drops it) when no Player runs.
    static bool Post(std::function<void()> fn);
    std::shared_ptr<MainThreadQueue> queue() const { return queue_; }

    // Hooks run every frame of every Player, for engine services (web requests, sockets).
    using HookId = int;
    static HookId AddFrameHook(std::function<void()> fn, FramePhase phase = FramePhase::Early);
    static void RemoveFrameHook(HookId id);

    // Work done outside the main thread whose result comes back through Post (worker tasks).
    // While any is pending, a virtual-clock frame waits up to 20 ms of real time for the result
    // before going on, so that virtual time does not race ahead of real work.
    class ExternalWork {
    public:
        ExternalWork();
        ~ExternalWork();
        ExternalWork(const ExternalWork&) = delete;
        ExternalWork& operator=(const ExternalWork&) = delete;
    };

private:
    void RunHooks(FramePhase phase);

    PlayerOptions options_;
    std::shared_ptr<MainThreadQueue> queue_;
    std::atomic<bool> quit_{false};
    std::thread::id mainThread_;
};

}  // namespace engine

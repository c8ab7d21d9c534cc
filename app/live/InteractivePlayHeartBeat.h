#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "live/LiveEvent.h"

namespace engine {
class GameObject;
}

namespace Cantrel::Runtime {

// A cancellation flag that any thread may set.
class CancellationTokenSource {
public:
    void Cancel() { cancelled_ = true; }
    bool IsCancellationRequested() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_{false};
};

// The back-end heartbeat of one live session: every m_Time milliseconds (on the engine's
// unscaled clock) a heartbeat request, until the first failure or a cancellation. The loop,
// its requests and both events run on the main thread, as a routine on a hidden object.
class InteractivePlayHeartBeat {
public:
    InteractivePlayHeartBeat(std::string gameId, int time,
                             std::shared_ptr<CancellationTokenSource> cancellation = nullptr);
    InteractivePlayHeartBeat(std::vector<std::string> gameIds, int time,
                             std::shared_ptr<CancellationTokenSource> cancellation = nullptr);
    ~InteractivePlayHeartBeat();
    InteractivePlayHeartBeat(const InteractivePlayHeartBeat&) = delete;
    InteractivePlayHeartBeat& operator=(const InteractivePlayHeartBeat&) = delete;

    LiveEvent<> HeartBeatSucceed;
    LiveEvent<const std::string&> HeartBeatError;

    // Starts the loop and returns; the first heartbeat goes out one period later. Main thread.
    void Start();
    // Cancels; seen after the current wait. Any thread.
    void Stop();
    // Cancels, releases the cancellation source and, on the main thread, ends the loop at once:
    // no request or event follows. Later calls do nothing.
    void Dispose();

    const std::vector<std::string>& gameIds() const { return m_GameIds; }
    int time() const { return m_Time; }

    struct State;

private:
    std::shared_ptr<CancellationTokenSource> m_Cancellation;
    std::vector<std::string> m_GameIds;
    int m_Time = 0;
    std::shared_ptr<State> state_;
    engine::Ref<engine::GameObject> host_;
    bool disposed_ = false;
};

}  // namespace Cantrel::Runtime

#pragma once
// Shared pieces of the live-client tests: a main thread driven by a Player, and a thread count.
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/Player.h"
#include "live/WebSocketLiveClient.h"

// Runs frames (the main-thread queue) and dispatches the client's received frames, as the
// live-room feature does each frame, until `pred` holds or `seconds` of real time have passed.
inline bool PumpUntil(engine::Player& player, Cantrel::Runtime::WebSocketLiveClient* client,
                      const std::function<bool()>& pred, double seconds = 5.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        player.Step(1.0 / 60.0);
        if (client && client->ws && client->ws->State() == engine::WebSocketState::Open) {
            client->ws->DispatchMessageQueue();
        }
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline void PumpFor(engine::Player& player, Cantrel::Runtime::WebSocketLiveClient* client, double seconds) {
    PumpUntil(player, client, [] { return false; }, seconds);
}

// Threads of this process now.
inline int ThreadCount() {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Whether the thread count comes back to at most `n`: a joined thread's task can stay listed for a
// moment after the join returns (also when `n` was counted), so this waits for it; a thread that was
// not stopped stays and fails.
inline bool ThreadsBackTo(int n, std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (ThreadCount() > n) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

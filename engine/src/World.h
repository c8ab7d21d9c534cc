#pragma once
// Engine-wide state shared by the object model and the frame loop (main thread only).
#include <chrono>
#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

namespace engine {

class Player;

namespace detail {

struct TimeState {
    double time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0;
    double fixedTime = 0, realtime = 0;
    float fixedDeltaTime = 0.02f, timeScale = 1.0f, maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    bool inFixedStep = false;
    std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();
};

struct PendingDestroy {
    Ref<Object> object;
    double time;
};

struct World {
    std::vector<MonoBehaviour*> behaviours;
    size_t freeSlots = 0;
    int iterating = 0;
    std::vector<Ref<MonoBehaviour>> pendingStart;
    std::vector<PendingDestroy> pendingDestroy;
    int buildDepth = 0;
    std::vector<Ref<GameObject>> built;
    TimeState timeState;
    Player* player = nullptr;
    bool inFrame = false;
};

World& world();

template <class F>
void SafeCall(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogException(std::current_exception());
    }
}

}  // namespace detail

// The lifecycle driver: registry of behaviours, activation passes, per-frame phases.
struct Lifecycle {
    static void Register(MonoBehaviour* b);
    static void Unregister(MonoBehaviour* b);
    static void Compact();

    // Calls Awake/OnEnable on the components of the active objects of `go`'s subtree.
    static void ActivateSubtree(GameObject* go);
    static void ActivateComponents(GameObject* go);
    // Objects of the subtree that are active now, parents first.
    static std::vector<Ref<GameObject>> ActiveSubtree(GameObject* go);
    static void Deactivate(const std::vector<Ref<GameObject>>& objects);

    static void RunStarts();
    enum class Phase { Update, LateUpdate, FixedUpdate };
    static void RunPhase(Phase phase);
    static void RunDestroys(bool all);

    static void EndBuild();
};

}  // namespace engine

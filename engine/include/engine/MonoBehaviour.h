#pragma once
#include <memory>
#include <vector>

#include "engine/Component.h"

namespace engine {

class Routine;
class Collider;
namespace detail {
struct RoutineSlot;
}

// A handle to a started routine, for StopCoroutine.
class Coroutine {
public:
    Coroutine() = default;
    // True while the routine runs (not finished, not stopped).
    explicit operator bool() const;

private:
    explicit Coroutine(std::weak_ptr<detail::RoutineSlot> s) : slot_(std::move(s)) {}
    std::weak_ptr<detail::RoutineSlot> slot_;
    friend class MonoBehaviour;

public:
    const std::weak_ptr<detail::RoutineSlot>& slot() const { return slot_; }
};

// The base of the app's components, with the original engine's callbacks: Awake when created
// (or first activated), OnEnable on every activation, Start once before the first Update,
// Update/LateUpdate each frame, FixedUpdate each fixed step, OnDisable, OnDestroy.
class MonoBehaviour : public Behaviour {
public:
    MonoBehaviour();
    // A copy (Instantiate) starts its own lifecycle: no routines, not awoken or started.
    MonoBehaviour(const MonoBehaviour& other) : Behaviour(other) {}
    ~MonoBehaviour() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // When the application quits (the Player ends), before objects are destroyed.
    virtual void OnApplicationQuit() {}
    // After a fixed step in which `other` began to touch a collider of this object, one of the two
    // being a trigger; once per entry, not while the two stay in touch.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    // After a fixed step in which that touch ended (apart, disabled or deactivated).
    virtual void OnTriggerExit(Collider* /*other*/) {}

    // Runs the routine until its first wait, then once per frame as its waits complete. Refused
    // (with an error logged) when the game object is inactive. The routine stops when the
    // game object is deactivated or this component destroyed; disabling only the component
    // leaves it running, as in the original engine.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& routine);
    void StopAllCoroutines();

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

protected:
    void OnAttached() override;
    void HierarchyActivated() override;
    void HierarchyDeactivated() override;
    void BeforeDestroy() override;
    void EnabledChanged(bool wasActive) override;

private:
    void CallAwake();
    void CallEnable();
    void CallDisable();

    std::vector<std::shared_ptr<detail::RoutineSlot>> routines_;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enableState_ = false;  // OnEnable called, OnDisable not yet
    size_t registryIndex_ = static_cast<size_t>(-1);
    friend struct Lifecycle;
};

}  // namespace engine

/*
 * Drives one physics kernel for the chains found below this object. Start gathers the chains and
 * loads them into the kernel; after that, one of the three update callbacks, chosen by updateMode,
 * calls Run. Run smooths the time step, adds wind, collects the colliders near the chains and
 * completes a kernel step before returning. Bones are restored to rest before the first step, on
 * reset, on disable and on destroy, and this has to happen while the kernel still exists.
 */
#include "physics/SwayRuntimeController.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "physics/SwayWindZone.h"

namespace SwayRuntime::Mono {

using engine::Vector3;

namespace {
std::atomic<int> liveKernels{0};

// Reduces a scale to its largest absolute axis, so (-2,1,0.5) gives 2. The tiny lower bound keeps
// the result above zero, and an infinite scale falls back to 1.
float LargestScale(const engine::Transform* t) {
    Vector3 s = t->lossyScale();
    float m = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z), 1.1920929e-7f});
    return std::isfinite(m) ? m : 1.0f;
}
}  // namespace

// Copies the settings but not the kernel, the chain list or the initialized state, so a copy has
// to go through StartSequence to get a kernel of its own.
SwayRuntimeController::SwayRuntimeController(const SwayRuntimeController& o)
    : engine::MonoBehaviour(o),
      bufferTime(o.bufferTime),
      iteration(o.iteration),
      windForceScale(o.windForceScale),
      isDrawGizmo(o.isDrawGizmo),
      isOptimize(o.isOptimize),
      timeScale(o.timeScale),
      isRunAsync(o.isRunAsync),
      isParallel(o.isParallel),
      colliderCollisionType(o.colliderCollisionType),
      updateMode(o.updateMode),
      colliderSize(o.colliderSize) {}

SwayRuntimeController::~SwayRuntimeController() { Release(); }

int SwayRuntimeController::LiveKernels() { return liveKernels.load(); }

// Does nothing without a kernel, so OnDestroy followed by the destructor lowers the live count
// only once.
void SwayRuntimeController::Release() {
    if (!Swaykernel) return;
    Swaykernel->Dispose();
    Swaykernel.reset();
    --liveKernels;
    isInitialize = false;
}

// Searches from the parent upwards, so this object's own controller does not count. A controller
// higher up would gather the same chains, since ListCheck takes them from all levels below.
bool SwayRuntimeController::ParentCheck() {
    for (engine::Transform* t = transform()->parent(); t; t = t->parent()) {
        if (t->gameObject()->GetComponent<SwayRuntimeController>()) {
            engine::Debug::LogError(gameObject()->name + " find the parent has  Sway Runtime Controller in" +
                                    t->gameObject()->name + "check it ");
            return false;
        }
    }
    return true;
}

void SwayRuntimeController::ListCheck() {
    allChain.clear();
    for (SwayChainProcessor* c : GetComponentsInChildren<SwayChainProcessor>(false)) allChain.emplace_back(c);
    overlapsColliderList.clear();
    for (SwayColliderReader* r : GetComponentsInChildren<SwayColliderReader>(false)) overlapsColliderList.emplace_back(r);
}

void SwayRuntimeController::InitializeChain() {
    for (auto& c : allChain)
        if (c) c->Initialize();
}

// The scale is refreshed even without a kernel. Completing the job here means the bones are back
// at rest when this returns.
void SwayRuntimeController::RestoreRuntimePoint() {
    scale = LargestScale(transform());
    if (!Swaykernel) return;
    Swaykernel->restorePoint(scale);
    Swaykernel->Hjob.Complete();
}

void SwayRuntimeController::StartSequence() {
    engine::Transform* t = transform();
    Vector3 local = t->localScale();
    Vector3 world = t->lossyScale();
    auto div = [](float a, float b) { return b != 0 && std::isfinite(b) ? a / b : a; };
    // Cancels the world scale while the chains initialize: local 2 under a parent of 3 has world
    // 6, becomes 2/6, and so yields world 1. A zero or non-finite axis keeps its local value. The
    // real scale is put back before the chains hand their data to the kernel.
    t->SetLocalScale(Vector3(div(local.x, world.x), div(local.y, world.y), div(local.z, world.z)));
    ListCheck();
    InitializeChain();
    t->SetLocalScale(local);

    Swaykernel = std::make_unique<SwayPhysicsKernel>();
    // Counted before the empty check, because Release lowers the count for any kernel, including
    // one that never received chains.
    ++liveKernels;
    if (allChain.empty()) return;
    for (auto& c : allChain)
        if (c) c->SetData(*Swaykernel);
    Swaykernel->SetNativeArray();
    isInitialize = true;
    isResetPoint = true;
    // Run divides by bufferTime, so it needs a positive floor.
    bufferTime = std::max(bufferTime, 0.017f);
}

void SwayRuntimeController::Start() {
    if (!ParentCheck()) {
        engine::Object::Destroy(this);
        return;
    }
    StartSequence();
}

void SwayRuntimeController::ResetData() {
    // The bones must be at rest before StartSequence initializes the chains again, and restoring
    // needs the old kernel. Zeroing deltaTime makes the next simulated step take its input time
    // unsmoothed.
    RestoreRuntimePoint();
    Release();
    deltaTime = 0;
    StartSequence();
}

// Chains sharing a key have their constraints joined in list order. The result is true once a
// chain matches, even if it has no constraints of this type; with no match, out is left empty.
bool SwayRuntimeController::GetConstraintByKey(const std::string& key, ConstraintType type,
                                               std::vector<SwayRuntimeConstraint>& out) const {
    out.clear();
    bool found = false;
    for (const auto& c : allChain) {
        if (!c || c->keyWord != key) continue;
        found = true;
        auto part = c->GetConstraint(type);
        out.insert(out.end(), part.begin(), part.end());
    }
    return found;
}

int32_t SwayRuntimeController::GetPointCount() const {
    int32_t n = 0;
    for (const auto& c : allChain)
        if (c) n += static_cast<int32_t>(c->allPointList.size());
    return n;
}

// Replaces only the list. A running kernel keeps its data, and StartSequence rebuilds the list
// from the children.
void SwayRuntimeController::SetPhysicData(const std::vector<SwayChainProcessor*>& chains) {
    allChain.clear();
    for (auto* c : chains) allChain.emplace_back(c);
}

// After a collider query the list holds just the readers that query accepted, so only those are
// resized.
void SwayRuntimeController::RefreshSize() {
    for (auto& r : overlapsColliderList)
        if (r) r->Resize(colliderSize);
}

void SwayRuntimeController::UpdateOverlapsCollider() {
    bool first = true;
    for (auto& c : allChain) {
        if (!c) continue;
        MinMaxAABB box = c->GetCurrentRangeBounds();
        // The first live chain replaces the box instead of joining it, so last step's bounds do
        // not linger in the union.
        OverlapBox = first ? box : MinMaxAABB(OverlapBox, box);
        first = false;
    }
    if (colliders.size() != static_cast<size_t>(MAXCOLLIDERCOUNT)) colliders.assign(MAXCOLLIDERCOUNT, nullptr);
    if (colliderCollisionType == ColliderCollisionType::Null) return;
    Vector3 half = OverlapBox.HalfExtents() * scale;
    int hits = engine::Physics::OverlapBoxNonAlloc(OverlapBox.Center(), half, colliders, engine::Quaternion::identity,
                                                   0x7FFFFFFF, engine::QueryTriggerInteraction::Collide);
    overlapsColliderList.clear();
    tempColliderReads.clear();
    auto& registry = SwayColliderReader::ColliderTokenDic();
    for (int i = 0; i < hits; ++i) {
        auto it = registry.find(colliders[i]->GetInstanceID());
        if (it == registry.end() || !it->second) continue;
        // The refresh must come before the record is copied below, so that the kernel gets this
        // step's pose. Hits without a registered reader or a runtime collider are skipped, which
        // keeps both lists matching index for index.
        it->second->RefreshForStep();
        if (!it->second->runtimeCollider) continue;
        tempColliderReads.push_back(it->second->runtimeCollider->colliderRead);
        overlapsColliderList.emplace_back(it->second);
    }
    if (isInitialize && Swaykernel) Swaykernel->SetRuntimeCollider(tempColliderReads);
}

void SwayRuntimeController::Run(float inputTime) {
    if (!isInitialize || !Swaykernel) return;
    if (!std::isfinite(inputTime)) inputTime = 0;
    // The call that follows a reset only restores the points and restarts the velocity ramp;
    // simulation begins with the next call.
    if (isResetPoint) {
        isResetPoint = false;
        RestoreRuntimePoint();
        addForce += RandomInsideUnitSphere(random_) * 0.000001f;
        startVelocityDamp = 0;
        return;
    }
    if (deltaTime == 0) {
        deltaTime = inputTime;
    } else {
        // Moves part of the way towards the new time. With bufferTime 0.5, k is 1/30, so a jump
        // from 0.016 to 0.032 gives about 0.0165.
        float k = std::clamp(1.0f / (bufferTime * 60.0f), 0.0f, 1.0f);
        deltaTime = std::min(deltaTime + (inputTime - deltaTime) * k, 0.02f);
    }
    // Climbs from 0 to 1 over bufferTime seconds of input: at 0.5 and 1/60 per call, about 30
    // calls.
    startVelocityDamp = std::clamp(startVelocityDamp + inputTime / bufferTime, 0.0f, 1.0f);
    if (windForceScale != 0)
        addForce += SwayWindZone::getaddForceForce(transform()->position()) * windForceScale * deltaTime;
    scale = LargestScale(transform());
    UpdateOverlapsCollider();
    bool ran = Swaykernel->Schedule(deltaTime, scale, iteration, addForce, colliderCollisionType, isOptimize,
                                    isRunAsync, isParallel, startVelocityDamp);
    // The write-back is finished here: other components read these bones later in the frame.
    Swaykernel->Hjob.Complete();
    // The force is cleared only when a step ran; otherwise it carries over and adds to the next
    // one.
    if (ran) {
        addForce = Vector3();
        ++stepsRun_;
    }
}

void SwayRuntimeController::FixedUpdate() {
    // Each fixed callback counts as 1/60 second times timeScale, whatever interval the engine
    // uses.
    if (updateMode == UpdateMode::FixedStep) Run(timeScale / 60.0f);
}

void SwayRuntimeController::Update() {
    if (updateMode == UpdateMode::Frame) Run(engine::Time::deltaTime() * timeScale);
}

void SwayRuntimeController::LateUpdate() {
    if (updateMode == UpdateMode::LateFrame) Run(engine::Time::deltaTime() * timeScale);
}

// The kernel is kept, so enabling the component again can continue without StartSequence.
void SwayRuntimeController::OnDisable() {
    if (Swaykernel) RestoreRuntimePoint();
}

void SwayRuntimeController::OnDestroy() {
    // Must precede Release, since without a kernel the bones would not be restored.
    if (Swaykernel) RestoreRuntimePoint();
    Release();
}

}  // namespace SwayRuntime::Mono

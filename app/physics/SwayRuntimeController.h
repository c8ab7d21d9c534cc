#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/MonoBehaviour.h"
#include "physics/MinMaxAABB.h"
#include "physics/PhysicsRecords.h"
#include "physics/SwayChainProcessor.h"
#include "physics/SwayColliderReader.h"
#include "physics/SwayPhysicsKernel.h"

namespace SwayRuntime::Mono {

// Runs the bone physics of one model: finds the chains below it, builds a kernel from them
// and steps it at the rate of its update mode, with smoothed step time, wind and the colliders
// around the chains. Each step waits for its bone write-back before returning, so nothing else
// in the frame reads a bone while a worker writes it.
class SwayRuntimeController : public engine::MonoBehaviour {
public:
    static constexpr int32_t MAXCOLLIDERCOUNT = 1024;

    float bufferTime = 1;
    int32_t iteration = 4;
    float windForceScale = 0;
    bool isDrawGizmo = false;
    bool isOptimize = false;
    float timeScale = 1;
    bool isRunAsync = false;
    bool isParallel = false;
    ColliderCollisionType colliderCollisionType = ColliderCollisionType::Constraint;
    std::vector<engine::Ref<SwayColliderReader>> overlapsColliderList;
    MinMaxAABB OverlapBox;
    UpdateMode updateMode = UpdateMode::FixedStep;
    std::vector<engine::Ref<SwayChainProcessor>> allChain;
    std::unique_ptr<SwayPhysicsKernel> Swaykernel;
    bool isInitialize = false;
    float deltaTime = 0;
    float startVelocityDamp = 0;
    float scale = 0;
    bool isResetPoint = false;
    engine::Vector3 addForce;
    std::vector<engine::Collider*> colliders;
    std::vector<ColliderRead> tempColliderReads;
    float colliderSize = 1;

    SwayRuntimeController() = default;
    // A copy starts unbuilt: it finds its own chains and builds its own kernel when it starts.
    SwayRuntimeController(const SwayRuntimeController& o);
    ~SwayRuntimeController() override;

    SwayRuntimeController* Target() { return this; }
    bool ParentCheck();
    void ListCheck();
    void InitializeChain();
    void RestoreRuntimePoint();
    void ResetData();
    void AddForce(const engine::Vector3& force) { addForce += force; }
    bool GetConstraintByKey(const std::string& key, ConstraintType type, std::vector<SwayRuntimeConstraint>& out) const;
    int32_t GetPointCount() const;
    void SetPhysicData(const std::vector<SwayChainProcessor*>& chains);
    bool PointCheck() const { return !allChain.empty(); }
    void RefreshSize();
    void UpdateOverlapsCollider();
    void Run(float inputTime);

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Steps that ran, and the kernels of all controllers alive now (for tests).
    int stepsRun() const { return stepsRun_; }
    static int LiveKernels();

private:
    void StartSequence();
    void Release();
    std::mt19937 random_{7u};
    int stepsRun_ = 0;
};

}  // namespace SwayRuntime::Mono

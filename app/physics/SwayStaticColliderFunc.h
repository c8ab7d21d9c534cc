/*
 * Declares the body collider generator, the box measures for chains, and the component that starts
 * generation. The functions are static and keep no state, so what persists is the component's
 * flags and its list of readers. One call to the component gathers points, generates, and clears
 * the automatic flag on success, which turns later calls into plain collection.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Bounds.h"
#include "engine/MonoBehaviour.h"
#include "physics/MinMaxAABB.h"
#include "physics/PhysicsRecords.h"
#include "physics/SwayChainProcessor.h"
#include "physics/SwayColliderReader.h"

namespace engine {
class Animator;
}

namespace SwayRuntime {

// Colliders around a humanoid body, sized from the rig and shrunk clear of the chain points.
struct SwayStaticColliderFunc {
    static constexpr float upperArmWidthAspect = 1.0f;
    // Applied to the upper arm radius limit, not to a forearm measure.
    static constexpr float lowerArmWidthAspect = 0.9f;
    static constexpr float endArmWidthAspect = 0.81f;
    static constexpr float upperLegWidthAspect = 1.0f;
    static constexpr float lowerLegWidthAspect = 0.7f;
    // Gives the foot radius and, with it, the height of the end point used when there are no toes.
    static constexpr float endLegWidthAspect = 0.7f;

    using Points = std::vector<Mono::SwayRuntimePoint*>;
    using Readers = std::vector<Mono::SwayColliderReader*>;

    // Status -1 no transform, 0 no humanoid avatar (no list), 1 generated.
    static std::optional<Readers> GenerateBodyCollidersData(engine::Transform* transform, const Points& allPointTrans,
                                                            bool isGenerateFinger, bool isGenerateColliderOpenTrigger,
                                                            bool isColliderAllMask, int32_t& isGenerateSuccessful);
    // Moves the animator's transform while it runs and restores it before returning, so nothing
    // else may read or move the rig meanwhile.
    static void GenerateCollidersData(Readers& list, const Points& allPointTrans, engine::Animator& animator,
                                      bool isGenerateFinger, bool isGenerateColliderOpenTrigger, bool isColliderAllMask);
    // The direction is the full vector from start to end, so its length matters; do not normalize
    // it.
    static float CheckNearstPointToSegment(float MaxLength, const engine::Vector3& position,
                                           const engine::Vector3& direction, int32_t choice, const Points& pointTrans,
                                           bool isInverse);
    static Mono::SwayColliderReader* CreateRendoSphereCollider(float radius, const engine::Vector3& positionOffset,
                                                               int32_t colliderChoice, engine::Transform* appendTransform,
                                                               const std::string& name, bool trigger,
                                                               CollideFunc collideFunc, bool isOwner);
    // The radius adds to the length at both ends beyond head and tail.
    static Mono::SwayColliderReader* CreateRendoCapsuleCollider(float radius, const engine::Vector3& pointHead,
                                                                const engine::Vector3& pointTail, int32_t colliderChoice,
                                                                engine::Transform* appendTransform,
                                                                const std::string& name, bool trigger,
                                                                CollideFunc collideFunc, bool isOwner);
    static Mono::SwayColliderReader* CreateRendoBoxCollider(const engine::Vector3& position,
                                                            const engine::Quaternion& rotation,
                                                            const engine::Vector3& size, int32_t colliderChoice,
                                                            engine::Transform* appendTransform, const std::string& name,
                                                            bool trigger, CollideFunc collideFunc, bool isOwner);
    // Returns 0 for a null or destroyed point.
    static float GetMaxDeep(Mono::SwayRuntimePoint* point);
    // A null or empty chain list selects the transform tree instead.
    static MinMaxAABB CaculateAABB(engine::Transform* transform, const std::vector<Mono::SwayChainProcessor*>* chains);
    static engine::Bounds CaculateBounds(engine::Transform* transform,
                                         const std::vector<Mono::SwayChainProcessor*>* chains);
};

}  // namespace SwayRuntime

namespace SwayRuntime::Mono::Tool {

// Authoring entry: builds the body colliders of the humanoid below it once.
class SwayColliderGenerateTool : public engine::MonoBehaviour {
public:
    // While true, the next call generates; when false, it collects existing readers.
    bool isGenerateColliderAutomaitc = true;
    // Chooses whether all chain points or just the fixed ones limit the radii.
    bool isGenerateByAllPoint = true;
    // Replaces the single hand sphere with a palm box and three capsules per finger.
    bool isGenerateFinger = false;
    bool isGenerateColliderOpenTrigger = true;
    bool isColliderAllMask = false;
    // Has no value before the first run and after a failed generation.
    std::optional<std::vector<engine::Ref<SwayColliderReader>>> generateColliderList;
    // Scales colliders after their radii were fitted, so a value above 1 can bring them back over
    // the points.
    float colliderSize = 1;

    void initializeCollider();
};

}  // namespace SwayRuntime::Mono::Tool

/*
 * Replaces unusable numbers in a collider record in place, then settles its shape from the result.
 */
#include "physics/PhysicsRecords.h"

#include <cmath>

namespace {
float NonNegative(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }
engine::Vector3 Finite(const engine::Vector3& v) {
    return {std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f, std::isfinite(v.z) ? v.z : 0.0f};
}
}  // namespace

void ColliderRead::CheckValue(bool isPlaying) {
    // Sizes and offsets come from model files: anything that is not a finite number becomes 0.
    originRadius = NonNegative(originRadius);
    originHeight = NonNegative(originHeight);
    originBoxSize = Finite(originBoxSize);
    positionOffset = Finite(positionOffset);
    // One bad component replaces the whole vector, since zeroing it alone would turn the
    // direction.
    if (!std::isfinite(staticDirection.x) || !std::isfinite(staticDirection.y) || !std::isfinite(staticDirection.z))
        staticDirection = engine::Vector3(0, 1, 0);
    // Relies on the height set above: NaN or -1 has already become 0 here.
    if (isPlaying && colliderType == ColliderType::Capsule && originHeight == 0.0f) colliderType = ColliderType::Sphere;
}

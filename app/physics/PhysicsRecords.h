#pragma once

#include <cstdint>

#include "engine/Quaternion.h"
#include "engine/Vector3.h"
#include "physics/MinMaxAABB.h"

// Plain records of the bone physics, held in flat arrays and addressed by index (-1 for none).
// Positions are world positions divided by the controller's scale.

enum class ConstraintType : int32_t {
    Structural_Vertical = 0,
    Structural_Horizontal = 1,
    Shear = 2,
    Bending_Vertical = 3,
    Bending_Horizontal = 4,
    Circumference = 5,
};

enum class ColliderType : int32_t { Sphere = 0, Capsule = 1, OBB = 2 };

enum class CollideFunc : int32_t {
    OutsideLimit = 1,
    InsideLimit = 2,
    OutsideNoLimit = 3,
    InsideNoLimit = 4,
    Freeze = 5,
};

enum class ColliderChoice : int32_t {
    Head = 1,
    UpperBody = 2,
    LowerBody = 4,
    UpperLeg = 8,
    LowerLeg = 16,
    UpperArm = 32,
    LowerArm = 64,
    Hand = 128,
    Foot = 256,
    Other = 512,
};

constexpr ColliderChoice operator|(ColliderChoice a, ColliderChoice b) {
    return static_cast<ColliderChoice>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

enum class UpdateMode : int32_t { Frame = 1, FixedStep = 2, LateFrame = 3 };

enum class ColliderCollisionType : int32_t { Both = 1, Constraint = 2, Point = 3, Null = 4 };

// Per-point parameters, written when the kernel is built.
struct PointRead {
    int32_t fixedIndex = 0;
    int32_t parentIndex = -1;
    int32_t childFirstIndex = -1;
    int32_t childLastIndex = -1;
    float mass = 0;
    int32_t constraintCount = 0;
    int32_t colliderMask = 0;
    bool isFixedPointFreezeRotation = false;
    float damping = 0;
    float friction = 0;
    float stiffnessWorld = 0;
    float stiffnessLocal = 0;
    float elasticity = 0;
    float moveInert = 0;
    float velocityIncrease = 0;
    engine::Vector3 gravity;
    float structuralShrinkVertical = 0;
    float structuralStretchVertical = 0;
    float structuralShrinkHorizontal = 0;
    float structuralStretchHorizontal = 0;
    float shearShrink = 0;
    float shearStretch = 0;
    float bendingShrinkVertical = 0;
    float bendingStretchVertical = 0;
    float bendingShrinkHorizontal = 0;
    float bendingStretchHorizontal = 0;
    float circumferenceShrink = 0;
    float circumferenceStretch = 0;
    float radius = 0;
    engine::Vector3 initialLocalPosition;
    float initialLocalPositionLength = 0;
    engine::Vector3 initialPosition;
    engine::Quaternion initialLocalRotation;
    engine::Quaternion initialRotation;
    float dampDivIteration = 0;
    float addForceScale = 0;
    float lengthLimitForceScale = 0;
    float elasticityVelocity = 0;
    float vrmstiffnessForce = 0;
};

// Per-point simulation state.
struct PointReadWrite {
    engine::Vector3 position;
    engine::Quaternion Rotation;
    engine::Vector3 deltaPosition;
    engine::Quaternion deltaRotation;
    engine::Vector3 oldPosition;
    engine::Quaternion LoacalRotation;
    engine::Quaternion rotationNoSelfRotateChange;
};

// One simulation collider as copied from a runtime collider.
struct ColliderRead {
    bool isOpen = false;
    ColliderType colliderType = ColliderType::Sphere;
    CollideFunc collideFunc = CollideFunc::OutsideLimit;
    int32_t colliderChoice = 0;
    engine::Vector3 positionOffset;
    engine::Quaternion staticRotation;
    engine::Vector3 staticDirection;
    engine::Vector3 fromPosition;
    engine::Vector3 toPosition;
    engine::Vector3 deltaPosition;
    engine::Vector3 fromDirection;
    engine::Vector3 toDirection;
    engine::Vector3 deltaDirection;
    engine::Quaternion fromRotation;
    engine::Quaternion toRotation;
    engine::Quaternion deltaRotation;
    engine::Vector3 originBoxSize;
    float originRadius = 0;
    float originHeight = 0;
    engine::Vector3 scale;
    SwayRuntime::MinMaxAABB AABB;

    // Sizes that are not positive (or not numbers) become 0; outside the editor a capsule
    // without height becomes a sphere.
    void CheckValue(bool isPlaying = true);
};

// The collider as the sub-steps see it, in simulation units.
struct ColliderReadWrite {
    ColliderType colliderType = ColliderType::Sphere;
    CollideFunc collideFunc = CollideFunc::OutsideLimit;
    engine::Vector3 position;
    engine::Vector3 direction;
    engine::Quaternion rotation;
    engine::Vector3 size;  // sphere (r, 0, 0); capsule (r, length, 0); box half size
};

// One distance constraint between two points.
struct ConstraintRead {
    bool isCollider = false;
    ConstraintType type = ConstraintType::Structural_Vertical;
    int32_t indexA = 0;
    int32_t indexB = 0;
    float length = 0;
    float shrink = 0;
    float stretch = 0;
    float radius = 0;

    // Constraints that share a point count as equal.
    friend bool operator==(const ConstraintRead& a, const ConstraintRead& b) {
        return a.indexA == b.indexA || a.indexA == b.indexB || a.indexB == b.indexA || a.indexB == b.indexB;
    }
};

/*
 * Holds the tuning data of bone-chain physics and the lookup from a chain's keyword to its tuning.
 * Two macro lists generate most data members of the setting class, so a list and the members made
 * from it stay in step. A linker pairs keyword lists with settings and carries a default beside
 * them, and assets are loaded by path through static functions. Settings travel as shared
 * pointers, so holders of the same pointer see the same later edits.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Vector3.h"
#include "physics/PhysicsRecords.h"

namespace engine {
// Declared, not included: this header only passes a pointer to it.
class GameObject;
}

namespace SwayRuntime {

// Name, default curve, Max, Value of each parameter group, in declaration order.
#define SWAY_SETTING_GROUPS(X)                                              \
    X(friction, ({{0, 0}}), 1, 0)                                           \
    X(addForceScale, ({{0, 0}}), 2, 1)                                      \
    X(gravityScale, ({{0, 0}}), 10, 1)                                      \
    X(moveInert, ({{0, 0}}), 1, 0)                                          \
    X(damping, ({{0, 0}}), 1, 0.99f)                                        \
    X(elasticity, ({{0, 0}}), 1, 0)                                         \
    X(velocityIncrease, ({{0, 0}}), 10, 0)                                  \
    X(stiffnessWorld, ({{0, 0}}), 10, 0)                                    \
    X(stiffnessLocal, ({{0, 0}}), 1, 0)                                     \
    X(lengthLimitForceScale, ({{0, 0}}), 1, 0)                              \
    X(elasticityVelocity, ({{0, 0}}), 1, 0)                                 \
    X(structuralShrinkVerticalScale, ({{0, 1}}), 1, 1)                      \
    X(structuralStretchVerticalScale, ({{1, 1}}), 1, 1)                     \
    X(structuralShrinkHorizontalScale, ({{1, 1}}), 1, 1)                    \
    X(structuralStretchHorizontalScale, ({{1, 1}}), 1, 1)                   \
    X(shearShrinkScale, ({{1, 1}}), 1, 1)                                   \
    X(shearStretchScale, ({{1, 1}}), 1, 1)                                  \
    X(bendingShrinkVerticalScale, ({{1, 1}}), 1, 1)                         \
    X(bendingStretchVerticalScale, ({{1, 1}}), 1, 1)                        \
    X(bendingShrinkHorizontalScale, ({{1, 1}}), 1, 1)                       \
    X(bendingStretchHorizontalScale, ({{1, 1}}), 1, 1)                      \
    X(circumferenceShrinkScale, ({{1, 1}}), 1, 1)                           \
    X(circumferenceStretchScale, ({{1, 1}}), 1, 1)                          \
    X(pointRadiu, ({{0, 0}, {1, 0}}), 1, 0)

// The twelve per-family factors.
#define SWAY_SETTING_FACTORS(X)                                                                 \
    X(structuralShrinkVertical) X(structuralStretchVertical) X(structuralShrinkHorizontal)      \
    X(structuralStretchHorizontal) X(shearShrink) X(shearStretch) X(bendingShrinkVertical)      \
    X(bendingStretchVertical) X(bendingShrinkHorizontal) X(bendingStretchHorizontal)            \
    X(circumferenceShrink) X(circumferenceStretch)

// The tuning of one chain: a data asset, shared by the chains that use it.
class SwayPhysicsSetting {
public:
    std::string name;

// For damping this makes dampingCurve, dampingMin = 0, dampingMax = 1, dampingValue = 0.99 and
// isdampingCurve = false. The list wraps each curve in parentheses so that the commas between its
// braces don't split the macro argument; after expansion they form the constructor call of the
// keyframe vector.
#define SWAY_GROUP_FIELDS(p, curve, max, value)                    \
    engine::AnimationCurve p##Curve{std::vector<engine::Keyframe> curve}; \
    float p##Min = 0;                                              \
    float p##Max = max;                                            \
    float p##Value = value;                                        \
    bool is##p##Curve = false;
    // The list has 24 rows of five members each; a new row there adds its five members here.
    SWAY_SETTING_GROUPS(SWAY_GROUP_FIELDS)
#undef SWAY_GROUP_FIELDS

    engine::AnimationCurve vrmStiffnessForceCurve{std::vector<engine::Keyframe>{{0, 0}, {1, 0}}};
    // Unlike the generated groups, this pair has no Min, Max or curve flag.
    float vrmStiffnessForceValue = 0;
#define SWAY_RESERVED(n)                                                                 \
    engine::AnimationCurve value##n##Curve{std::vector<engine::Keyframe>{{0, 0}, {1, 0}}}; \
    float value##n##Value = 0;
    // Expands to value3Curve and value3Value up to value9Curve and value9Value, with all keys and
    // values at 0.
    SWAY_RESERVED(3) SWAY_RESERVED(4) SWAY_RESERVED(5) SWAY_RESERVED(6) SWAY_RESERVED(7) SWAY_RESERVED(8)
    SWAY_RESERVED(9)
#undef SWAY_RESERVED

#define SWAY_FACTOR_FIELD(f) float f = 1;
    SWAY_SETTING_FACTORS(SWAY_FACTOR_FIELD)
#undef SWAY_FACTOR_FIELD

    bool isComputeVirtual = true;
    bool isAllowComputeOtherConstraint = false;
    float virtualPointAxisLength = 0.1f;
    bool ForceLookDown = false;
    bool isFixedPointFreezeRotation = false;
    bool isAutoComputeWeight = true;
    // The second key holds 10, while the other default curves stay within 0 and 1.
    engine::AnimationCurve weightCurve{std::vector<engine::Keyframe>{{0, 0}, {1, 10}}};
    // Computing and colliding have separate flags: isCollideShear starts true although
    // isComputeShear starts false. Of the structural, shear, bending and circumference families,
    // only the vertical structural one is computed by default.
    bool isComputeStructuralVertical = true;
    bool isComputeStructuralHorizontal = false;
    bool isComputeShear = false;
    bool isComputeBendingVertical = false;
    bool isComputeBendingHorizontal = false;
    bool isComputeCircumference = false;
    bool isCollideStructuralVertical = true;
    bool isCollideStructuralHorizontal = true;
    bool isCollideShear = true;
    bool isLoopRootPoints = true;
    bool isDebugDraw = true;
    bool isFixGravityAxis = true;
    engine::Vector3 gravity{0, -9.81f, 0};
    ColliderChoice colliderChoice = ColliderChoice::Other;

    // Virtual, like Equals, so that a derived setting can be destroyed and compared through a
    // pointer to this class.
    virtual ~SwayPhysicsSetting() = default;
    virtual bool Equals(const SwayPhysicsSetting& other) const;

    // Makes a chain on the object's transform with the keyword and this setting.
    void Deserialize(engine::GameObject* gameObject, const std::string& keyWord);

    // Reads the members present in a JSON object; the others keep their defaults.
    static std::shared_ptr<SwayPhysicsSetting> FromJson(const std::string& text, std::string* error = nullptr);
};

struct KeyWordSetting {
    std::shared_ptr<SwayPhysicsSetting> setting;
    // No list and an empty list are distinct states, so a reader must check for a value before
    // using it.
    std::optional<std::vector<std::string>> keyWord;

    bool HasKey(const std::optional<std::string>& key) const;
};

// Chain keywords to settings: the first entry whose keyword occurs in the chain's keyword.
class SwaySettingLinker {
public:
    std::string name;
    // Null until assigned, so a linker built in code starts without a fallback.
    std::shared_ptr<SwayPhysicsSetting> defaultSetting;
    // Order matters because the first match wins: with "hair" ahead of "hairBack", a chain keyed
    // "hairBack1" gets the setting of "hair".
    std::vector<KeyWordSetting> settings;

    bool TryGetSetting(const std::string& keyWord, std::shared_ptr<SwayPhysicsSetting>& setting) const;
    // SwayPhysicsSettingSwitcher hands this result straight to each chain.
    std::shared_ptr<SwayPhysicsSetting> GetSetting(const std::string& keyWord) const;
    bool isContain(const std::string& keyWord);
    std::vector<std::string> AllKeyWord() const;
};

// Data assets of the bone physics through the engine's resources ("Setting/MMD/Low/Low" is
// <root>/Setting/MMD/Low/Low.json), cached there. Null when absent, unreadable or of another
// type (logged).
struct SwayAssets {
    static std::shared_ptr<SwaySettingLinker> LoadLinker(const std::string& path);
    static std::shared_ptr<SwayPhysicsSetting> LoadSetting(const std::string& path);
    // The engine's resource folder; setting it forgets what was read.
    static std::string Root();
    static void SetRoot(const std::string& folder);
};

}  // namespace SwayRuntime

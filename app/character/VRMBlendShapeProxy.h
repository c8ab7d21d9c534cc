#pragma once

#include <map>

#include "engine/MonoBehaviour.h"

enum class BlendShapePreset { Unknown, Neutral, A, I, U, E, O, Blink, Joy, Angry, Sorrow, Fun };

// The expression presets of a VRM model. The VRM loader's proxy derives from this base; the base
// keeps the values it was given and what was last applied.
class VRMBlendShapeProxy : public engine::MonoBehaviour {
public:
    std::map<BlendShapePreset, float> values;
    std::map<BlendShapePreset, float> applied;

    virtual void AccumulateValue(BlendShapePreset preset, float value) { values[preset] = value; }
    virtual void Apply() { applied = values; }
};

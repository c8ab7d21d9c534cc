#pragma once
// The expressions of a loaded VRM model: named clips (presets or custom names) that move blend
// shapes and material colours and texture transforms. Values are gathered with SetValue and
// written by Apply; each target gets its base value plus every clip's weighted change.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Vector4.h"

namespace VRM {

enum class BlendShapePreset {
    Unknown, Neutral, A, I, U, E, O, Blink, Joy, Angry, Sorrow, Fun,
    LookUp, LookDown, LookLeft, LookRight, Blink_L, Blink_R
};

// A clip is found by preset, or by name for custom clips (preset Unknown).
struct BlendShapeKey {
    std::string name;
    BlendShapePreset preset = BlendShapePreset::Unknown;

    static BlendShapeKey CreateFromPreset(BlendShapePreset preset);
    static BlendShapeKey CreateUnknown(std::string name) { return {std::move(name), BlendShapePreset::Unknown}; }
    bool operator<(const BlendShapeKey& o) const {
        return preset != o.preset ? preset < o.preset : (preset == BlendShapePreset::Unknown && name < o.name);
    }
};

// The preset of a VRM 0.x "presetName" or a VRM 1.0 preset expression name; Unknown otherwise.
BlendShapePreset PresetFromVrm0Name(const std::string& name);
BlendShapePreset PresetFromVrm1Name(const std::string& name);

struct BlendShapeBinding {
    engine::Ref<engine::SkinnedMeshRenderer> renderer;
    int index = -1;
    float weight = 100.0f;  // blend-shape weight at clip value 1 (0-100)
};

enum class MaterialValueKind { Color, TextureScaleOffset };

// A colour property, or a texture's (scale x, scale y, offset x, offset y) in the engine's UV space.
struct MaterialValueBinding {
    std::shared_ptr<engine::Material> material;
    std::string property;  // "_Color", ... or the texture property ("_MainTex")
    MaterialValueKind kind = MaterialValueKind::Color;
    engine::Vector4 targetValue;
    engine::Vector4 baseValue;
};

struct BlendShapeClip {
    BlendShapeKey key;
    bool isBinary = false;  // values above 0.5 count as 1, others as 0
    std::vector<BlendShapeBinding> binds;
    std::vector<MaterialValueBinding> materialValues;
};

class VRMBlendShapeProxy : public engine::MonoBehaviour {
public:
    std::vector<BlendShapeClip> clips;

    const BlendShapeClip* FindClip(const BlendShapeKey& key) const;
    // Kept for the next Apply; a key without a clip is ignored.
    void SetValue(const BlendShapeKey& key, float value);
    float GetValue(const BlendShapeKey& key) const;
    void AccumulateValue(BlendShapePreset preset, float value) { SetValue(BlendShapeKey::CreateFromPreset(preset), value); }
    void ImmediatelySetValue(const BlendShapeKey& key, float value) {
        SetValue(key, value);
        Apply();
    }
    // Writes every bound blend shape and material value from the current clip values.
    void Apply();

private:
    std::map<BlendShapeKey, float> values_;
};

}  // namespace VRM

/*
 * Matches expression names to presets, keeps one value per clip, and turns those values into
 * blend-shape weights and material settings. SetValue only stores; nothing shows until Apply,
 * which recomputes every bound target from its base instead of adding to what the last Apply
 * wrote.
 */
#include "model/VRMBlendShapeProxy.h"

#include <algorithm>
#include <utility>

namespace VRM {

BlendShapeKey BlendShapeKey::CreateFromPreset(BlendShapePreset preset) {
    // The enum value is the index, so the order has to follow BlendShapePreset: Unknown is 0 and
    // Blink_R is 17.
    static const char* names[] = {"Unknown", "Neutral", "A", "I", "U", "E", "O", "Blink", "Joy", "Angry", "Sorrow",
                                  "Fun", "LookUp", "LookDown", "LookLeft", "LookRight", "Blink_L", "Blink_R"};
    return {names[static_cast<int>(preset)], preset};
}

BlendShapePreset PresetFromVrm0Name(const std::string& name) {
    static const std::pair<const char*, BlendShapePreset> table[] = {
        {"neutral", BlendShapePreset::Neutral}, {"a", BlendShapePreset::A}, {"i", BlendShapePreset::I},
        {"u", BlendShapePreset::U}, {"e", BlendShapePreset::E}, {"o", BlendShapePreset::O},
        {"blink", BlendShapePreset::Blink}, {"joy", BlendShapePreset::Joy}, {"angry", BlendShapePreset::Angry},
        {"sorrow", BlendShapePreset::Sorrow}, {"fun", BlendShapePreset::Fun}, {"lookup", BlendShapePreset::LookUp},
        {"lookdown", BlendShapePreset::LookDown}, {"lookleft", BlendShapePreset::LookLeft},
        {"lookright", BlendShapePreset::LookRight}, {"blink_l", BlendShapePreset::Blink_L},
        {"blink_r", BlendShapePreset::Blink_R}};
    std::string lower = name;
    // VRM 0.x names match in any letter case, so "Blink_L" finds "blink_l". The unsigned char
    // matters because tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [n, p] : table)
        if (lower == n) return p;
    return BlendShapePreset::Unknown;
}

BlendShapePreset PresetFromVrm1Name(const std::string& name) {
    static const std::pair<const char*, BlendShapePreset> table[] = {
        {"neutral", BlendShapePreset::Neutral}, {"aa", BlendShapePreset::A}, {"ih", BlendShapePreset::I},
        {"ou", BlendShapePreset::U}, {"ee", BlendShapePreset::E}, {"oh", BlendShapePreset::O},
        {"blink", BlendShapePreset::Blink}, {"happy", BlendShapePreset::Joy}, {"angry", BlendShapePreset::Angry},
        {"sad", BlendShapePreset::Sorrow}, {"relaxed", BlendShapePreset::Fun}, {"lookUp", BlendShapePreset::LookUp},
        {"lookDown", BlendShapePreset::LookDown}, {"lookLeft", BlendShapePreset::LookLeft},
        {"lookRight", BlendShapePreset::LookRight}, {"blinkLeft", BlendShapePreset::Blink_L},
        {"blinkRight", BlendShapePreset::Blink_R}};
    // Compared with case kept, unlike the 0.x lookup: "lookUp" matches and "lookup" gives Unknown.
    for (const auto& [n, p] : table)
        if (name == n) return p;
    return BlendShapePreset::Unknown;
}

const BlendShapeClip* VRMBlendShapeProxy::FindClip(const BlendShapeKey& key) const {
    for (const auto& clip : clips) {
        // Neither key being less means they are equal under operator<, so presets match whatever
        // their names. With duplicate keys the first clip is returned.
        if (!(clip.key < key) && !(key < clip.key)) return &clip;
    }
    return nullptr;
}

void VRMBlendShapeProxy::SetValue(const BlendShapeKey& key, float value) {
    const BlendShapeClip* clip = FindClip(key);
    if (!clip) return;
    // Stored as given; the limit to 0..1 is applied in Apply, so GetValue can return 1.5.
    values_[clip->key] = value;
}

float VRMBlendShapeProxy::GetValue(const BlendShapeKey& key) const {
    const BlendShapeClip* clip = FindClip(key);
    if (!clip) return 0.0f;
    auto it = values_.find(clip->key);
    return it == values_.end() ? 0.0f : it->second;
}

void VRMBlendShapeProxy::Apply() {
    // Sums per target first, so several clips on one target add up.
    std::map<std::pair<engine::SkinnedMeshRenderer*, int>, float> weights;
    struct MaterialSum {
        const MaterialValueBinding* first;
        engine::Vector4 value;
    };
    std::map<std::pair<engine::Material*, std::string>, MaterialSum> materials;
    // The first pass enters every bound target with its starting value. Without it, a clip going
    // back to 0 would leave its last weight or colour on the target.
    for (const auto& clip : clips) {
        for (const auto& b : clip.binds) {
            if (b.renderer) weights.try_emplace({b.renderer.get(), b.index}, 0.0f);
        }
        for (const auto& m : clip.materialValues) {
            // try_emplace keeps the first entry, so when several clips bind one property the first
            // binding supplies the base.
            if (m.material) materials.try_emplace({m.material.get(), m.property}, MaterialSum{&m, m.baseValue});
        }
    }
    for (const auto& clip : clips) {
        auto it = values_.find(clip.key);
        float value = it == values_.end() ? 0.0f : std::clamp(it->second, 0.0f, 1.0f);
        // Exactly 0.5 counts as off.
        if (clip.isBinary) value = value > 0.5f ? 1.0f : 0.0f;
        if (value == 0.0f) continue;
        for (const auto& b : clip.binds) {
            // Two clips at 0.6 and 0.7 with weight 100 on one shape give 130; the sum is not
            // limited here.
            if (b.renderer) weights[{b.renderer.get(), b.index}] += b.weight * value;
        }
        for (const auto& m : clip.materialValues) {
            if (!m.material) continue;
            auto& sum = materials.at({m.material.get(), m.property});
            // Adds the change from base, not the target itself: base 1, target 0.5 and value 0.4
            // give 1 - 0.5 * 0.4 = 0.8.
            sum.value = sum.value + (m.targetValue - m.baseValue) * value;
        }
    }
    for (const auto& [target, weight] : weights) target.first->SetBlendShapeWeight(target.second, weight);
    for (const auto& [target, sum] : materials) {
        const auto& v = sum.value;
        if (sum.first->kind == MaterialValueKind::Color) {
            target.first->SetColor(target.second, engine::Color(v.x, v.y, v.z, v.w));
        } else {
            target.first->SetTextureScale(target.second, {v.x, v.y});
            target.first->SetTextureOffset(target.second, {v.z, v.w});
        }
    }
}

}  // namespace VRM

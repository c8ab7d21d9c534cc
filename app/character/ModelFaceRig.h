#pragma once
// What the viewer asks of the voice side for every built character: mouth and blink controllers
// on a PMX body and the lip-sync component copied from the template. The voice side fills the
// slots; while they are empty a built character gets neither.
#include <functional>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/SkinnedMeshRenderer.h"

struct ModelFaceRig {
    struct PmxFace {
        engine::GameObject* model = nullptr;
        engine::SkinnedMeshRenderer* renderer = nullptr;  // the body ("Root")
        engine::AudioSource* audioSource = nullptr;        // the model's, may be null
        int mouthIndex = -1;                               // "ワ", "ワ1" or "あ"; -1: none
        std::vector<int> blinkIndices;                     // "ウィンク" then "ウィンク右", those present
    };
    // Adds the mouth and blink controllers to a built PMX character.
    static inline std::function<void(const PmxFace&)> equipPmxFace;
    // Offered each template component the viewer does not copy itself; true when it copied it
    // (the lip-sync component, bound to the target's "Face" mesh and audio source).
    static inline std::function<bool(const engine::Component& source, engine::GameObject& target)> copyComponent;
};

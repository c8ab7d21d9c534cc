#pragma once

#include "engine/AudioSource.h"
#include "engine/MonoBehaviour.h"
#include "engine/SkinnedMeshRenderer.h"

// Opens one mouth blend shape in proportion to the loudness of the character's speech.
class AudioMouthController : public engine::MonoBehaviour {
public:
    engine::Ref<engine::SkinnedMeshRenderer> meshRenderer;
    int blendShapeIndex = 0;
    float blendWeightMultiplier = 1000.0f;
    float smoothTime = 0.1f;
    engine::Ref<engine::AudioSource> audioSource;
    float blendWeight = 0.0f;
    float blendWeightVelocity = 0.0f;

    void Update() override;
    // Mean absolute value of the source's latest 512 output samples of channel 0.
    float GetAmplitude() const;
};

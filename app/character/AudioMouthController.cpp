/*
 * Drives one blend shape from the loudness of the audio source, once a frame. Update takes the
 * level from GetAmplitude, scales and limits it, and damps the stored weight towards it. The
 * weight and its velocity carry over between frames, so nothing else should reset just one of
 * them.
 */
#include "character/AudioMouthController.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "shell/GlobalConstants.h"

void AudioMouthController::Update() {
    if (!gameObject()->activeInHierarchy()) return;
    float target = 0.0f;
    // With no sound playing, or the setting not at 1, target stays 0 and the mouth eases shut
    // instead of freezing half open. With the default multiplier of 1000 a mean level of 0.03
    // gives 30, and 0.1 or more gives 100.
    if (audioSource && audioSource->isPlaying() &&
        engine::PlayerPrefs::GetInt(GlobalConstants::KEY_APP_SETTING_NPC_FACE, 1) == 1)
        target = GetAmplitude() * blendWeightMultiplier;
    // A blend shape's full weight is 100: a loud passage saturates the mouth instead of
    // stretching it past the shape.
    target = std::clamp(target, 0.0f, 100.0f);
    blendWeight = engine::Mathf::SmoothDamp(blendWeight, target, blendWeightVelocity, smoothTime,
                                            engine::Mathf::Infinity, engine::Time::deltaTime());
    // The stored weight is limited too, because the next frame damps on from it.
    blendWeight = std::clamp(blendWeight, 0.0f, 100.0f);
    if (meshRenderer) meshRenderer->SetBlendShapeWeight(blendShapeIndex, blendWeight);
}

float AudioMouthController::GetAmplitude() const {
    if (!audioSource) return 0.0f;
    std::array<float, 512> samples{};
    audioSource->GetOutputData(samples, 0);
    float sum = 0.0f;
    for (float s : samples) sum += std::abs(s);
    return sum / static_cast<float>(samples.size());
}

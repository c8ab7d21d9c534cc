#pragma once

#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "engine/SkinnedMeshRenderer.h"

// Closes and opens a character's eye shapes now and then: first 5 s after it starts, then every
// 3 to 5 s. Expressions pause it (isPause) while they hold; a blink under way finishes.
class BlinkController : public engine::MonoBehaviour {
public:
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    std::vector<int> blinkBlendIndexs;  // the shapes that close the eyes
    float blinkWeight = 0.0f;           // their weight with the eyes open
    float blinkDuration = 0.2f;         // closing, and again opening
    float blinkInterval = 5.0f;
    float blinkTimer = 0.0f;
    bool isPause = false;

    void Start() override;
    void Update() override;
    void SetBlinkBlendIndexs(float weight);

private:
    engine::Routine Blink();
};

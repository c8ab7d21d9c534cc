/*
 * Counts time in Update and starts Blink when the interval has passed. Blink raises the eye shapes
 * from blinkWeight to 100 and lowers them again, writing through SetBlinkBlendIndexs, which does
 * nothing without a renderer.
 */
#include "character/BlinkController.h"

#include <algorithm>

#include "engine/Mathf.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "shell/GlobalConstants.h"

void BlinkController::Start() { SetBlinkBlendIndexs(blinkWeight); }

void BlinkController::SetBlinkBlendIndexs(float weight) {
    if (!skinnedMeshRenderer) return;
    for (int index : blinkBlendIndexs) skinnedMeshRenderer->SetBlendShapeWeight(index, weight);
}

void BlinkController::Update() {
    blinkTimer += engine::Time::deltaTime();
    // The timer runs on while blinking is paused or switched off, so a blink may start on the
    // first frame after release.
    if (blinkTimer >= blinkInterval && !isPause &&
        engine::PlayerPrefs::GetInt(GlobalConstants::KEY_APP_SETTING_NPC_FACE, 1) == 1) {
        StartCoroutine(Blink());
        blinkTimer = 0.0f;
        blinkInterval = engine::Random::Range(3.0f, 5.0f);
    }
}

engine::Routine BlinkController::Blink() {
    for (float t = 0.0f; t < blinkDuration; t += engine::Time::deltaTime()) {
        SetBlinkBlendIndexs(engine::Mathf::Lerp(blinkWeight, 100.0f, std::clamp(t / blinkDuration, 0.0f, 1.0f)));
        co_await engine::NextFrame{};
    }
    for (float t = 0.0f; t < blinkDuration; t += engine::Time::deltaTime()) {
        SetBlinkBlendIndexs(engine::Mathf::Lerp(100.0f, blinkWeight, std::clamp(t / blinkDuration, 0.0f, 1.0f)));
        co_await engine::NextFrame{};
    }
    // The loop ends before the share reaches 1, so the exact open weight is set here.
    SetBlinkBlendIndexs(blinkWeight);
}

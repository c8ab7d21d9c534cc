/*
 * StartLoading activates the panel at full opacity and starts the Fade coroutine, which lowers the
 * alpha frame by frame and finally deactivates the object through EndLoading.
 */
#include "shell/FullLoadingPanelScript.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"

void FullLoadingPanelScript::Start() {
    loadingPanelCanvasGroup = GetComponent<engine::CanvasGroup>();
}

void FullLoadingPanelScript::StartLoading() {
    gameObject()->SetActive(true);
    // The first call may come before Start ran on a panel that begins hidden.
    if (!loadingPanelCanvasGroup) loadingPanelCanvasGroup = GetComponent<engine::CanvasGroup>();
    if (loadingPanelCanvasGroup) loadingPanelCanvasGroup->alpha = 1.0f;
    StartCoroutine(Fade());
}

void FullLoadingPanelScript::EndLoading() { gameObject()->SetActive(false); }

engine::Routine FullLoadingPanelScript::Fade() {
    co_await engine::WaitForSeconds{1.0f};
    float elapsed = 0.0f;
    const float fadeTime = 1.0f;
    for (;;) {
        // Tested before time is added, so the fully transparent frame is still shown: steps of 0.5
        // s give alpha 0.5, then 0, then the panel hides.
        if (elapsed >= fadeTime) {
            EndLoading();
            co_return;
        }
        elapsed += engine::Time::deltaTime();
        if (loadingPanelCanvasGroup)
            loadingPanelCanvasGroup->alpha = std::clamp(1.0f - elapsed / fadeTime, 0.0f, 1.0f);
        co_await engine::NextFrame{};
    }
}

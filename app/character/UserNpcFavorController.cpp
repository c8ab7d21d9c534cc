#include "character/UserNpcFavorController.h"

#include <algorithm>

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using engine::Vector3;

void AffectionText::Awake() { Prepare(); }

void AffectionText::Prepare() {
    if (prepared_ || !text) return;
    prepared_ = true;
    canvasGroup = text->gameObject()->GetComponent<engine::CanvasGroup>();
    if (!canvasGroup) canvasGroup = text->gameObject()->AddComponent<engine::CanvasGroup>();
    canvasGroup->alpha = 0.0f;
    originalPosition = text->transform()->localPosition();
}

void AffectionText::Show(const std::string& msg) {
    Prepare();
    if (!text) return;
    text->text = msg;
    text->transform()->SetLocalPosition(originalPosition);
    if (running_) StopCoroutine(running_);
    running_ = StartCoroutine(FadeAndMoveEffect());
}

engine::Routine AffectionText::FadeAndMoveEffect() {
    Vector3 top = originalPosition + Vector3(0, moveDistance, 0);
    co_await FadeAndMove(0, 1, fadeDuration * 0.5f, originalPosition, top);
    co_await engine::WaitForSeconds(displayTime);
    co_await FadeAndMove(1, 0, fadeDuration * 0.5f, text->transform()->localPosition(), top);
}

engine::Routine AffectionText::FadeAndMove(float startAlpha, float endAlpha, float duration, Vector3 startPos,
                                           Vector3 endPos) {
    float elapsed = 0;
    while (elapsed < duration) {
        elapsed += engine::Time::deltaTime();
        float t = std::clamp(duration > 0 ? elapsed / duration : 1.0f, 0.0f, 1.0f);
        canvasGroup->alpha = startAlpha + t * (endAlpha - startAlpha);
        text->transform()->SetLocalPosition(Vector3::Lerp(startPos, endPos, t));
        co_await engine::NextFrame();
    }
    canvasGroup->alpha = endAlpha;
    text->transform()->SetLocalPosition(endPos);
}

void UserNpcFavorController::Start() {
    if (!heartFillImage) heartFillImage = gameObject()->GetComponent<engine::Image>();
}

std::string UserNpcFavorController::LevelName(int p) {
    if (p <= 20) return "陌生";
    if (p <= 40) return "熟悉";
    if (p <= 60) return "亲密";
    if (p <= 80) return "依赖";
    return "羁绊";
}

std::string UserNpcFavorController::ChangeLine(const std::string& reason, int changeValue) {
    return reason + "（亲密度 " + (changeValue > 0 ? "+" : "") + std::to_string(changeValue) + "）";
}

void UserNpcFavorController::UpdateFavorPercent(int favorPercent) {
    if (!heartFillImage) heartFillImage = gameObject()->GetComponent<engine::Image>();  // before Start too
    if (favorLevelText) favorLevelText->text = "亲密度：" + LevelName(favorPercent);
    if (heartFillImage) heartFillImage->fillAmount = std::clamp(favorPercent / 100.0f, 0.0f, 1.0f);
    if (favorPercentText) favorPercentText->text = std::to_string(favorPercent) + "%";
}

void UserNpcFavorController::UpdateFavorPercentChange(const std::string& changeReason, int changeValue,
                                                      int favorPercent) {
    if (changeValue == 0) return;
    if (auto* popup = gameObject()->GetComponent<AffectionText>()) popup->Show(ChangeLine(changeReason, changeValue));
    UpdateFavorPercent(favorPercent);
}

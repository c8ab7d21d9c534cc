#pragma once

#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Vector3.h"

namespace engine {
class CanvasGroup;
class Image;
class Routine;
class Text;
}  // namespace engine

// The pop-up line beside the chat screen's affection display: rises and fades in, holds, fades out.
class AffectionText : public engine::MonoBehaviour {
public:
    engine::Text* text = nullptr;
    float fadeDuration = 1.0f;  // fade-in plus fade-out, half each
    float displayTime = 1.0f;
    float moveDistance = 50.0f;
    engine::CanvasGroup* canvasGroup = nullptr;
    engine::Vector3 originalPosition;

    void Awake() override;
    // Shows msg from the start of the animation; a running one is dropped.
    void Show(const std::string& msg);

private:
    engine::Routine FadeAndMoveEffect();
    engine::Routine FadeAndMove(float startAlpha, float endAlpha, float duration, engine::Vector3 startPos,
                                engine::Vector3 endPos);
    void Prepare();
    bool prepared_ = false;
    engine::Coroutine running_;
};

// The affection display: heart filled to the percentage, level name and number.
class UserNpcFavorController : public engine::MonoBehaviour {
public:
    engine::Image* heartFillImage = nullptr;
    engine::Text* favorPercentText = nullptr;
    engine::Text* favorLevelText = nullptr;

    void Start() override;
    virtual void UpdateFavorPercent(int favorPercent);
    virtual void UpdateFavorPercentChange(const std::string& changeReason, int changeValue, int favorPercent);

    static std::string LevelName(int favorPercent);
    static std::string ChangeLine(const std::string& reason, int changeValue);
};

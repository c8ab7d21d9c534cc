/*
 * Switches the chat between typed and recorded input, and holds its view at the bottom while a
 * turn runs. The button changes the type in InputTypeController and then redraws from it, so the
 * controller alone holds the state.
 */
#include "chat/InputTypeController.h"

#include "engine/RectTransform.h"

void InputTypeBtnScript::Start() {
    // Drawn once at the start, so the controls match the type before the first click.
    updateUI();
    engine::Ref<InputTypeBtnScript> self(this);
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.AddListener([self] { if (self) self->ChangeInputType(); });
}

void InputTypeBtnScript::ChangeInputType() {
    if (inputTypeController) inputTypeController->ChangeInputType();
    updateUI();
}

void InputTypeBtnScript::updateUI() {
    if (!inputTypeController) return;
    const int type = inputTypeController->GetInputType();
    if (type != InputTypeController::INPUTTYPE_TEXT && type != InputTypeController::INPUTTYPE_VOICE) return;
    const bool voice = type == InputTypeController::INPUTTYPE_VOICE;
    if (auto* image = GetComponent<engine::Image>()) image->sprite = voice ? voiceInputSprite : textInputSprite;
    // The second image gets the sprite of the type that is not active.
    if (secondImage) secondImage->sprite = voice ? textInputSprite : voiceInputSprite;
    if (inputField) inputField->interactable = !voice;
    if (commitPanel) commitPanel->SetActive(!voice);
    if (recordPanel) recordPanel->SetActive(voice);
}

void AutoScrollScript::Start() { scrollRect = GetComponent<engine::ScrollRect>(); }

void AutoScrollScript::Update() {
    if (!chatSample || !chatSample->isChatting || !scrollRect) return;
    engine::RectTransform* content = scrollRect->content.get();
    engine::RectTransform* viewport = scrollRect->viewport.get();
    // Without a viewport the scroll view's own rectangle is the visible area. Content 900 high in
    // an area of 600 is moved to position 0, the bottom; content of 400 fits and stays.
    if (!viewport) viewport = scrollRect->GetComponent<engine::RectTransform>();
    if (content && viewport && content->rect().height > viewport->rect().height)
        scrollRect->SetVerticalNormalizedPosition(0.0f);
}

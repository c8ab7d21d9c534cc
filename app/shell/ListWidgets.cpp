#include "shell/ListWidgets.h"

#include "engine/Image.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void ScrollContent::Awake() {
    if (!instance) instance = this;
}

void ScrollContent::SetContent(engine::RectTransform* content, float scrollSpeed) {
    StartCoroutine(Begin(engine::Ref<engine::RectTransform>(content), scrollSpeed));
}

engine::Routine ScrollContent::Begin(engine::Ref<engine::RectTransform> content, float scrollSpeed) {
    co_await engine::WaitForEndOfFrame{};
    _content = content;
    _scrollSpeed = scrollSpeed;
    isStartScroll = false;
    posY = 0.0f;
    if (!content) co_return;
    // The visible area is the content's grandparent (the scroll view around its viewport).
    engine::Transform* parent = content->transform()->parent();
    engine::Transform* area = parent ? parent->parent() : nullptr;
    auto* areaRect = area ? area->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    const float visible = areaRect ? areaRect->rect().height : 0.0f;
    heightChange = content->rect().height - visible;
    isStartScroll = heightChange > 0.0f;
}

void ScrollContent::Update() {
    if (!isStartScroll || !_content) return;
    const float dt = engine::Time::deltaTime();
    if (posY >= heightChange) {
        waitTime -= dt;
        if (waitTime <= 0.0f) {
            posY = 0.0f;
            waitTime = 2.0f;
        }
    } else if (posY > 0.0f) {
        posY += dt * _scrollSpeed;
    } else {
        waitTime -= dt;
        if (waitTime <= 0.0f) {
            waitTime = 2.0f;
            posY += dt * _scrollSpeed;
        }
    }
    _content->anchoredPosition = {5.0f, posY};
}

void ContentListManager::Start() {
    engine::Ref<ContentListManager> self(this);
    for (auto& pair : buttonContentPairs) {
        if (!pair.button) continue;
        engine::Ref<engine::Button> button = pair.button;
        button->onClick.AddListener([self, button] {
            if (self && button) self->OnButtonClick(button.get());
        });
    }
    if (!buttonContentPairs.empty()) ShowOnly(buttonContentPairs.front().content.get());
}

void ContentListManager::ShowOnly(engine::GameObject* target) {
    for (auto& pair : buttonContentPairs)
        if (pair.content) pair.content->SetActive(pair.content.get() == target);
}

void ContentListManager::OnButtonClick(engine::Button* clickedButton) {
    for (auto& pair : buttonContentPairs) {
        if (pair.button.get() != clickedButton) continue;
        ShowOnly(pair.content.get());
        return;
    }
}

void SelectorItem::SetSelect(bool selected) {
    isSelected = selected;
    if (itemButton)
        if (auto* image = itemButton->GetComponent<engine::Image>())
            image->color = selected ? engine::Color{0.91f, 0.77f, 0.34f, 1.0f} : engine::Color{1, 1, 1, 1};
    if (itemPanel) itemPanel->SetActive(selected);
}

void RightFunSelectorScript::Start() {
    engine::Ref<RightFunSelectorScript> self(this);
    for (std::size_t i = 0; i < _selectorArray.size(); ++i) {
        if (!_selectorArray[i].itemButton) continue;
        _selectorArray[i].itemButton->onClick.AddListener([self, i] {
            if (self) self->Select(i);
        });
    }
}

void RightFunSelectorScript::Select(std::size_t index) {
    for (std::size_t i = 0; i < _selectorArray.size(); ++i) _selectorArray[i].SetSelect(i == index);
}

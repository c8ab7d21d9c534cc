#pragma once
// Panels that show one of several contents, and a text area that scrolls itself.
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/RectTransform.h"
#include "engine/Routine.h"

// Rests 2 s at the top, scrolls the content up at `_scrollSpeed`, rests 2 s at the end and
// jumps back, for as long as the content is taller than its visible area.
class ScrollContent : public engine::MonoBehaviour {
public:
    static inline engine::Ref<ScrollContent> instance;

    bool isStartScroll = false;
    engine::Ref<engine::RectTransform> _content;
    float _scrollSpeed = 20.0f;
    float heightChange = 0.0f;
    float posY = 0.0f;
    float waitTime = 2.0f;

    void Awake() override;
    void Update() override;
    // Takes effect at the end of the frame, once the content's layout is known.
    void SetContent(engine::RectTransform* content, float scrollSpeed);

private:
    engine::Routine Begin(engine::Ref<engine::RectTransform> content, float scrollSpeed);
};

struct ButtonContentPair {
    engine::Ref<engine::Button> button;
    engine::Ref<engine::GameObject> content;
};

// Tab-like buttons, each showing its own content panel and hiding the others.
class ContentListManager : public engine::MonoBehaviour {
public:
    std::vector<ButtonContentPair> buttonContentPairs;

    void Start() override;
    void ShowOnly(engine::GameObject* target);
    void OnButtonClick(engine::Button* clickedButton);
};

struct SelectorItem {
    engine::Ref<engine::Button> itemButton;
    engine::Ref<engine::GameObject> itemPanel;
    bool isSelected = false;

    // Selected: the button's image turns gold and its panel shows; otherwise white and hidden.
    void SetSelect(bool selected);
};

// A column of function buttons, one selected at a time.
class RightFunSelectorScript : public engine::MonoBehaviour {
public:
    std::vector<SelectorItem> _selectorArray;

    void Start() override;
    void Select(std::size_t index);
};

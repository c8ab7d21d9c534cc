#pragma once
// Small widget makers for the stage's panels: placed rectangles, labelled buttons and captions.
#include <string>

#include "engine/Button.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Transform.h"

namespace StageWidgets {

inline const engine::Color kPanelColour{0.1f, 0.12f, 0.16f, 0.85f};
inline const engine::Color kButtonColour{1.0f, 1.0f, 1.0f, 0.85f};
inline const engine::Color kAccentColour{0.91f, 0.77f, 0.34f, 1.0f};
inline const engine::Color kInkColour{0.15f, 0.17f, 0.22f, 1.0f};

template <class T>
T* Ensure(engine::GameObject* go) {
    T* c = go->GetComponent<T>();
    return c ? c : go->AddComponent<T>();
}

// Anchored at `anchor` (also the pivot), at `pos` from it, of `size`.
inline engine::RectTransform* Place(engine::GameObject* go, engine::Vector2 anchor, engine::Vector2 pivot,
                                    engine::Vector2 pos, engine::Vector2 size) {
    auto* rt = Ensure<engine::RectTransform>(go);
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

inline void Fill(engine::GameObject* go) {
    auto* rt = Ensure<engine::RectTransform>(go);
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {0, 0};
}

inline engine::Image* Background(engine::GameObject* go, engine::Color c) {
    auto* image = Ensure<engine::Image>(go);
    image->color = c;
    return image;
}

inline engine::Text* Caption(engine::GameObject* go, const std::string& text, int size,
                             engine::Color c = engine::Color(1, 1, 1, 1)) {
    auto* t = Ensure<engine::Text>(go);
    t->text = text;
    t->fontSize = size;
    t->color = c;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    return t;
}

// A button with a face and a "Text" label, at `pos` from the parent's top-left corner.
inline engine::Button* PanelButton(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                                   const std::string& label, engine::Vector2 pos, engine::Vector2 size) {
    engine::GameObject* go = scene.CreateObject(name, parent->transform());
    Place(go, {0, 1}, {0, 1}, pos, size);
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = Background(go, kButtonColour);
    engine::GameObject* text = scene.CreateObject("Text", go->transform());
    Fill(text);
    Caption(text, label, 24, kInkColour);
    return button;
}

// The next button of a vertical bar (each 62 high, 6 apart, from the top).
inline engine::Button* BarButton(engine::Scene& scene, engine::GameObject* bar, const std::string& name,
                                 const std::string& label) {
    const float y = -68.0f * static_cast<float>(bar->transform()->childCount());
    return PanelButton(scene, bar, name, label, {0, y}, {120, 62});
}

}  // namespace StageWidgets

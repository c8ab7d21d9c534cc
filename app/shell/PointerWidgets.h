#pragma once
// Widgets driven by the pointer: a panel that closes on a touch outside it, a draggable element
// and hover tips.
#include <string>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/GraphicRaycaster.h"
#include "engine/MonoBehaviour.h"
#include "engine/PointerEvents.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Vector2.h"

// Hides `panel` when a touch begins on no UI element of it. Mouse clicks do not count.
class HidePanelOnClickOutside : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> panel;  // its own object when not set
    engine::Ref<engine::GraphicRaycaster> raycaster;

    void Awake() override;
    void Update() override;
};

// Moves its own UI element with the pointer, keeping the point it was grabbed at under it.
class UIDragHandler : public engine::MonoBehaviour, public engine::IDragHandler {
public:
    void Awake() override;
    void OnBeginDrag(const engine::PointerEventData& eventData) override;
    void OnDrag(const engine::PointerEventData& eventData) override;

private:
    engine::Ref<engine::RectTransform> rectTransform_;
    engine::Ref<engine::Canvas> canvas_;
    engine::Vector2 offset_;
};

// A tip shown while the pointer is over the object: its first child is the tip's background and
// that child's first child holds the tip's text.
class BtnHoverBase : public engine::MonoBehaviour,
                     public engine::IPointerEnterHandler,
                     public engine::IPointerExitHandler {
public:
    engine::Ref<engine::GameObject> tipsBg;
    engine::Ref<engine::Text> textTips;

    void Awake() override { FindTips(); }
    void SetValue(const std::string& text);
    void OnPointerEnter(const engine::PointerEventData& eventData) override;
    void OnPointerExit(const engine::PointerEventData& eventData) override;

protected:
    void FindTips();
};

// A hover tip with a fixed text, hidden until the pointer comes.
class HoverButton : public BtnHoverBase {
public:
    std::string tipsMsg;

    void Start() override;
    void setText(const std::string& text) { SetValue(text); }
};

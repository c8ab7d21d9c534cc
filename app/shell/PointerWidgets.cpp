/*
 * Three pointer-driven behaviours that share no state. HidePanelOnClickOutside settles its panel
 * and raycaster in Awake, then polls the first touch in each Update and hides the panel if nothing
 * hit belongs to it. UIDragHandler records the grab point when a drag begins and subtracts it on
 * each drag event. The hover classes look up the tip's objects by child position, then switch the
 * background on and off as the pointer enters and leaves.
 */
#include "shell/PointerWidgets.h"

#include <vector>

#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"

namespace {

// Returns the first enabled raycaster on an object active in its hierarchy, in scene order, or
// null if there is none.
engine::GraphicRaycaster* FindRaycaster() {
    for (engine::Scene* scene : engine::SceneManager::AllScenes())
        for (engine::GameObject* go : scene->AllObjects())
            if (go->activeInHierarchy())
                if (auto* r = go->GetComponent<engine::GraphicRaycaster>(); r && r->enabled()) return r;
    return nullptr;
}

// Climbs the parent chain from go, so a label inside a button inside root counts as part of root.
// A null go gives false.
bool IsSelfOrBelow(engine::GameObject* go, engine::GameObject* root) {
    for (engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == root) return true;
    return false;
}

}  // namespace

void HidePanelOnClickOutside::Awake() {
    if (!panel) panel = gameObject();
    if (!raycaster) raycaster = FindRaycaster();
    if (!raycaster) engine::Debug::LogError("未找到 GraphicRaycaster，请确保 Canvas 上挂了该组件");
}

void HidePanelOnClickOutside::Update() {
    if (!panel || !panel->activeSelf() || !raycaster) return;
    if (engine::Input::touchCount() == 0) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    // Only the frame in which the touch starts is tested; a finger that lands inside and slides
    // out does not close the panel.
    if (touch.phase != engine::TouchPhase::Began) return;
    std::vector<engine::RaycastResult> hits;
    raycaster->Raycast(touch.position, hits);
    // Every hit is checked, not just the first, so the panel also stays open when something else
    // is drawn over it at that point.
    for (const auto& hit : hits)
        if (IsSelfOrBelow(hit.gameObject, panel.get())) return;
    panel->SetActive(false);
}

void UIDragHandler::Awake() {
    rectTransform_ = GetComponent<engine::RectTransform>();
    canvas_ = gameObject()->GetComponentInParent<engine::Canvas>();
    if (!canvas_) engine::Debug::LogError("UIDragHandler：未在父级找到 Canvas！");
}

// offset_ receives the pointer's position in the element's own coordinates, which OnDrag needs for
// its subtraction.
void UIDragHandler::OnBeginDrag(const engine::PointerEventData& eventData) {
    if (!rectTransform_) return;
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rectTransform_, eventData.position,
                                                                     eventData.pressEventCamera, offset_);
}

void UIDragHandler::OnDrag(const engine::PointerEventData& eventData) {
    if (!rectTransform_ || !canvas_) return;
    auto* canvasRect = canvas_->GetComponent<engine::RectTransform>();
    if (!canvasRect) return;
    engine::Vector2 local;
    // With a grab offset of (10, -5) and the pointer at (200, 100) on the canvas, the element goes
    // to (190, 105). If the conversion fails it stays where it is.
    if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvasRect, eventData.position,
                                                                        eventData.pressEventCamera, local))
        rectTransform_->SetLocalPosition({local.x - offset_.x, local.y - offset_.y, 0.0f});
}

void BtnHoverBase::FindTips() {
    engine::Transform* own = transform();
    if (own->childCount() == 0) return;
    engine::Transform* bg = own->GetChild(0);
    tipsBg = bg->gameObject();
    if (bg->childCount() > 0) textTips = bg->GetChild(0)->gameObject()->GetComponent<engine::Text>();
}

void BtnHoverBase::SetValue(const std::string& text) {
    if (textTips) textTips->text = text;
}

void BtnHoverBase::OnPointerEnter(const engine::PointerEventData&) {
    if (tipsBg) tipsBg->SetActive(true);
}

void BtnHoverBase::OnPointerExit(const engine::PointerEventData&) {
    if (tipsBg) tipsBg->SetActive(false);
}

void HoverButton::Start() {
    FindTips();
    // Must follow FindTips, as SetValue does nothing while textTips is unset.
    SetValue(tipsMsg);
    if (tipsBg) tipsBg->SetActive(false);
}

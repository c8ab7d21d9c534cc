/*
 * Works out UI rectangles from anchors, pivot, anchored position and size delta. Nothing derived
 * is stored: rect() and the local position are computed on each call by climbing through parent
 * rectangles until a root canvas or the screen supplies a size. The setters run the same formulas
 * backwards and write only sizeDelta and anchoredPosition.
 */
#include "engine/RectTransform.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/UI.h"

namespace engine {

RectTransform* RectTransform::parentRect() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* r = t->gameObject()->GetComponent<RectTransform>()) return r;
    return nullptr;
}

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1.0f - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1.0f - pivot.y)};
}

void RectTransform::SetOffsetMin(const Vector2& value) {
    // Moves the lower corner while offsetMax stays put. With pivot 0.5, position 0 and size 100
    // the corner is -50; setting -30 gives change 20, size 80 and position 10, so the corners are
    // -30 and 50. The change must be taken before sizeDelta is written, because offsetMin() reads
    // it.
    Vector2 change{value.x - offsetMin().x, value.y - offsetMin().y};
    sizeDelta = {sizeDelta.x - change.x, sizeDelta.y - change.y};
    anchoredPosition = {anchoredPosition.x + change.x * (1.0f - pivot.x),
                        anchoredPosition.y + change.y * (1.0f - pivot.y)};
}

void RectTransform::SetOffsetMax(const Vector2& value) {
    Vector2 change{value.x - offsetMax().x, value.y - offsetMax().y};
    sizeDelta = {sizeDelta.x + change.x, sizeDelta.y + change.y};
    anchoredPosition = {anchoredPosition.x + change.x * pivot.x,
                        anchoredPosition.y + change.y * pivot.y};
}

namespace {
// A canvas at the top of the UI is screen-sized, as the engine drives it.
bool IsRootCanvas(const RectTransform& r) {
    return r.parentRect() == nullptr && r.gameObject()->GetComponent<Canvas>() != nullptr;
}

Vector2 ParentSize(const RectTransform& r) {
    if (RectTransform* p = r.parentRect()) return p->rect().size();
    return {static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
}
}  // namespace

Rect RectTransform::rect() const {
    if (IsRootCanvas(*this)) {
        const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
        // The origin is the pivot, so a centred pivot gives corners at minus and plus half the
        // size.
        return {-pivot.x * w, -pivot.y * h, w, h};
    }
    Vector2 parent = ParentSize(*this);
    // sizeDelta is added to the anchored span: a parent 800 wide with anchors 0 and 1 and a delta
    // of -20 gives 780; equal anchors leave the delta alone.
    float w = parent.x * (anchorMax.x - anchorMin.x) + sizeDelta.x;
    float h = parent.y * (anchorMax.y - anchorMin.y) + sizeDelta.y;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

namespace {
// Where the anchors put the pivot when the anchored position is zero, in the parent's space.
Vector2 AnchorReference(const RectTransform& r) {
    Rect parent{0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
    if (RectTransform* p = r.parentRect()) parent = p->rect();
    const float ax = r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x;
    const float ay = r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y;
    return {parent.x + parent.width * ax, parent.y + parent.height * ay};
}
}  // namespace

Vector3 RectTransform::localPosition() const {
    const Vector2 ref = AnchorReference(*this);
    return {ref.x + anchoredPosition.x, ref.y + anchoredPosition.y, 0.0f};
}

// Inverse of localPosition(); z is dropped.
void RectTransform::SetLocalPosition(const Vector3& value) {
    const Vector2 ref = AnchorReference(*this);
    anchoredPosition = {value.x - ref.x, value.y - ref.y};
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                              const Camera*, Vector2& localPoint) {
    const Rect r = UI::ScreenRect(rect);
    localPoint = {screenPoint.x - (r.x + r.width * rect.pivot.x), screenPoint.y - (r.y + r.height * rect.pivot.y)};
    return true;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Vector2 parent = ParentSize(*this);
    // Solves the formula in rect() for sizeDelta. A root canvas keeps its screen size regardless,
    // since rect() ignores sizeDelta there.
    sizeDelta[i] = size - parent[i] * (anchorMax[i] - anchorMin[i]);
}

}  // namespace engine

/*
 * Turns pointer, wheel, text and key input into calls on widgets: presses, clicks, drags, slider
 * moves, scrolling, hover and text editing. PointerDown chooses the targets of a gesture and keeps
 * them in one static State; PointerMove acts on them, or updates hover while nothing is held;
 * PointerUp ends the gesture and may click. Targets are found by a raycast followed by a walk up
 * the parents of the object hit. Callbacks can destroy objects, so State holds Ref handles that
 * are tested again afterwards. Text and keys go to the focused input field.
 */
#include "engine/EventSystem.h"

#include <cmath>

#include "UILayout.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Dropdown.h"
#include "engine/EventTrigger.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/InputField.h"
#include "engine/PointerEvents.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "engine/Window.h"

namespace engine {

namespace {

struct State {
    Ref<GameObject> pressed;     // the widget object that took the press
    Ref<Selectable> pressedSelectable;
    Ref<ScrollRect> dragScroll;  // nearest scroll view above the press
    Ref<MonoBehaviour> dragHandler;  // or a nearer drag handler, which then takes the drag
    Ref<GameObject> hoverObject;     // the hover handlers' object under the pointer
    Ref<Slider> slider;          // the slider being moved
    Ref<InputField> focus;
    Ref<Selectable> hover;
    // downAt stays fixed for the whole gesture, so the drag threshold and scrolling measure from
    // the press; last follows the pointer and yields the delta between events.
    Vector2 downAt, last;
    Vector2 scrollStart;
    bool down = false, dragging = false;
    bool inside = false;  // the pointer is over the pressed widget
};

State& S() {
    static State s;
    return s;
}

// The nearest object at or above `go` with a widget that takes presses.
GameObject* PressTarget(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        GameObject* o = t->gameObject();
        // Only enabled() is asked, so a widget that is enabled but not interactable still takes
        // the press and keeps it from a widget above.
        for (auto* s : o->GetComponents<Selectable>())
            if (s->enabled()) return o;
        for (auto* e : o->GetComponents<EventTrigger>())
            if (e->enabled()) return o;
    }
    return nullptr;
}

// Finds the first enabled behaviour on the object that implements I. The owner is handed back as
// well because a Ref can hold the behaviour but the interface pointer alone can't be kept that
// way; it is left untouched when nothing is found.
template <class I> I* HandlerOf(GameObject* o, MonoBehaviour** owner = nullptr) {
    for (auto* b : o->GetComponents<MonoBehaviour>()) {
        if (!b->enabled()) continue;
        if (auto* h = dynamic_cast<I*>(b)) {
            if (owner) *owner = b;
            return h;
        }
    }
    return nullptr;
}

// The nearest scroll view or drag handler above `go`; only one of the two is set.
void DragTargetAbove(GameObject* go, ScrollRect*& scroll, MonoBehaviour*& handler) {
    scroll = nullptr;
    handler = nullptr;
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        GameObject* o = t->gameObject();
        // Tested before the drag handler, so a scroll view wins when both are on the same object,
        // while a handler on a nearer object wins over a scroll view further up.
        for (auto* s : o->GetComponents<ScrollRect>())
            if (s->isActiveAndEnabled()) {
                scroll = s;
                return;
            }
        if (o->activeInHierarchy() && HandlerOf<IDragHandler>(o, &handler)) return;
    }
}

PointerEventData EventData(GameObject* on, const Vector2& p, const Vector2& pressAt, const Vector2& previous) {
    PointerEventData data;
    data.position = p;
    data.pressPosition = pressAt;
    data.delta = {p.x - previous.x, p.y - previous.y};
    // A camera is filled in only for canvases that aren't drawn as a screen overlay.
    if (Canvas* canvas = on ? on->GetComponentInParent<Canvas>() : nullptr;
        canvas && canvas->renderMode != Canvas::RenderMode::ScreenSpaceOverlay)
        data.pressEventCamera = canvas->worldCamera.get();
    return data;
}

ScrollRect* ScrollAbove(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (auto* s : t->gameObject()->GetComponents<ScrollRect>())
            if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

// Returns how many pixels of the content don't fit the view: content 500 high in a view 300 high
// gives 200. The result is zero or negative when everything fits, and callers test for > 0 before
// they divide by it. Without a viewport, the scroll object's own rectangle is the view.
Vector2 Hidden(ScrollRect& scroll) {
    RectTransform* view = scroll.viewport ? scroll.viewport.get() : scroll.gameObject()->GetComponent<RectTransform>();
    if (!view || !scroll.content) return {0, 0};
    const Rect v = UI::ScreenRect(*view), c = UI::ScreenRect(*scroll.content);
    return {c.width - v.width, c.height - v.height};
}

void MoveSlider(Slider& slider, const Vector2& p) {
    auto* rt = slider.gameObject()->GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = UI::ScreenRect(*rt);
    const bool horizontal = slider.direction == Slider::Direction::LeftToRight ||
                            slider.direction == Slider::Direction::RightToLeft;
    // The lower limit of 1 pixel prevents a division by zero on a collapsed slider.
    float t = horizontal ? (p.x - r.xMin()) / std::max(1.0f, r.width) : (p.y - r.yMin()) / std::max(1.0f, r.height);
    // These two directions count from the far end. For a range of 0 to 10 on a slider from x 100
    // to 300, a pointer at 150 gives t 0.25 and the value 2.5, or 0.75 and 7.5 for RightToLeft.
    if (slider.direction == Slider::Direction::RightToLeft || slider.direction == Slider::Direction::TopToBottom)
        t = 1.0f - t;
    t = std::clamp(t, 0.0f, 1.0f);
    slider.Drag(slider.minValue + t * (slider.maxValue - slider.minValue));
}

// The caret from a press inside a field's text.
void PlaceCaret(InputField& field, const Vector2& p) {
    if (!field.textComponent) return;
    auto* rt = field.textComponent->gameObject()->GetComponent<RectTransform>();
    if (!rt) return;
    ui::TextLayout layout = ui::LayoutText(field.text(), *field.textComponent, UI::ScreenRect(*rt));
    field.SetCaret(layout.OffsetAt(p.x, p.y, static_cast<int>(field.text().size())));
}

GameObject* HoverTarget(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        GameObject* o = t->gameObject();
        if (HandlerOf<IPointerEnterHandler>(o) || HandlerOf<IPointerExitHandler>(o)) return o;
    }
    return nullptr;
}

void UpdateHoverHandlers(const Vector2& p, GameObject* hit) {
    State& s = S();
    GameObject* now = HoverTarget(hit);
    // Moving between children of the same hover object sends neither exit nor enter.
    if (s.hoverObject.get() == now) return;
    const PointerEventData data = EventData(now, p, s.downAt, s.last);
    if (Ref<GameObject> old = s.hoverObject) {
        // Cleared before the exit handlers run, so one that leads back here doesn't send a second
        // exit.
        s.hoverObject = nullptr;
        for (auto* b : old->GetComponents<MonoBehaviour>())
            if (auto* h = dynamic_cast<IPointerExitHandler*>(b); h && b->enabled()) h->OnPointerExit(data);
    }
    if (!now) return;
    Ref<GameObject> entered(now);
    s.hoverObject = entered;
    for (auto* b : entered->GetComponents<MonoBehaviour>())
        if (auto* h = dynamic_cast<IPointerEnterHandler*>(b); h && b->enabled()) h->OnPointerEnter(data);
}

void UpdateHover(const Vector2& p) {
    State& s = S();
    GameObject* hit = EventSystem::PointerTarget(p);
    UpdateHoverHandlers(p, hit);
    GameObject* target = PressTarget(hit);
    Selectable* sel = target ? target->GetComponent<Selectable>() : nullptr;
    // Only the hover flag changes; the pressed flag is passed back as it was.
    if (s.hover && s.hover.get() != sel) s.hover->SetPointerState(false, s.hover->isPointerDown());
    s.hover = sel;
    if (sel) sel->SetPointerState(true, sel->isPointerDown());
}

// An open dropdown list takes the press before anything else: a row picks, anywhere else closes.
bool PressOnList(const Vector2& p) {
    ui::Pass pass;
    ui::Collect(pass);
    if (pass.dropdowns.empty()) return false;
    for (auto& list : pass.dropdowns) {
        for (std::size_t i = 0; i < list.rows.size(); ++i) {
            if (list.rows[i].Contains(p)) {
                Dropdown* d = list.dropdown;
                // Closed before the choice is applied, so code that runs on the selection finds
                // the list hidden. The row number serves as the option index.
                d->Hide();
                d->Select(static_cast<int>(i));
                return true;
            }
        }
    }
    // A press outside the rows closes every open list and is still used up, so the widget below
    // doesn't react to it.
    for (auto& list : pass.dropdowns) list.dropdown->Hide();
    return true;
}

}  // namespace

GameObject* EventSystem::PointerTarget(const Vector2& position) {
    Graphic* g = UI::Raycast(position);
    return g ? g->gameObject() : nullptr;
}

InputField* EventSystem::focused() {
    State& s = S();
    // This getter also tidies up: a field that lost its own focus or was disabled since the last
    // call is released here, and text input is switched off with it.
    if (s.focus && (!s.focus->isFocused() || !s.focus->isActiveAndEnabled())) {
        s.focus->DeactivateInputField();
        s.focus = nullptr;
        Window::SetTextInput(false, Rect());
    }
    return s.focus.get();
}

void EventSystem::SetFocus(InputField* field) {
    State& s = S();
    InputField* current = focused();
    if (current == field) return;
    if (current) {
        current->DeactivateInputField();
        // Cleared before EndEdit, so code run from there that asks for the focus finds none.
        s.focus = nullptr;
        current->EndEdit();
    }
    if (field) {
        field->ActivateInputField();
        // The field decides whether activation worked. If it refuses, nothing has the focus and
        // text input is switched off below.
        if (field->isFocused()) s.focus = field;
    }
    Rect area;
    if (s.focus) {
        if (auto* rt = s.focus->gameObject()->GetComponent<RectTransform>()) area = UI::ScreenRect(*rt);
    }
    Window::SetTextInput(s.focus != nullptr, area);
}

void EventSystem::PointerDown(const Vector2& p) {
    State& s = S();
    s.down = true;
    s.dragging = false;
    s.downAt = s.last = p;
    s.pressed = nullptr;
    s.pressedSelectable = nullptr;
    s.slider = nullptr;
    s.dragScroll = nullptr;
    s.dragHandler = nullptr;
    if (PressOnList(p)) {
        // With the press used up by the list, later moves count as hover and PointerUp returns at
        // once.
        s.down = false;
        return;
    }
    GameObject* hit = PointerTarget(p);
    GameObject* target = PressTarget(hit);
    InputField* field = target ? target->GetComponent<InputField>() : nullptr;
    // A press anywhere but on a usable input field ends the current edit. When it does land on
    // one, SetFocus(field) further down makes the switch.
    if (!field || !field->IsInteractable()) SetFocus(nullptr);
    ScrollRect* scroll = nullptr;
    MonoBehaviour* handler = nullptr;
    // Starts from the object hit, not from the press target, and comes before the return below, so
    // a scroll view can also be dragged by content that has no widget.
    DragTargetAbove(hit, scroll, handler);
    if (scroll) {
        s.dragScroll = scroll;
        s.scrollStart = scroll->normalizedPosition();
    }
    s.dragHandler = handler;
    if (!target) return;
    s.pressed = target;
    s.inside = true;
    for (auto* e : target->GetComponents<EventTrigger>()) e->PointerDown();
    if (!s.pressed) return;  // a callback destroyed it
    if (Selectable* sel = target->GetComponent<Selectable>()) {
        s.pressedSelectable = sel;
        sel->SetPointerState(true, true);
    }
    // The slider jumps to the pointer at the press, before any move.
    if (Slider* slider = target->GetComponent<Slider>(); slider && slider->IsInteractable()) {
        s.slider = slider;
        MoveSlider(*slider, p);
    }
    if (field && field->IsInteractable()) {
        SetFocus(field);
        PlaceCaret(*field, p);
    }
}

void EventSystem::PointerMove(const Vector2& p) {
    State& s = S();
    const Vector2 previous = s.last;
    s.last = p;
    if (!s.down) {
        UpdateHover(p);
        return;
    }
    if (s.pressed) {
        // Compares press targets and not the objects hit, so moving onto a child of the pressed
        // widget still counts as inside.
        const bool inside = PressTarget(PointerTarget(p)) == s.pressed.get();
        if (inside != s.inside) {
            s.inside = inside;
            Ref<GameObject> pressed = s.pressed;
            for (auto* e : pressed->GetComponents<EventTrigger>()) inside ? e->PointerEnter() : e->PointerExit();
            if (!s.down) return;  // a callback ended the press
        }
    }
    // A held slider uses up the move, so a scroll view around it doesn't start to drag.
    if (s.slider) {
        MoveSlider(*s.slider, p);
        return;
    }
    if (!s.dragging) {
        const float dx = p.x - s.downAt.x, dy = p.y - s.downAt.y;
        // A shorter move still counts as a click: with dx 3 and dy 4 the distance is 5. Without a
        // drag target, dragging stays false however far the pointer goes, so a release on the same
        // widget can still click.
        if (std::sqrt(dx * dx + dy * dy) < pixelDragThreshold || (!s.dragScroll && !s.dragHandler)) return;
        s.dragging = true;  // no click after this
        if (s.pressedSelectable) s.pressedSelectable->SetPointerState(false, false);
        if (Ref<MonoBehaviour> handler = s.dragHandler) {
            if (auto* h = dynamic_cast<IDragHandler*>(handler.get()))
                h->OnBeginDrag(EventData(handler->gameObject(), p, s.downAt, previous));
        } else {
            Ref<ScrollRect> scroll = s.dragScroll;
            scroll->OnBeginDrag();
            // OnBeginDrag may have destroyed the scroll view.
            if (!scroll) return;
        }
    }
    if (Ref<MonoBehaviour> handler = s.dragHandler) {
        if (auto* h = dynamic_cast<IDragHandler*>(handler.get()))
            h->OnDrag(EventData(handler->gameObject(), p, s.downAt, previous));
        return;
    }
    if (!s.dragScroll) return;
    (void)previous;
    ScrollRect& scroll = *s.dragScroll;
    const Vector2 hidden = Hidden(scroll);
    // An axis that is locked or has nothing hidden keeps its current position. With 200 pixels
    // hidden, a start of 0.5 and a pointer 50 pixels further along, the other case gives 0.5 - 50
    // / 200 = 0.25. Measuring from the press keeps errors from adding up over many moves.
    Vector2 next = scroll.normalizedPosition();
    // The content follows the pointer.
    if (scroll.horizontal && hidden.x > 0) next.x = s.scrollStart.x - (p.x - s.downAt.x) / hidden.x;
    if (scroll.vertical && hidden.y > 0) next.y = s.scrollStart.y - (p.y - s.downAt.y) / hidden.y;
    scroll.SetNormalizedPosition(next);
}

void EventSystem::PointerUp(const Vector2& p) {
    State& s = S();
    if (!s.down) return;
    s.down = false;
    // The press is moved into locals and cleared from the state first, so callbacks below don't
    // find it still in progress.
    Ref<GameObject> pressed = s.pressed;
    Ref<ScrollRect> dragScroll = s.dragScroll;
    s.pressed = nullptr;
    s.slider = nullptr;
    s.dragScroll = nullptr;
    if (dragScroll && s.dragging) dragScroll->OnEndDrag();
    if (Ref<MonoBehaviour> handler = s.dragHandler; handler && s.dragging) {
        s.dragHandler = nullptr;
        if (auto* h = dynamic_cast<IDragHandler*>(handler.get()))
            h->OnEndDrag(EventData(handler->gameObject(), p, s.downAt, s.last));
    }
    s.dragHandler = nullptr;
    if (s.pressedSelectable) s.pressedSelectable->SetPointerState(false, false);
    s.pressedSelectable = nullptr;
    if (!pressed) return;
    // Sent even if the pointer was released elsewhere; only the clicks below depend on the place.
    for (auto* e : pressed->GetComponents<EventTrigger>()) e->PointerUp();
    // A drag never ends in a click.
    if (!pressed || s.dragging) return;
    if (PressTarget(PointerTarget(p)) != pressed.get()) return;
    // Each click may destroy the object, so pressed is tested again before the next widget type is
    // tried.
    if (auto* b = pressed->GetComponent<Button>()) b->Click();
    if (!pressed) return;
    if (auto* t = pressed->GetComponent<Toggle>()) t->Click();
    if (!pressed) return;
    if (auto* d = pressed->GetComponent<Dropdown>()) d->Show();
    // Reached only on the click path; after the early returns, hover waits for the next
    // PointerMove.
    UpdateHover(p);
}

void EventSystem::Wheel(const Vector2& p, const Vector2& delta) {
    ScrollRect* scroll = ScrollAbove(PointerTarget(p));
    if (!scroll) return;
    const Vector2 hidden = Hidden(*scroll);
    constexpr float kPixelsPerNotch = 40.0f;
    Vector2 next = scroll->normalizedPosition();
    // Dividing by the hidden size turns pixels into a share of the scroll range. One notch at
    // sensitivity 1 with 200 pixels hidden moves the position by 40 / 200 = 0.2. Vertical adds and
    // horizontal subtracts.
    if (scroll->vertical && hidden.y > 0) next.y += delta.y * kPixelsPerNotch * scroll->scrollSensitivity / hidden.y;
    if (scroll->horizontal && hidden.x > 0) next.x -= delta.x * kPixelsPerNotch * scroll->scrollSensitivity / hidden.x;
    scroll->SetNormalizedPosition(next);
}

void EventSystem::TextInput(const std::string& utf8) {
    if (InputField* f = focused()) f->Insert(utf8);
}

void EventSystem::Composition(const std::string& utf8) {
    if (InputField* f = focused()) f->SetComposition(utf8);
}

void EventSystem::Key(KeyCode key, bool shift, bool control) {
    InputField* f = focused();
    if (!f) return;
    switch (key) {
        case KeyCode::Backspace: f->Backspace(); break;
        case KeyCode::Delete: f->DeleteForward(); break;
        case KeyCode::LeftArrow: f->MoveCaret(-1, shift); break;
        case KeyCode::RightArrow: f->MoveCaret(1, shift); break;
        case KeyCode::Home: f->SetCaret(0, shift); break;
        case KeyCode::End: f->SetCaret(static_cast<int>(f->text().size()), shift); break;
        // Ends the edit through SetFocus, which also calls EndEdit and turns text input off.
        case KeyCode::Return: SetFocus(nullptr); break;
        case KeyCode::A:
            if (control) f->SelectAll();
            break;
        case KeyCode::C:
        case KeyCode::X:
            // Without a selection, copy and cut leave the clipboard as it is.
            if (control && !f->selectedText().empty()) {
                Window::SetClipboardText(f->selectedText());
                if (key == KeyCode::X) f->Insert("");
            }
            break;
        case KeyCode::V:
            if (control) f->Insert(Window::GetClipboardText());
            break;
        default: break;
    }
}

// Drops the gesture, hover and focus without calling EndEdit or the hover exit and pointer-up
// handlers.
void EventSystem::Reset() {
    State& s = S();
    if (s.focus) s.focus->DeactivateInputField();
    s = State{};
}

}  // namespace engine

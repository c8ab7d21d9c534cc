/*
 * Lays out and colours the login screen and the chat screen in code. Login and Sample look up
 * objects by name under the canvas, and an expected object that is not found is generally skipped,
 * while captions, labels and marks are created when missing. The work goes through a few helpers
 * that set a rectangle, a background and a text style, and larger ones that combine these for
 * buttons, fields, toggles, sliders and dropdowns. Because components and children are looked up
 * before they are added, a second run restyles the same objects. Offsets are measured upward, so
 * distances from a top edge appear as negative y.
 */
#include "scenes/Layout.h"

#include <string>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Dropdown.h"
#include "engine/Slider.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Text;
using engine::TextAnchor;
using engine::Vector2;

namespace SceneLayout {

namespace {

// The shared palette: ink for body text, muted for hints and quiet buttons, accent for main
// actions and marks, field for input boxes and neutral buttons, error for the error text and the
// news dot.
const Color kInk{0.15f, 0.15f, 0.18f, 1};
const Color kMuted{0.55f, 0.55f, 0.6f, 1};
const Color kAccent{0.25f, 0.52f, 0.96f, 1};
const Color kField{0.94f, 0.95f, 0.97f, 1};
const Color kError{0.86f, 0.2f, 0.2f, 1};

// Returns null for a null parent as well as for a missing child, so callers need one check after a
// chain of lookups.
GameObject* Child(GameObject* parent, const std::string& path) {
    if (!parent) return nullptr;
    engine::Transform* t = parent->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

// Reuses a component that is already there, so settings this code does not touch survive. The
// object must not be null.
template <class T>
T* Ensure(GameObject* go) {
    if (T* c = go->GetComponent<T>()) return c;
    return go->AddComponent<T>();
}

// The lookup comes first so that repeated calls do not pile up children of the same name. Unlike
// Child, it needs a parent that is not null.
GameObject* EnsureChild(GameObject* parent, const std::string& name) {
    if (GameObject* c = Child(parent, name)) return c;
    return GameObject::Create(name, parent->transform());
}

// Anchored at (ax, ay) of the parent, its pivot there, moved by (x, y), sized w x h.
RectTransform* Place(GameObject* go, Vector2 anchor, Vector2 pivot, Vector2 pos, Vector2 size) {
    auto* rt = Ensure<RectTransform>(go);
    // With both anchors at one point, sizeDelta is the size itself. Anchor and pivot {0, 1} with
    // position {24, -24} put the top left corner 24 right of and 24 below the parent's.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

// Stretched between the anchors, inset by the offsets (left, bottom) and (right, top).
RectTransform* Stretch(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin = {0, 0},
                       Vector2 offsetMax = {0, 0}) {
    auto* rt = Ensure<RectTransform>(go);
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = {0.5f, 0.5f};
    // Position and size are cleared before the offsets are set, so nothing from an earlier layout
    // remains in the result.
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {0, 0};
    rt->SetOffsetMin(offsetMin);
    rt->SetOffsetMax(offsetMax);
    return rt;
}

// Covers the parent with equal margins on opposite sides; the right and top offsets point inward
// and are therefore negated. An inset of {20, 0} leaves 20 at the left and right and nothing above
// or below.
void Fill(GameObject* go, Vector2 inset = {0, 0}) { Stretch(go, {0, 0}, {1, 1}, inset, {-inset.x, -inset.y}); }

// Returns the image so that callers can link it to a control or turn off its raycasts.
engine::Image* Background(GameObject* go, Color c) {
    auto* image = Ensure<engine::Image>(go);
    image->color = c;
    return image;
}

Text* Label(GameObject* go, int size, Color c, TextAnchor align) {
    auto* t = Ensure<Text>(go);
    t->fontSize = size;
    t->color = c;
    t->alignment = align;
    // Text does not catch pointer events, so a press on a label reaches the control behind it.
    t->raycastTarget = false;
    return t;
}

// A button's face and its label ("Text" child, made when missing).
void StyleButton(GameObject* go, Color face, Color ink, int size) {
    auto* button = go->GetComponent<engine::Button>();
    auto* image = Background(go, face);
    // An object without a Button still gets its face and label; just this link is left out.
    if (button) button->targetGraphic = image;
    GameObject* label = EnsureChild(go, "Text");
    // Leaves 8 units free at each side of the label. Its wording is left to the caller.
    Fill(label, {8, 0});
    Label(label, size, ink, TextAnchor::MiddleCenter);
}

// A field's box, its text and its placeholder.
void StyleField(GameObject* go, const std::string& hint, int size) {
    auto* field = go->GetComponent<engine::InputField>();
    auto* image = Background(go, kField);
    // Without an InputField the box colour is all that is applied, and no children are made.
    if (!field) return;
    field->targetGraphic = image;
    field->colors.highlightedColor = Color(0.97f, 0.98f, 1.0f, 1);
    GameObject* text = EnsureChild(go, "Text");
    Fill(text, {20, 0});
    Text* t = Label(text, size, kInk, TextAnchor::MiddleLeft);
    // Lets long input run on in one line instead of wrapping inside the box.
    t->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    // Copies the field's present content into the label, so text entered before the layout ran is
    // not lost from view.
    t->text = field->text();
    field->textComponent = t;
    GameObject* ph = EnsureChild(go, "Placeholder");
    Fill(ph, {20, 0});
    Text* p = Label(ph, size, kMuted, TextAnchor::MiddleLeft);
    p->text = hint;
    field->placeholder = p;
}

// A card in the middle of the screen.
void Card(GameObject* go, float w, float h) {
    Place(go, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {w, h});
    Background(go, Color(1, 1, 1, 0.97f));
}

void StyleToggle(GameObject* go) {
    auto* box = Background(go, Color(0.8f, 0.82f, 0.86f, 1));
    GameObject* check = EnsureChild(go, "Checkmark");
    Fill(check, {8, 8});
    auto* mark = Background(check, kAccent);
    // The mark lies over the box, so it gives up raycasts and presses land on the box.
    mark->raycastTarget = false;
    if (auto* t = go->GetComponent<engine::Toggle>()) {
        // The box is the graphic the control reacts with, the mark the one that stands for its
        // state.
        t->targetGraphic = box;
        t->graphic = mark;
    }
}

void StyleSlider(GameObject* go) {
    auto* slider = go->GetComponent<engine::Slider>();
    Background(go, Color(0.85f, 0.87f, 0.9f, 1));
    GameObject* fill = EnsureChild(go, "Fill");
    // Anchored over the left half of the track, which agrees with the handle placed at its middle
    // below.
    Stretch(fill, {0, 0}, {0.5f, 1});
    Background(fill, kAccent)->raycastTarget = false;
    GameObject* handle = EnsureChild(go, "Handle");
    Place(handle, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {28, 40});
    Background(handle, Color(1, 1, 1, 1))->raycastTarget = false;
    if (slider) {
        // These lookups find their components because Stretch, Place and Background have just
        // ensured them.
        slider->fillRect = fill->GetComponent<RectTransform>();
        slider->handleRect = handle->GetComponent<RectTransform>();
        slider->targetGraphic = handle->GetComponent<engine::Image>();
    }
}

void StyleDropdown(GameObject* go, int size) {
    auto* d = go->GetComponent<engine::Dropdown>();
    auto* image = Background(go, kField);
    GameObject* label = EnsureChild(go, "Label");
    Fill(label, {16, 0});
    Text* t = Label(label, size, kInk, TextAnchor::MiddleLeft);
    if (d) {
        d->targetGraphic = image;
        d->captionText = t;
        // Comes after captionText is linked, so the refresh can work with the new caption.
        d->RefreshShownValue();
    }
}

// A labelled row: the name on the left, the control on the right of a column.
void Row(GameObject* card, GameObject* go, const std::string& label, float x, float y, float w) {
    // The caption is a child of the card, not of the control, and is named after the control:
    // "NpcFace" gets "NpcFaceLabel". A rerun finds it by that name.
    GameObject* caption = EnsureChild(card, go->name + "Label");
    // y counts downward from the top of the card. The caption takes 45% of the width and the
    // widest control 50%, which leaves a gap: 136.8 and 152 of 304.
    Place(caption, {0, 1}, {0, 1}, {x, -y}, {w * 0.45f, 48});
    Label(caption, 24, kInk, TextAnchor::MiddleLeft)->text = label;
    if (go->GetComponent<engine::Toggle>()) {
        // Anchored left but with its pivot at the right, so x + w is the control's right edge: 24
        // + 304 = 328. The extra 4 centres a 40-high box in a 48-high row; the slider below uses
        // 14 for its height of 20.
        Place(go, {0, 1}, {1, 1}, {x + w, -y - 4}, {40, 40});
        StyleToggle(go);
    } else if (go->GetComponent<engine::Slider>()) {
        Place(go, {0, 1}, {1, 1}, {x + w, -y - 14}, {w * 0.5f, 20});
        StyleSlider(go);
    } else if (go->GetComponent<engine::Dropdown>()) {
        Place(go, {0, 1}, {1, 1}, {x + w, -y}, {w * 0.5f, 48});
        StyleDropdown(go, 22);
    } else {
        // A control of another kind is placed but keeps its own look.
        Place(go, {0, 1}, {1, 1}, {x + w, -y}, {w * 0.5f, 48});
    }
}

void Settings(GameObject* panel) {
    // Two columns of seven rows: 680 x 560 fits both a portrait width and a landscape height.
    Card(panel, 680, 560);
    GameObject* title = EnsureChild(panel, "Title");
    Place(title, {0.5f, 1}, {0.5f, 1}, {0, -16}, {400, 50});
    Label(title, 32, kInk, TextAnchor::MiddleCenter)->text = "设置";
    // The order of this list decides the cells: the first seven controls found fill the left
    // column, the others the right one.
    const std::pair<const char*, const char*> rows[] = {
        {"AutoStartChat", "自动开始聊天"}, {"AutoSceneChat", "场景聊天"},    {"DisplayActPoint", "显示互动点"},
        {"AudioQuickDisplay", "语音快捷栏"}, {"NpcTouchInteract", "触摸互动"}, {"NpcFace", "表情"},
        {"NpcEventTriggle", "事件触发"},    {"NpcVoiceSlider", "角色音量"},    {"BgVoiceSlider", "背景音量"},
        {"QualityDropdown", "画质"},        {"LightDropdown", "灯光"},         {"FpsDropdown", "帧率"}};
    int i = 0;
    for (const auto& [name, label] : rows) {
        GameObject* go = Child(panel, name);
        // i is not advanced here, so the controls after a missing one move up and leave no gap.
        if (!go) continue;
        // The left column spans 24 .. 328 and the right one 352 .. 656, which leaves 24 at both
        // card edges and between them. The control with i = 7 starts the right column at y = 80.
        const float x = i < 7 ? 24.0f : 352.0f;
        const float y = 80.0f + 60.0f * static_cast<float>(i % 7);
        Row(panel, go, label, x, y, 304);
        ++i;
    }
    if (GameObject* group = Child(panel, "RenderType")) {
        // Fixed in the sixth row of the right column, y = 380. With all twelve controls present,
        // the right column uses five rows and ends just above it.
        Place(group, {0, 1}, {0, 1}, {352, -(80.0f + 60.0f * 5)}, {304, 48});
        GameObject* caption = EnsureChild(panel, "RenderTypeLabel");
        Place(caption, {0, 1}, {0, 1}, {352, -(80.0f + 60.0f * 5)}, {130, 48});
        Label(caption, 24, kInk, TextAnchor::MiddleLeft)->text = "渲染";
        int k = 0;
        for (const auto& [name, label] : {std::pair{"Default", "标准"}, std::pair{"HQ", "高清"}}) {
            if (GameObject* t = Child(group, name)) {
                // The toggles start 140 into the group, past the 130-wide caption that lies over
                // its left end.
                Place(t, {0, 0.5f}, {0, 0.5f}, {140.0f + 84.0f * k, 0}, {36, 36});
                StyleToggle(t);
                GameObject* l = EnsureChild(t, "Label");
                // Hangs the label 4 units off the toggle's right edge. Toggle, gap and label take
                // 36 + 4 + 44 = 84, which is the step between toggles.
                Place(l, {1, 0.5f}, {0, 0.5f}, {4, 0}, {44, 36});
                Label(l, 22, kInk, TextAnchor::MiddleLeft)->text = label;
            }
            // Counts missing toggles too, so "HQ" keeps its place at 224 even without "Default".
            ++k;
        }
    }
    if (GameObject* close = Child(panel, "CloseButton")) {
        Place(close, {0.5f, 0}, {0.5f, 0}, {0, 20}, {240, 64});
        StyleButton(close, kAccent, Color(1, 1, 1, 1), 28);
    }
}

void UserCentre(GameObject* panel) {
    Card(panel, 560, 520);
    float y = 40;
    for (const char* name : {"NickName", "NickNameOut", "Integral", "Level"}) {
        if (GameObject* go = Child(panel, name)) {
            Place(go, {0, 1}, {0, 1}, {40, -y}, {480, 50});
            // Sets the style alone; the text already in these lines stays as it is.
            Label(go, 28, kInk, TextAnchor::MiddleLeft);
        }
        // Advances for missing lines as well, so each name has a fixed height: 40, 100, 160 and
        // 220 below the top.
        y += 60;
    }
    float x = 40;
    for (const char* name : {"EditNameButton", "LogoutButton", "CloseButton"}) {
        if (GameObject* go = Child(panel, name)) {
            Place(go, {0, 0}, {0, 0}, {x, 40}, {150, 72});
            StyleButton(go, kField, kAccent, 26);
        }
        // Buttons of 150 with gaps of 15 start at 40, 205 and 370. The last ends at 520, which
        // leaves the same margin of 40 on both sides of the 560 card.
        x += 165;
    }
}

void Dialog(GameObject* go) {
    Card(go, 560, 420);
    if (GameObject* m = Child(go, "Message")) {
        // A band across the card from 30 to 180 below its top edge, 40 in from the sides.
        Stretch(m, {0, 1}, {1, 1}, {40, -180}, {-40, -30});
        Label(m, 28, kInk, TextAnchor::MiddleCenter);
    }
    if (GameObject* in = Child(go, "CodeInput")) {
        Place(in, {0.5f, 0}, {0.5f, 0}, {0, 130}, {480, 80});
        StyleField(in, "", 28);
    }
    if (GameObject* d = Child(go, "Options")) {
        // The same spot as CodeInput, 130 above the bottom edge, so the two cover each other if
        // both are shown.
        Place(d, {0.5f, 0}, {0.5f, 0}, {0, 130}, {480, 64});
        StyleDropdown(d, 26);
    }
    if (GameObject* c = Child(go, "Cancel")) {
        Place(c, {0, 0}, {0, 0}, {40, 30}, {220, 80});
        StyleButton(c, kField, kInk, 30);
    }
    if (GameObject* c = Child(go, "Confirm")) {
        // Mirrors the cancel button from the other corner: 40 .. 260 and 300 .. 520 on a card 560
        // wide.
        Place(c, {1, 0}, {1, 0}, {-40, 30}, {220, 80});
        StyleButton(c, kAccent, Color(1, 1, 1, 1), 30);
    }
}

// The top bar: the avatar on the left, round buttons on the right.
void TopBar(GameObject* canvas) {
    if (GameObject* avatar = Child(canvas, "UserAvatar")) {
        Place(avatar, {0, 1}, {0, 1}, {24, -24}, {300, 100});
        if (GameObject* a = Child(avatar, "Avatar")) {
            Place(a, {0, 0.5f}, {0, 0.5f}, {0, 0}, {100, 100});
            Background(a, Color(0.85f, 0.88f, 0.95f, 1));
        }
        if (GameObject* f = Child(avatar, "Frame")) {
            Place(f, {0, 0.5f}, {0, 0.5f}, {0, 0}, {100, 100});
            // Alpha 0 makes the frame invisible while the image itself stays in place.
            Background(f, Color(1, 1, 1, 0));
        }
        if (GameObject* n = Child(avatar, "Name")) {
            Place(n, {0, 0.5f}, {0, 0.5f}, {112, 0}, {150, 60});
            // Label has just turned raycasts off; the name turns them on again so that it can
            // receive presses.
            Label(n, 28, Color(1, 1, 1, 1), TextAnchor::MiddleLeft)->raycastTarget = true;
        }
    }
    // The right edge of the next button, counted from the right side of the canvas. It moves left
    // by 100 per button: 92 for the button and 8 for the gap.
    float x = -24;
    auto button = [&](GameObject* go, const char* label) {
        // Returning before x changes means that a missing button takes up no room in the bar.
        if (!go) return;
        Place(go, {1, 1}, {1, 1}, {x, -36}, {92, 76});
        StyleButton(go, Color(1, 1, 1, 0.85f), kAccent, 26);
        // StyleButton has made the "Text" child and its Text component, so the lookup succeeds. A
        // label that already has wording keeps it.
        if (auto* t = Child(go, "Text")->GetComponent<Text>(); t->text.empty()) t->text = label;
        x -= 100;
    };
    button(Child(canvas, "SettingButton"), "设置");
    if (GameObject* sign = Child(canvas, "UserSign")) {
        // The holder takes the current slot before the call below moves x on for its button.
        Place(sign, {1, 1}, {1, 1}, {x, -36}, {92, 76});
        button(Child(sign, "SignButton"), "签到");
        // The call above placed the button by bar coordinates, which do not apply inside the
        // holder. Filling the holder afterwards corrects this, so it has to come second.
        if (GameObject* b = Child(sign, "SignButton")) Fill(b);
    }
    if (GameObject* news = Child(canvas, "NewsButton")) {
        button(news, "公告");
        if (GameObject* dot = Child(news, "TipsImage")) {
            // Centred on a point 8 in from the top right corner of the news button, because its
            // pivot is its own middle.
            Place(dot, {1, 1}, {0.5f, 0.5f}, {-8, -8}, {18, 18});
            Background(dot, kError)->raycastTarget = false;
        }
        if (GameObject* tips = Child(news, "TipsText")) Fill(tips);
    }
    button(Child(canvas, "FeedbackButton"), "反馈");
}

}  // namespace

void Login(GameObject* canvas) {
    GameObject* panel = Child(canvas, "LoginPanel");
    // Without the login panel nothing is created or changed.
    if (!panel) return;
    // A card of 600 x 680 in the middle: it fits the width of a portrait phone and the height
    // of a landscape one.
    Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 680});
    Background(panel, Color(1, 1, 1, 0.96f));

    GameObject* title = EnsureChild(panel, "Title");
    Place(title, {0.5f, 1}, {0.5f, 1}, {0, -40}, {520, 60});
    Label(title, 40, kInk, TextAnchor::MiddleCenter)->text = "手机号登录";

    // Takes y before x, with y counted downward from the panel's top. It returns null for a
    // missing object, so each if below both places and guards the styling.
    auto top = [&](const char* name, float y, float x, float w, float h) -> GameObject* {
        GameObject* go = Child(panel, name);
        if (go) Place(go, {0, 1}, {0, 1}, {x, -y}, {w, h});
        return go;
    };
    if (GameObject* close = top("CloseButton", 20, 520, 60, 60)) {
        // The face is fully transparent but still serves as the button's target graphic.
        StyleButton(close, Color(1, 1, 1, 0), kMuted, 40);
        if (GameObject* label = Child(close, "Text"); label && label->GetComponent<Text>()->text.empty())
            label->GetComponent<Text>()->text = "×";
    }
    if (GameObject* go = top("UsernameInput", 140, 40, 520, 90)) StyleField(go, "请输入手机号", 32);
    if (GameObject* go = top("CodeInput", 255, 40, 310, 90)) StyleField(go, "请输入验证码", 32);
    // The code field spans 40 .. 350 and this button 370 .. 560, so together they end level with
    // the 520-wide fields.
    if (GameObject* go = top("SendCodeButton", 255, 370, 190, 90)) StyleButton(go, kField, kAccent, 30);
    if (GameObject* go = top("ErrorText", 360, 40, 520, 44)) Label(go, 26, kError, TextAnchor::MiddleLeft);

    // Same colours, inset and links as StyleToggle, written out for this box.
    if (GameObject* toggle = top("AgreementToggle", 420, 40, 44, 44)) {
        auto* box = Background(toggle, Color(0.8f, 0.82f, 0.86f, 1));
        GameObject* check = EnsureChild(toggle, "Checkmark");
        Fill(check, {8, 8});
        auto* mark = Background(check, kAccent);
        mark->raycastTarget = false;
        if (auto* t = toggle->GetComponent<engine::Toggle>()) {
            t->targetGraphic = box;
            t->graphic = mark;
        }
    }
    // Made when missing, unlike the controls around it, which are styled if they exist. It shares
    // the height of 420 with the toggle and the two link buttons.
    GameObject* agree = EnsureChild(panel, "AgreementLabel");
    Place(agree, {0, 1}, {0, 1}, {96, -420}, {200, 44});
    Label(agree, 26, kMuted, TextAnchor::MiddleLeft)->text = "我已阅读并同意";
    if (GameObject* go = top("UserServiceButton", 420, 280, 130, 44)) StyleButton(go, Color(1, 1, 1, 0), kAccent, 26);
    if (GameObject* go = top("UserPrivacyButton", 420, 420, 130, 44)) StyleButton(go, Color(1, 1, 1, 0), kAccent, 26);
    if (GameObject* go = top("LoginButton", 500, 40, 520, 96)) StyleButton(go, kAccent, Color(1, 1, 1, 1), 36);
    // The switch has no face of its own (it does nothing); a small link under the login button.
    if (GameObject* go = top("SwitchLoginButton", 610, 200, 200, 44)) {
        StyleButton(go, Color(1, 1, 1, 0), kMuted, 24);
        // Supplies a default caption; wording already present is kept.
        if (auto* t = Child(go, "Text")->GetComponent<Text>(); t->text.empty()) t->text = "其他登录方式";
    }
}

void Sample(GameObject* canvas) {
    // The chat panel: the reply bubble above an input row along the bottom edge; the middle of
    // the screen stays free for the character.
    if (GameObject* panel = Child(canvas, "ChatPanel")) {
        // Anchored to both bottom corners, so the panel follows the canvas width and stays 360
        // high.
        Stretch(panel, {0, 0}, {1, 0}, {0, 0}, {0, 360});
        if (GameObject* name = Child(panel, "NpcName")) {
            Stretch(name, {0, 1}, {1, 1}, {32, -60}, {-32, 0});
            Label(name, 32, Color(1, 1, 1, 1), TextAnchor::MiddleLeft);
        }
        if (GameObject* back = Child(panel, "TextBack")) {
            // Keeps 130 free below for the input row and 70 above for the name, which leaves 160
            // of the 360 for the bubble.
            Stretch(back, {0, 0}, {1, 1}, {24, 130}, {-24, -70});
            if (GameObject* bubble = Child(back, "Image")) {
                Fill(bubble);
                Background(bubble, Color(1, 1, 1, 0.92f))->raycastTarget = false;
                if (GameObject* msg = Child(bubble, "MsgText")) {
                    Fill(msg, {24, 16});
                    Label(msg, 30, kInk, TextAnchor::UpperLeft);
                }
            }
        }
        if (GameObject* input = Child(panel, "InputField")) {
            // Runs from 24 to 114 above the bottom, 90 high like the send button. It ends 200
            // before the right edge; the button and its margin use 184 of that, so 16 remain
            // between them.
            Stretch(input, {0, 0}, {1, 0}, {24, 24}, {-200, 114});
            StyleField(input, "说点什么吧…", 30);
            // Has to follow StyleField, which paints the box in the field colour.
            Background(input, Color(1, 1, 1, 0.96f));
        }
        if (GameObject* send = Child(panel, "Button")) {
            Place(send, {1, 0}, {1, 0}, {-24, 24}, {160, 90});
            StyleButton(send, kAccent, Color(1, 1, 1, 1), 32);
        }
    }
    TopBar(canvas);
    if (GameObject* go = Child(canvas, "SettingPanel")) Settings(go);
    if (GameObject* go = Child(canvas, "UserCenterPanel")) UserCentre(go);
    if (GameObject* go = Child(canvas, "SelectDialog")) Dialog(go);
    if (GameObject* help = Child(canvas, "HelpPanel")) {
        Card(help, 600, 500);
        if (GameObject* t = Child(help, "Text")) {
            Fill(t, {32, 32});
            Label(t, 26, kInk, TextAnchor::UpperLeft);
        }
    }
    if (GameObject* loading = Child(canvas, "LoadingView")) {
        Fill(loading);
        // Dims the whole canvas with black at 60%. The drawing order is not changed here, so it
        // covers what already lies beneath it.
        Background(loading, Color(0, 0, 0, 0.6f));
        if (GameObject* text = Child(loading, "Text")) {
            Place(text, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 80});
            Label(text, 34, Color(1, 1, 1, 1), TextAnchor::MiddleCenter);
        }
    }
}

}  // namespace SceneLayout

// The small list and panel widgets scenes are built from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestApp.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "engine/Window.h"
#include "shell/GlobalConstants.h"
#include "shell/ListWidgets.h"
#include "shell/PanelButtons.h"
#include "shell/PointerWidgets.h"

using engine::GameObject;
using engine::Vector2;

namespace {

// Fixes the screen at 400 by 300, so pointer positions in the tests are plain pixel numbers.
// Screen size, input and event state are global, so they are reset before and after each test.
class PanelWidgets : public ::testing::Test {
protected:
    TestApp app;
    // These initialisers run before the constructor body, so they still read the size from before
    // it is changed.
    int savedW = engine::Screen::width, savedH = engine::Screen::height;

    PanelWidgets() {
        engine::Screen::width = 400;
        engine::Screen::height = 300;
        engine::EventSystem::Reset();
        engine::Input::Reset();
    }
    ~PanelWidgets() override {
        engine::EventSystem::Reset();
        engine::Input::Reset();
        engine::Screen::width = savedW;
        engine::Screen::height = savedH;
    }

    // The raycaster is what lets pointer positions find the boxes below the canvas.
    static GameObject* Canvas(bool raycaster = true) {
        auto* go = GameObject::Create("Canvas");
        go->AddComponent<engine::RectTransform>();
        go->AddComponent<engine::Canvas>();
        if (raycaster) go->AddComponent<engine::GraphicRaycaster>();
        return go;
    }
    // A box with its lower left corner at `at` in its parent, with an image.
    static GameObject* Box(const std::string& name, GameObject* parent, Vector2 at, Vector2 size) {
        auto* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
        auto* rt = go->AddComponent<engine::RectTransform>();
        // With anchors and pivot all at the lower left, the anchored position is the box's corner
        // in its parent. Nested boxes can then be added up by hand.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = at;
        rt->sizeDelta = size;
        go->AddComponent<engine::Image>();
        return go;
    }
    static engine::Button* NewButton(const std::string& name, GameObject* parent = nullptr) {
        return Box(name, parent, {0, 0}, {10, 10})->AddComponent<engine::Button>();
    }
};

}  // namespace

TEST_F(PanelWidgets, ScrollContentRestsScrollsRestsAndJumpsBack) {
    GameObject* area = Box("Area", nullptr, {0, 0}, {100, 100});
    GameObject* viewport = Box("Viewport", area, {0, 0}, {100, 100});
    GameObject* content = Box("Content", viewport, {0, 0}, {100, 140});
    auto* scroller = GameObject::Create("Scroller")->AddComponent<ScrollContent>();
    auto* second = GameObject::Create("Second")->AddComponent<ScrollContent>();
    // The first component to start claims the shared instance, and a second one does not take it
    // over.
    EXPECT_EQ(ScrollContent::instance.get(), scroller);
    EXPECT_NE(second, scroller);

    scroller->SetContent(content->GetComponent<engine::RectTransform>(), 20);
    EXPECT_FALSE(scroller->isStartScroll);  // only at the end of the frame
    app.Step(0.1);
    ASSERT_TRUE(scroller->isStartScroll);
    // The distance to scroll is content height minus viewport height, 140 - 100 = 40.
    EXPECT_FLOAT_EQ(scroller->heightChange, 40);

    auto y = [&] { return content->GetComponent<engine::RectTransform>()->anchoredPosition.y; };
    // The cycle is a rest of about two seconds, 40 units at 20 per second, which takes two more, a
    // rest at the end and a jump back. The checks fall at about 1.5, 3, 5.5 and 6.5 seconds, away
    // from the changes between phases.
    app.RunFor(1.5);
    EXPECT_EQ(y(), 0);  // resting at the top
    app.RunFor(1.5);
    EXPECT_NEAR(y(), 20, 1.0);  // about a second into the scroll at 20 per second
    app.RunFor(2.5);
    EXPECT_GE(y(), 40);  // resting at the end
    app.RunFor(1.0);
    EXPECT_EQ(y(), 0);  // back at the top
    // The box was placed at x 0, so the 5 is a margin the scroller applies itself.
    EXPECT_EQ(content->GetComponent<engine::RectTransform>()->anchoredPosition.x, 5);

    // Content that fits never moves.
    content->GetComponent<engine::RectTransform>()->sizeDelta = {100, 80};
    // A height of 80 is less than the viewport's 100, so there is nothing to scroll and the flag
    // is cleared again.
    scroller->SetContent(content->GetComponent<engine::RectTransform>(), 20);
    app.RunFor(5);
    EXPECT_FALSE(scroller->isStartScroll);
    EXPECT_EQ(y(), 0);
}

TEST_F(PanelWidgets, ContentListAndSelectorShowOnePanelAtATime) {
    auto* list = GameObject::Create("List")->AddComponent<ContentListManager>();
    std::vector<engine::Button*> buttons;
    std::vector<GameObject*> panels;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(NewButton("Tab" + std::to_string(i)));
        panels.push_back(GameObject::Create("Page" + std::to_string(i)));
        list->buttonContentPairs.push_back({buttons.back(), panels.back()});
    }
    // Gives one digit per object, 1 for active, so "001" means that only the third is shown.
    auto shown = [](const std::vector<GameObject*>& gos) {
        std::string s;
        for (auto* go : gos) s += go->activeSelf() ? '1' : '0';
        return s;
    };
    app.Step(0.02);
    // Before any click the first page is shown and the others are hidden.
    EXPECT_EQ(shown(panels), "100");
    buttons[2]->Click();
    EXPECT_EQ(shown(panels), "001");
    // A button that is not in the list changes nothing; it must not hide the current page.
    list->OnButtonClick(NewButton("Stranger"));
    EXPECT_EQ(shown(panels), "001");

    auto* selector = GameObject::Create("Selector")->AddComponent<RightFunSelectorScript>();
    std::vector<GameObject*> funPanels;
    for (int i = 0; i < 3; ++i) {
        funPanels.push_back(GameObject::Create("Fun" + std::to_string(i)));
        selector->_selectorArray.push_back({NewButton("Item" + std::to_string(i)), funPanels.back(), false});
    }
    // Lets the selector start and attach to its item buttons before one is clicked.
    app.Step(0.02);
    selector->_selectorArray[1].itemButton->Click();
    EXPECT_EQ(shown(funPanels), "010");
    const engine::Color gold{0.91f, 0.77f, 0.34f, 1}, white{1, 1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        const auto& item = selector->_selectorArray[i];
        // The flag, the visible panel and the button colour have to change together. The
        // unselected items are checked too, since they must be back to white.
        EXPECT_EQ(item.isSelected, i == 1);
        EXPECT_EQ(item.itemButton->GetComponent<engine::Image>()->color, i == 1 ? gold : white);
    }
}

TEST_F(PanelWidgets, APanelClosesOnATouchOutsideItButNotOnAMouseClick) {
    GameObject* canvas = Canvas();
    // Covers the whole screen, so a touch at (20, 20) still hits an image, just not one that
    // belongs to the panel.
    GameObject* other = Box("Other", canvas, {0, 0}, {400, 300});
    GameObject* panel = Box("Panel", canvas, {100, 100}, {100, 100});
    // The row spans 110 to 160 across and 110 to 130 up on the screen. A touch at (115, 115)
    // therefore hits a child of the panel, which must count as inside.
    Box("Row", panel, {10, 10}, {50, 20});
    panel->AddComponent<HidePanelOnClickOutside>();
    (void)other;
    app.Step(0.02);

    auto touch = [&](Vector2 at) {
        engine::Input::BeginTouch(1, at);
        // Touches are read once per frame, so a frame has to pass between beginning and end for
        // the panel to see it.
        app.Step(0.02);
        engine::Input::EndTouch(1);
        app.Step(0.02);
    };
    touch({115, 115});  // on a row of the panel
    EXPECT_TRUE(panel->activeSelf());
    // The mouse clicks the same outside point that the later touch uses, so the kind of input is
    // the only difference.
    engine::Input::MoveMouse({20, 20, 0});
    engine::Input::PressMouseButton(0);
    app.Step(0.02);
    engine::Input::ReleaseMouseButton(0);
    app.Step(0.02);
    EXPECT_TRUE(panel->activeSelf());
    touch({20, 20});
    EXPECT_FALSE(panel->activeSelf());

    // Without a raycaster in the scene it says so and never closes.
    engine::LogCapture logs;
    GameObject* bare = GameObject::Create("Bare");
    bare->AddComponent<HidePanelOnClickOutside>();
    // Switching it off after the first panel was added leaves no usable raycaster for the next
    // one. That is why the message is counted once and not twice.
    canvas->GetComponent<engine::GraphicRaycaster>()->SetEnabled(false);
    GameObject* lonely = GameObject::Create("Lonely");
    lonely->AddComponent<HidePanelOnClickOutside>();
    EXPECT_EQ(logs.Count("未找到 GraphicRaycaster，请确保 Canvas 上挂了该组件"), 1);
    touch({20, 20});
    EXPECT_TRUE(lonely->activeSelf());
    (void)bare;
}

TEST_F(PanelWidgets, ADraggedElementKeepsItsGrabPointUnderThePointer) {
    GameObject* canvas = Canvas();
    GameObject* card = Box("Card", canvas, {50, 50}, {100, 60});
    card->AddComponent<UIDragHandler>();
    int clicks = 0;
    card->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    app.Step(0.02);

    engine::EventSystem::PointerDown({60, 70});
    // The offset is taken where the drag begins, not where the pointer went down: (100, 70) less
    // the corner (50, 50) gives (50, 20).
    engine::EventSystem::PointerMove({100, 70});  // the drag begins 50 right of and 20 above its corner
    engine::EventSystem::PointerMove({250, 200});
    engine::EventSystem::PointerUp({250, 200});
    const engine::Rect r = engine::UI::ScreenRect(*card->GetComponent<engine::RectTransform>());
    // The release point (250, 200) less the offset (50, 20) gives (200, 180).
    EXPECT_EQ((Vector2{r.x, r.y}), (Vector2{200, 180}));
    // The press turned into a drag, so letting go over the card must not also click its button.
    EXPECT_EQ(clicks, 0);

    engine::LogCapture logs;
    // Without a canvas above it the handler only logs; it is added all the same.
    GameObject* loose = Box("Loose", nullptr, {0, 0}, {10, 10});
    loose->AddComponent<UIDragHandler>();
    EXPECT_EQ(logs.Count("UIDragHandler：未在父级找到 Canvas！"), 1);
}

TEST_F(PanelWidgets, HoverTipsShowWhileThePointerIsOver) {
    GameObject* canvas = Canvas();
    GameObject* button = Box("Button", canvas, {0, 0}, {100, 100});
    GameObject* bg = Box("TipBg", button, {0, 100}, {100, 30});
    auto* text = GameObject::Create("Text", bg->transform())->AddComponent<engine::Text>();
    auto* hover = button->AddComponent<HoverButton>();
    hover->tipsMsg = "环绕视角";
    app.Step(0.02);
    // The widget found the text itself, in the background below the button; the test assigned just
    // the message.
    EXPECT_EQ(hover->textTips.get(), text);
    EXPECT_EQ(text->text, "环绕视角");
    // The tip is hidden at the start, until the pointer enters.
    EXPECT_FALSE(bg->activeSelf());

    engine::EventSystem::PointerMove({50, 50});
    EXPECT_TRUE(bg->activeSelf());
    // The text can change while the tip is open, and the label follows at once.
    hover->setText("锁定视角");
    EXPECT_EQ(text->text, "锁定视角");
    engine::EventSystem::PointerMove({300, 250});
    EXPECT_FALSE(bg->activeSelf());

    // A base without children has no tip and ignores the pointer.
    GameObject* plain = Box("Plain", canvas, {200, 0}, {50, 50});
    // With no child there is no background to find, so both setting a value and the pointer
    // entering must cope with null.
    auto* base = plain->AddComponent<BtnHoverBase>();
    base->SetValue("x");
    engine::EventSystem::PointerMove({210, 10});
    EXPECT_EQ(base->tipsBg, nullptr);
}

TEST_F(PanelWidgets, CopyButtonCopiesOnlyText) {
    // A known clipboard content makes it possible to tell that a refused copy left it alone.
    engine::Window::SetClipboardText("之前的");
    auto* button = NewButton("Copy");
    auto* copy = button->gameObject()->AddComponent<CopyButtonScript>();
    app.Step(0.02);
    button->Click();  // no text widget: nothing
    EXPECT_TRUE(engine::Toast::Shown().empty());

    // A new text widget is empty, so the first click is refused with a toast.
    copy->copyText = GameObject::Create("Text")->AddComponent<engine::Text>();
    button->Click();
    EXPECT_EQ(engine::Toast::Last(), "复制对话内容不能为空");
    EXPECT_EQ(engine::Window::GetClipboardText(), "之前的");
    copy->copyText->text = "你好呀";
    button->Click();
    EXPECT_EQ(engine::Toast::Last(), "对话内容已复制到粘贴板");
    EXPECT_EQ(engine::Window::GetClipboardText(), "你好呀");
}

TEST_F(PanelWidgets, PanelButtonsShowHideAndToggle) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* hide = GameObject::Create("Hide");

    auto* close = GameObject::Create("Close")->AddComponent<CloseBtnScript>();
    close->closeBtn = NewButton("X");
    close->targetObject = a;
    auto* fun = NewButton("Fun");
    auto* funScript = fun->gameObject()->AddComponent<FunPanelButtonScript>();
    funScript->funPanel = b;
    funScript->autoHide = true;
    // With automatic hiding on, a click on this button also hides this object, whatever happens to
    // the panel it toggles.
    funScript->hidePanel = hide;
    auto* array = NewButton("Array");
    auto* arrayScript = array->gameObject()->AddComponent<FunPanelArrayButtonScript>();
    arrayScript->funPanelArray = {a, b};
    auto* setting = NewButton("Setting");
    GameObject* content = GameObject::Create("Content");
    setting->gameObject()->AddComponent<SettingButtonScript>()->settingContent = content;
    auto* settings = NewButton("Settings");
    GameObject* s1 = GameObject::Create("S1");
    GameObject* s2 = GameObject::Create("S2");
    settings->gameObject()->AddComponent<SettingArrayButtonScript>()->settingArray = {s1, s2};
    // The setting scripts hide their content when they start, which the next two checks rely on.
    app.Step(0.02);
    EXPECT_FALSE(content->activeSelf());
    EXPECT_FALSE(s1->activeSelf());

    close->closeBtn->Click();
    EXPECT_FALSE(a->activeSelf());
    fun->Click();  // toggles b off, hides `hide`
    EXPECT_FALSE(b->activeSelf());
    EXPECT_FALSE(hide->activeSelf());
    // The second click brings the panel back, so this button toggles and does not merely hide.
    fun->Click();
    EXPECT_TRUE(b->activeSelf());
    engine::LogCapture logs;
    // The first panel was hidden by the close button above, so the click shows it again. One line
    // is logged for each panel in the array.
    array->Click();
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(logs.Count("OnFunButtonClick funPanel:A"), 1);
    EXPECT_EQ(logs.Count("OnFunButtonClick funPanel:B"), 1);
    setting->Click();
    EXPECT_TRUE(content->activeSelf());
    // Makes the two objects differ, so flipping each one gives a different result from setting
    // both to the same state.
    s2->SetActive(true);
    settings->Click();  // each one flips
    EXPECT_TRUE(s1->activeSelf());
    EXPECT_FALSE(s2->activeSelf());

    // Mutual objects: enabling one hides the others, never itself.
    GameObject* m1 = GameObject::Create("M1");
    GameObject* m2 = GameObject::Create("M2");
    // Inactive while the component is added and its array filled, because the hiding happens when
    // it becomes enabled. If it were active already, that moment would pass with an empty array.
    m1->SetActive(false);
    auto* mutual = m1->AddComponent<MutualObjects>();
    // The array contains the object itself, so it has to be skipped when the others are hidden.
    mutual->mutualObjectArray = {m1, m2};
    m1->SetActive(true);
    EXPECT_TRUE(m1->activeSelf());
    EXPECT_FALSE(m2->activeSelf());

    // Progress bar and input clearing.
    GameObject* bar = Box("Bar", nullptr, {0, 0}, {100, 10});
    bar->AddComponent<NewProgressBar>();
    auto* image = bar->GetComponent<engine::Image>();
    // Adding the component is enough to switch the image to a full, filled bar; no frame has to
    // pass.
    EXPECT_EQ(image->type, engine::Image::Type::Filled);
    EXPECT_EQ(image->fillAmount, 1.0f);
    bar->GetComponent<NewProgressBar>()->SetProgressValue(0.25f);
    EXPECT_EQ(image->fillAmount, 0.25f);
    GameObject* inputGo = GameObject::Create("Input");
    auto* field = inputGo->AddComponent<engine::InputField>();
    field->SetText("要清掉");
    // Sits on the same object as the input field and is given just the button.
    auto* clear = inputGo->AddComponent<InputFiledClear>();
    clear->ClearButton = NewButton("Clear");
    app.Step(0.02);
    clear->ClearButton->Click();
    EXPECT_EQ(field->text(), "");
}

TEST_F(PanelWidgets, ADismissedTipsPanelStaysHiddenAtLaterStarts) {
    // Stands for one start of the app: a new button with a new script, sharing nothing with the
    // earlier one but the stored preference.
    auto build = [&] {
        auto* button = NewButton("Tips");
        button->gameObject()->AddComponent<TipsPanelScript>();
        app.Step(0.02);
        return button;
    };
    engine::Button* first = build();
    EXPECT_TRUE(first->gameObject()->activeSelf());
    first->Click();
    EXPECT_FALSE(first->gameObject()->activeSelf());
    // The click stores the dismissal as well as hiding the panel, and the second build reads it
    // back.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GlobalConstants::KEY_TIPS_PANEL_HIDE, 0), 1);
    engine::Button* later = build();
    EXPECT_FALSE(later->gameObject()->activeSelf());
}

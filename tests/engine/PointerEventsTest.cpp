// UI ray tests, screen points in rectangles, and the event system's drags and hovers for
// components that handle them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Player.h"
#include "engine/PointerEvents.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/ScrollRect.h"
#include "engine/Transform.h"
#include "engine/UI.h"

using namespace engine;

namespace {

// Logs each callback with its pointer position, in order, so a test can compare the whole sequence
// at once. IDragHandler brings the begin and end callbacks along with the drag itself.
class Recorder : public MonoBehaviour, public IDragHandler, public IPointerEnterHandler, public IPointerExitHandler {
public:
    std::vector<std::string> events;
    std::vector<Vector2> positions;
    void OnBeginDrag(const PointerEventData& e) override { Note("begin", e); }
    void OnDrag(const PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(const PointerEventData& e) override { Note("end", e); }
    void OnPointerEnter(const PointerEventData& e) override { Note("enter", e); }
    void OnPointerExit(const PointerEventData& e) override { Note("exit", e); }

private:
    void Note(const char* what, const PointerEventData& e) {
        events.push_back(what);
        positions.push_back(e.position);
    }
};

// Fixes the screen at 400 x 300 so that pixel positions in the tests are exact. EventSystem and
// Screen are global state: both are put back afterwards, while the player member is still alive,
// since members are destroyed after the destructor body.
class PointerEvents : public ::testing::Test {
protected:
    Player player;
    // Member initialisers run before the constructor body, so these hold the size from before it
    // is overwritten.
    int savedW = Screen::width, savedH = Screen::height;

    PointerEvents() {
        Screen::width = 400;
        Screen::height = 300;
        EventSystem::Reset();
    }
    ~PointerEvents() override {
        EventSystem::Reset();
        Screen::width = savedW;
        Screen::height = savedH;
    }

    // A canvas root with its own raycaster; a higher order puts it in front of other canvases.
    static GameObject* NewCanvas(const std::string& name, int order = 0) {
        auto* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>()->sortingOrder = order;
        go->AddComponent<GraphicRaycaster>();
        return go;
    }
    // A box with its lower left corner at `at` (screen pixels) and an image.
    static GameObject* Box(const std::string& name, GameObject* parent, Vector2 at, Vector2 size) {
        auto* go = GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        // Anchors at the parent's lower left and pivot at the box's own make anchoredPosition the
        // plain offset between the two corners. Nested boxes therefore add up: a box at (10, 10)
        // in a parent at (100, 50) starts at (110, 60).
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = at;
        rt->sizeDelta = size;
        go->AddComponent<Image>();
        return go;
    }
};

}  // namespace

TEST_F(PointerEvents, RaycastAllListsEveryHitTopmostFirstAndARaycasterOnlyItsCanvas) {
    GameObject* back = NewCanvas("Back");
    GameObject* front = NewCanvas("Front", 1);
    GameObject* panel = Box("Panel", back, {0, 0}, {200, 200});
    GameObject* inner = Box("Inner", panel, {10, 10}, {50, 50});
    GameObject* over = Box("Over", front, {0, 0}, {100, 100});
    GameObject* quiet = Box("Quiet", back, {0, 0}, {300, 300});
    // Quiet covers the tested point but must not be listed, because its image is no ray target.
    quiet->GetComponent<Image>()->raycastTarget = false;
    // Created after Panel, it would otherwise be drawn over it; index 0 puts it underneath.
    quiet->transform()->SetSiblingIndex(0);

    std::vector<std::string> names;
    for (Graphic* g : UI::RaycastAll({20, 20})) names.push_back(g->gameObject()->name);
    // Over wins by its canvas's sorting order, and Inner comes before Panel because a child is
    // drawn over its parent.
    EXPECT_EQ(names, (std::vector<std::string>{"Over", "Inner", "Panel"}));
    // Beyond even Quiet's 300 x 300 area.
    EXPECT_TRUE(UI::RaycastAll({390, 290}).empty());

    std::vector<RaycastResult> hits;
    back->GetComponent<GraphicRaycaster>()->Raycast({20, 20}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject, inner);
    EXPECT_EQ(hits[1].gameObject, panel);
    front->GetComponent<GraphicRaycaster>()->Raycast({20, 20}, hits);  // appends
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[2].gameObject, over);
}

TEST_F(PointerEvents, ScreenPointsConvertIntoARectangleAndLocalPositionsPlaceIt) {
    GameObject* canvas = NewCanvas("Canvas");
    GameObject* box = Box("Box", canvas, {100, 50}, {80, 40});
    auto* rt = box->GetComponent<RectTransform>();
    // anchoredPosition places the pivot, so moving the pivot shifts the box: it now spans 60 to
    // 140 across and 30 to 70 up.
    rt->pivot = {0.5f, 0.5f};  // its centre is now at (100, 50)
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {130, 60}, nullptr, local));
    // Measured from the pivot: 130 - 100 = 30 and 60 - 50 = 10.
    EXPECT_EQ(local, (Vector2{30, 10}));

    // The canvas's pivot is the screen's centre; a local position of (-100, -50) there puts the
    // box's centre at screen (100, 100), whatever its anchors.
    auto* crt = canvas->GetComponent<RectTransform>();
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*crt, {100, 100}, nullptr, local));
    // The centre of the 400 x 300 screen is (200, 150), so 100 - 200 = -100 and 100 - 150 = -50.
    EXPECT_EQ(local, (Vector2{-100, -50}));
    for (Vector2 anchor : {Vector2{0, 0}, Vector2{1, 1}, Vector2{0.5f, 0.25f}}) {
        rt->anchorMin = rt->anchorMax = anchor;
        // The anchors changed just before, so SetLocalPosition has to work out a different
        // anchoredPosition for each of them to reach the same spot. The z of 7 is there to be
        // dropped, as the last check shows.
        rt->SetLocalPosition({local.x, local.y, 7});
        const Rect r = UI::ScreenRect(*rt);
        EXPECT_EQ(r.center(), (Vector2{100, 100})) << anchor.x << "," << anchor.y;
        EXPECT_EQ(rt->localPosition(), (Vector3{-100, -50, 0}));
    }
}

TEST_F(PointerEvents, ADragGoesToTheNearestHandlerAndNoClickFollows) {
    GameObject* canvas = NewCanvas("Canvas");
    GameObject* view = Box("View", canvas, {0, 0}, {300, 300});
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = Box("Content", view, {0, 0}, {300, 300});
    scroll->content = content->GetComponent<RectTransform>();
    // Handle covers 10 to 110 on both axes and Label 10 to 60. A press at (20, 20) lands on Label,
    // which has no drag handler; going up, the Recorder on Handle is met before the ScrollRect on
    // View.
    GameObject* handle = Box("Handle", content, {10, 10}, {100, 100});
    auto* recorder = handle->AddComponent<Recorder>();
    GameObject* label = Box("Label", handle, {0, 0}, {50, 50});
    int clicks = 0;
    label->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

    EventSystem::PointerDown({20, 20});
    EventSystem::PointerMove({24, 20});  // within the threshold
    // 40 pixels from the press passes the threshold. This one move gives both "begin" and the
    // first "drag"; the next move gives the second "drag".
    EventSystem::PointerMove({60, 20});
    EventSystem::PointerMove({80, 30});
    EventSystem::PointerUp({80, 30});
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
    EXPECT_EQ(recorder->positions.back(), (Vector2{80, 30}));
    EXPECT_EQ(clicks, 0);
    // The drag belongs to one handler, so the scroll view further up stays idle.
    EXPECT_FALSE(scroll->dragging());

    // Outside the handler the scroll view takes the drag.
    recorder->events.clear();
    // (200, 200) is off Handle but on Content, whose nearest drag handler upwards is the
    // ScrollRect.
    EventSystem::PointerDown({200, 200});
    EventSystem::PointerMove({200, 150});
    EXPECT_TRUE(scroll->dragging());
    EventSystem::PointerUp({200, 150});
    EXPECT_TRUE(recorder->events.empty());

    // A disabled handler takes nothing.
    recorder->SetEnabled(false);
    EventSystem::PointerDown({20, 20});
    EventSystem::PointerMove({60, 20});
    EventSystem::PointerUp({60, 20});
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(PointerEvents, HoverHandlersGetEnterAndExitOnce) {
    GameObject* canvas = NewCanvas("Canvas");
    GameObject* button = Box("Button", canvas, {0, 0}, {100, 100});
    auto* recorder = button->AddComponent<Recorder>();
    // Tip lies above the button's own rectangle, at 100 to 140 up, so only the parent link can
    // keep the hover.
    Box("Tip", button, {0, 100}, {100, 40});  // a child: still the button's hover

    EventSystem::PointerMove({200, 200});
    EventSystem::PointerMove({50, 50});
    EventSystem::PointerMove({60, 60});
    // Over Tip and outside the button's 100 x 100 area: no exit may come here.
    EventSystem::PointerMove({50, 120});
    EventSystem::PointerMove({250, 250});
    // Moving within the button adds no second "enter"; the exit comes with the last move, which
    // leaves both boxes.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"enter", "exit"}));
    // The enter event carries the first point inside, not the point the pointer came from.
    EXPECT_EQ(recorder->positions.front(), (Vector2{50, 50}));
}

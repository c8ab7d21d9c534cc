/*
 * Drives PullRefreshScrollView through hand-made drags and checks which pulls it reports, 1 at the
 * top and 2 at the bottom. Drag feeds positions between OnBeginDrag and OnEndDrag, and the rig's
 * callbacks collect what comes out. The cool-down between pulls is passed by stepping the app.
 */
#include "shell/PullRefreshScrollView.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "TestApp.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace {

struct PullRig {
    TestApp app;
    PullRefreshScrollView* view = nullptr;
    std::vector<std::pair<bool, int>> states;
    std::vector<int> triggers;

    PullRig() {
        view = engine::GameObject::Create("Scroll")->AddComponent<PullRefreshScrollView>();
        // Both callbacks hold the rig's address, so a rig must not be copied or moved while its
        // view can still call them.
        view->onRefreshStateChanged = [this](bool s, int t) { states.emplace_back(s, t); };
        view->onRefreshTriggered = [this](int t) { triggers.push_back(t); };
        app.Step(3.0);  // past the first cool-down
    }
    void Drag(std::vector<float> ys, float h = 2000, float viewport = 1000) {
        view->OnBeginDrag();
        for (float y : ys) view->OnScrollChanged(y, h, viewport);
        view->OnEndDrag();
    }
};

}  // namespace

TEST(PullRefreshScrollView, ReportsOnePullPerDragAndOneEveryTwoSeconds) {
    PullRig rig;
    rig.view->lastContentY = 500;
    rig.Drag({300, 150, 100});
    EXPECT_EQ(rig.states, (std::vector<std::pair<bool, int>>{{true, 1}}));
    EXPECT_EQ(rig.triggers, (std::vector<int>{1}));
    EXPECT_FALSE(rig.view->isRefreshing);
    EXPECT_FALSE(rig.view->isDragging);

    rig.app.Step(1.0);
    rig.Drag({300, 100});  // within the cool-down: nothing, and no trigger
    EXPECT_EQ(rig.states.size(), 1u);
    EXPECT_EQ(rig.triggers.size(), 1u);

    // 1.0 + 1.5 = 2.5 seconds since the first pull, so the two-second cool-down is over.
    rig.app.Step(1.5);
    // 95 % of 2000 is 1900: 1850 and 1899 fall short, 1910 reaches it.
    rig.Drag({1850, 1899, 1910});  // the bottom: only from 95 % of the height
    EXPECT_EQ(rig.states.back(), (std::pair<bool, int>{true, 2}));
    EXPECT_EQ(rig.triggers.back(), 2);
}

TEST(PullRefreshScrollView, ShortListsAndUndraggedChangesReportNothing) {
    PullRig rig;
    rig.view->lastContentY = 500;
    // The content height of 800 is less than the viewport of 1000, so even position 0 is no pull.
    rig.Drag({100, 0}, 800, 1000);
    rig.view->OnScrollChanged(0, 2000, 1000);  // not dragging
    rig.Drag({1800, 1890});  // 94.5 %: not yet a bottom pull
    EXPECT_TRUE(rig.states.empty());
    EXPECT_TRUE(rig.triggers.empty());
}

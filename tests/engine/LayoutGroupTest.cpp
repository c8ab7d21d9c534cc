/*
 * Lays out two visible items with a tall hidden one between them, first through a frame step and
 * then by calling Arrange directly, and checks positions and content height.
 */
#include "engine/LayoutGroup.h"

#include <gtest/gtest.h>

#include "TestApp.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"

using engine::GameObject;
using engine::RectTransform;

TEST(VerticalLayoutGroupTest, StacksActiveChildrenFromTheTopAndFitsTheContent) {
    TestApp app;
    auto* content = GameObject::Create("Content");
    auto* own = content->AddComponent<RectTransform>();
    // Anchored to the parent's top edge across its full width, so the height comes from sizeDelta
    // alone.
    own->anchorMin = {0, 1};
    own->anchorMax = {1, 1};
    own->sizeDelta = {0, 0};
    auto* layout = content->AddComponent<engine::VerticalLayoutGroup>();
    layout->spacing = 10;
    layout->padding = 5;
    auto item = [&](const char* name, float height) {
        auto* go = GameObject::Create(name, content->transform());
        go->AddComponent<RectTransform>()->sizeDelta = {300, height};
        return go;
    };
    auto* a = item("A", 40);
    auto* hidden = item("Hidden", 500);
    hidden->SetActive(false);
    auto* b = item("B", 60);
    app.Step(0.02);
    auto* ra = a->GetComponent<RectTransform>();
    auto* rb = b->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(ra->anchoredPosition.y, -5);
    // Padding 5, the first item's 40 and spacing 10 put B at -55. The hidden item adds neither its
    // 500 nor a second gap.
    EXPECT_FLOAT_EQ(rb->anchoredPosition.y, -55);
    EXPECT_FLOAT_EQ(rb->rect().height, 60);
    EXPECT_FLOAT_EQ(rb->offsetMin().x, 5);
    EXPECT_FLOAT_EQ(own->rect().height, 5 + 40 + 10 + 60 + 5);

    a->SetActive(false);
    b->SetActive(false);
    layout->Arrange();
    // With no active child only the two paddings remain, 5 + 5, and no spacing.
    EXPECT_FLOAT_EQ(own->rect().height, 10);
}

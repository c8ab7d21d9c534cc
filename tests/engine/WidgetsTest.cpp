/*
 * Operates UI widgets from code, without drawing or real input, and checks their state and the
 * notifications they send. Each test creates its widgets on new objects, attaches listeners that
 * record calls, and then compares the records with the expected sequence. The recurring rule is
 * that a value is limited first and reported afterwards, and that the WithoutNotify setters change
 * state silently. The last test covers layout arithmetic instead of events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/Dropdown.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Player.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

class Widgets : public ::testing::Test {
protected:
    // Set up before the test body, so it exists before the first object is created.
    Player player;
};

}  // namespace

TEST_F(Widgets, ButtonClicksOnlyWhenItCanBeOperated) {
    auto* panel = GameObject::Create("Panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    auto* go = GameObject::Create("Button", panel->transform());
    auto* button = go->AddComponent<Button>();
    // Each obstacle is put up, tried and taken away before the next, so a click is blocked by one
    // cause at a time. The closing click shows that undoing them all makes the button work again.
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    button->Click();                       // 1
    button->interactable = false;
    button->Click();                       // not interactable
    button->interactable = true;
    group->interactable = false;
    button->Click();                       // blocked by the group above
    group->interactable = true;
    go->SetActive(false);
    button->Click();                       // inactive
    go->SetActive(true);
    button->SetEnabled(false);
    button->Click();                       // disabled
    button->SetEnabled(true);
    button->Click();                       // 2
    EXPECT_EQ(clicks, 2);
}

TEST_F(Widgets, InputFieldNotifiesChangesAndEndOfEdit) {
    auto* field = GameObject::Create("Input")->AddComponent<InputField>();
    auto* label = GameObject::Create("Label")->AddComponent<Text>();
    field->textComponent = label;
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });

    field->Type("你好");
    field->SetText("你好");             // unchanged: no notification
    field->SetTextWithoutNotify("quiet");
    // Reports the text as it stands, including a value that was set silently, so "quiet" appears
    // in ends but not in changes.
    field->EndEdit();
    // Counts as a change because the field held "quiet", although the listeners never heard of
    // that value.
    field->SetText("");
    EXPECT_EQ(changes, (std::vector<std::string>{"你好", ""}));
    EXPECT_EQ(ends, (std::vector<std::string>{"quiet"}));
    EXPECT_EQ(label->text, "");

    // The limit counts characters, not bytes. Each of these three takes three bytes in UTF-8, so
    // two of them keep 6 of the 9 bytes; a cut after 2 bytes would leave a broken character.
    field->characterLimit = 2;
    field->SetText("一二三");           // cut at a character boundary of UTF-8
    EXPECT_EQ(field->text(), "一二");
}

TEST_F(Widgets, ToggleGroupKeepsOneOnAndSetWithoutNotifyIsSilent) {
    auto* group = GameObject::Create("Group")->AddComponent<ToggleGroup>();
    auto* a = GameObject::Create("A")->AddComponent<Toggle>();
    auto* b = GameObject::Create("B")->AddComponent<Toggle>();
    std::vector<std::string> events;
    a->onValueChanged.AddListener([&](bool on) { events.push_back(std::string("a") + (on ? "1" : "0")); });
    b->onValueChanged.AddListener([&](bool on) { events.push_back(std::string("b") + (on ? "1" : "0")); });
    a->SetGroup(group);
    b->SetGroup(group);

    a->SetIsOn(true);
    b->Click();      // b on, a off
    b->Click();      // last one on in a group without switch-off: stays on
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn());
    a->SetIsOnWithoutNotify(true);  // silent, but the group still turns b off silently
    EXPECT_FALSE(b->isOn());
    // The order matters: the group turns a off, with its notification, before b reports that it is
    // on. The refused click on b and the silent switch leave no entry.
    EXPECT_EQ(events, (std::vector<std::string>{"a1", "a0", "b1"}));
    group->allowSwitchOff = true;
    // With switching off allowed, clicking the one active toggle leaves the group with none on.
    a->Click();
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(Widgets, DropdownSliderAndScrollClampAndNotify) {
    auto* dropdown = GameObject::Create("Dropdown")->AddComponent<Dropdown>();
    auto* caption = GameObject::Create("Caption")->AddComponent<Text>();
    dropdown->captionText = caption;
    std::vector<int> picks;
    dropdown->onValueChanged.AddListener([&](int v) { picks.push_back(v); });
    dropdown->AddOptions({"a", "b", "c"});
    // Three options have indexes 0 to 2, so 5 becomes 2, and listeners get the clamped value.
    dropdown->Select(5);  // clamped to the last option
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(caption->text, "c");
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(caption->text, "");
    // Adding options and clearing them sent nothing, although clearing moved the value from 2 back
    // to 0.
    EXPECT_EQ(picks, (std::vector<int>{2}));

    auto* slider = GameObject::Create("Slider")->AddComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // Whole numbers are on, so 3.6 is rounded to 4 before it is reported. The 42 is held at the
    // maximum of 10, and the silent 1 leaves a position of (1 - 0) / (10 - 0) = 0.1.
    slider->Drag(3.6f);
    slider->SetValue(42);
    slider->SetValueWithoutNotify(1);
    EXPECT_EQ(values, (std::vector<float>{4, 10}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.1f);

    auto* scroll = GameObject::Create("Scroll")->AddComponent<ScrollRect>();
    // 1 is the starting position and 0 the other end of the range, so -3 stops at 0.
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    scroll->SetVerticalNormalizedPosition(-3.0f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
}

TEST_F(Widgets, RectTransformFollowsAnchorsOffsetsAndParentSize) {
    auto* parentGo = GameObject::Create("Bubble");
    auto* parent = parentGo->AddComponent<RectTransform>();
    parent->sizeDelta = {400, 200};
    auto* childGo = GameObject::Create("Text", parentGo->transform());
    auto* child = childGo->AddComponent<RectTransform>();
    // Anchors at opposite corners make the child stretch with its parent, so a sizeDelta of zero
    // means exactly the parent's size.
    child->anchorMin = {0, 0};
    child->anchorMax = {1, 1};
    child->sizeDelta = {0, 0};
    child->SetOffsetMin({10, 20});
    // The maximum offsets are negative because they point inwards from the parent's upper right
    // corner. Setting them must leave the minimum offsets alone, which the check on offsetMin
    // below confirms.
    child->SetOffsetMax({-30, -40});
    EXPECT_FLOAT_EQ(child->rect().width, 400 - 10 - 30);
    EXPECT_FLOAT_EQ(child->rect().height, 200 - 20 - 40);
    EXPECT_FLOAT_EQ(child->offsetMin().y, 20);
    EXPECT_FLOAT_EQ(child->offsetMax().y, -40);

    // Takes the final size, not a difference: the anchors already span 200, so the child has to
    // come out 150 smaller than that. The parent has no parent rectangle of its own and simply
    // becomes 300 high.
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50);
    EXPECT_FLOAT_EQ(child->rect().height, 50);
    parent->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 300);
    EXPECT_FLOAT_EQ(parent->rect().height, 300);
}

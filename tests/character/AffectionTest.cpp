// The affection display: level names, heart and number, and the pop-up line's animation.
#include <gtest/gtest.h>

#include "character/UserNpcFavorController.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Transform.h"

using namespace engine;

namespace {

// A display with its heart, two labels and the pop-up line. BuildScope covers the whole
// construction, so the references are in place before the components start.
struct FavorFixture {
    UserNpcFavorController* display = nullptr;
    AffectionText* popup = nullptr;
    Image* heart = nullptr;
    Text* percent = nullptr;
    Text* level = nullptr;
    Text* line = nullptr;

    FavorFixture() {
        BuildScope scope;
        auto* go = GameObject::Create("FavorController");
        // Left unassigned on the display on purpose: the first test checks that the display finds
        // it by itself.
        heart = go->AddComponent<Image>();
        display = go->AddComponent<UserNpcFavorController>();
        percent = GameObject::Create("Percent", go->transform())->AddComponent<Text>();
        level = GameObject::Create("Level", go->transform())->AddComponent<Text>();
        display->favorPercentText = percent;
        display->favorLevelText = level;
        auto* lineGo = GameObject::Create("Line", go->transform());
        // The resting place the animation test measures from: x 10, y 20.
        lineGo->transform()->SetLocalPosition({10, 20, 0});
        line = lineGo->AddComponent<Text>();
        popup = go->AddComponent<AffectionText>();
        popup->text = line;
    }
    // The fixture adds no CanvasGroup itself, so read this only after a first Step.
    float alpha() const { return line->gameObject()->GetComponent<CanvasGroup>()->alpha; }
    float y() const { return line->transform()->localPosition().y; }
};

TEST(Affection, LevelsHeartAndNumber) {
    Player player;
    FavorFixture f;
    player.Step(0.02);
    EXPECT_EQ(f.display->heartFillImage, f.heart);  // taken from its own object at start
    struct Case { int p; const char* level; float fill; const char* number; };
    // Pairs on both sides of each level change (20/21, 40/41, 60/61, 80/81), then values out of
    // range: the heart's fill is held to 0..1, while the number shows 150% and -5% as given.
    const Case cases[] = {
        {20, "陌生", 0.2f, "20%"},  {21, "熟悉", 0.21f, "21%"}, {40, "熟悉", 0.4f, "40%"},
        {41, "亲密", 0.41f, "41%"}, {60, "亲密", 0.6f, "60%"},  {61, "依赖", 0.61f, "61%"},
        {80, "依赖", 0.8f, "80%"},  {81, "羁绊", 0.81f, "81%"}, {150, "羁绊", 1.0f, "150%"},
        {-5, "陌生", 0.0f, "-5%"},
    };
    for (const Case& c : cases) {
        f.display->UpdateFavorPercent(c.p);
        EXPECT_EQ(f.level->text, std::string("亲密度：") + c.level) << c.p;
        EXPECT_NEAR(f.heart->fillAmount, c.fill, 1e-6) << c.p;
        EXPECT_EQ(f.percent->text, c.number) << c.p;
    }
}

TEST(Affection, ChangeLines) {
    // A gain carries an explicit plus sign; a loss has just its own minus.
    EXPECT_EQ(UserNpcFavorController::ChangeLine("原因", 2), "原因（亲密度 +2）");
    EXPECT_EQ(UserNpcFavorController::ChangeLine("原因", -1), "原因（亲密度 -1）");
}

TEST(Affection, PopUpRisesHoldsAndFades) {
    Player player;
    FavorFixture f;
    player.Step(0.02);
    EXPECT_FLOAT_EQ(f.alpha(), 0.0f);  // invisible until the first change
    f.display->UpdateFavorPercent(30);

    // A change of 0 drops the whole call: the 90 passed with it must not replace the 30%.
    f.display->UpdateFavorPercentChange("聊得开心", 0, 90);  // no change: nothing at all
    player.RunFor(0.2);
    EXPECT_FLOAT_EQ(f.alpha(), 0.0f);
    EXPECT_EQ(f.percent->text, "30%");

    f.display->UpdateFavorPercentChange("原因", 2, 32);
    EXPECT_EQ(f.line->text, "原因（亲密度 +2）");
    EXPECT_EQ(f.percent->text, "32%");
    player.RunFor(0.25);
    // About halfway up: the rise runs from y 20 to 70, with the alpha growing alongside, so wide
    // bounds spare the test from exact frame times.
    EXPECT_GT(f.alpha(), 0.3f);
    EXPECT_LT(f.alpha(), 0.7f);
    EXPECT_GT(f.y(), 30.0f);
    EXPECT_LT(f.y(), 60.0f);
    player.RunFor(0.5);  // held at the top
    EXPECT_FLOAT_EQ(f.alpha(), 1.0f);
    EXPECT_FLOAT_EQ(f.y(), 70.0f);
    // 1.35 s after the change the line is still fully visible.
    player.RunFor(0.6);
    EXPECT_FLOAT_EQ(f.alpha(), 1.0f);

    // A new change restarts from full transparency at the original place.
    f.display->UpdateFavorPercentChange("又一次", -1, 31);
    EXPECT_EQ(f.line->text, "又一次（亲密度 -1）");
    // The line had been left at y 70, so this fails if a new change starts from where the last one
    // ended.
    EXPECT_NEAR(f.y(), 20.0f, 3.0f);
    EXPECT_LT(f.alpha(), 0.1f);
    player.RunFor(2.2);
    EXPECT_FLOAT_EQ(f.alpha(), 0.0f);
    // Once faded, the line stays at the top; x was never touched.
    EXPECT_FLOAT_EQ(f.y(), 70.0f);
    EXPECT_FLOAT_EQ(f.line->transform()->localPosition().x, 10.0f);
}

}  // namespace

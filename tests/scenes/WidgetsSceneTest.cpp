// The main scene's small widgets: bar tips, one stage panel at a time, the tips card, copying the
// reply and clearing the input.
#include <gtest/gtest.h>

#include "LocalBackend.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "engine/Button.h"
#include "engine/EventSystem.h"
#include "engine/InputField.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "engine/UI.h"
#include "engine/Window.h"
#include "scenes/Scenes.h"
#include "shell/GlobalConstants.h"

namespace {

engine::Vector2 Centre(engine::GameObject* go) {
    return engine::UI::ScreenRect(*go->GetComponent<engine::RectTransform>()).center();
}

}  // namespace

TEST(WidgetsScene, BarTipsStagePanelsTipsCardCopyAndClear) {
    LocalBackend backend;
    TestApp app(backend.BaseUrl());
    GlobalNPCScript::ResetStatics();
    engine::EventSystem::Reset();
    Scenes::RegisterScenes();
    app.LoadScene(Scenes::kSampleScene);
    ASSERT_TRUE(app.RunUntil([] { return GlobalNPCScript::chattingNPC != nullptr; }, 10));

    // A bar button's tip shows while the pointer is over it.
    engine::GameObject* sceneButton = app.Find("Canvas/StageBar/SceneButton");
    engine::GameObject* tip = app.Find("Canvas/StageBar/SceneButton/TipsBg");
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->activeSelf());
    EXPECT_EQ(app.Find<engine::Text>("Canvas/StageBar/SceneButton/TipsBg/Text")->text, "切换场景");
    EXPECT_EQ(app.Find<engine::Text>("Canvas/StageBar/SceneButton/Text")->text, "场景");
    engine::EventSystem::PointerMove(Centre(sceneButton));
    EXPECT_TRUE(tip->activeSelf());
    engine::EventSystem::PointerMove({1, 1});
    EXPECT_FALSE(tip->activeSelf());

    // The bar's panels: opening one closes the one that was open.
    sceneButton->GetComponent<engine::Button>()->Click();
    app.Step(0.02);
    engine::GameObject* places = app.Find("Canvas/SceneSelectPanel");
    EXPECT_TRUE(places->activeSelf());
    app.Find<engine::Button>("Canvas/StageBar/ActButton")->Click();
    app.Step(0.02);
    EXPECT_TRUE(app.Find("Canvas/NpcActPanel")->activeSelf());
    EXPECT_FALSE(places->activeSelf());

    // The reply's copy button and the input's clear button.
    auto* reply = app.Find<engine::Text>("Canvas/ChatPanel/TextBack/Image/MsgText");
    ASSERT_TRUE(app.RunUntil([&] { return !reply->text.empty(); }, 20));
    app.Find<engine::Button>("Canvas/ChatPanel/TextBack/Image/CopyButton")->Click();
    EXPECT_EQ(engine::Window::GetClipboardText(), reply->text);
    EXPECT_EQ(engine::Toast::Last(), "对话内容已复制到粘贴板");
    auto* input = app.Find<engine::InputField>("Canvas/ChatPanel/InputField");
    input->SetText("写错了");
    app.Find<engine::Button>("Canvas/ChatPanel/InputField/ClearButton")->Click();
    EXPECT_EQ(input->text(), "");

    // The tips card: a tap dismisses it for this and every later start.
    engine::GameObject* tips = app.Find("Canvas/TipsPanel");
    ASSERT_TRUE(tips->activeSelf());
    tips->GetComponent<engine::Button>()->Click();
    EXPECT_FALSE(tips->activeSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GlobalConstants::KEY_TIPS_PANEL_HIDE, 0), 1);
    GlobalNPCScript::ResetStatics();
    app.LoadScene(Scenes::kSampleScene);
    app.Step(0.02);
    EXPECT_FALSE(app.Find("Canvas/TipsPanel")->activeSelf());
    engine::EventSystem::Reset();
    GlobalNPCScript::ResetStatics();
}

/*
 * Checks the select and message dialogs and the two loading views on a bare Player, with no scene
 * file or back-end. Each test builds its widgets in code and leaves them hidden, so that showing
 * them is up to the code under test. The dialogs bind their buttons in Start, so a frame must be
 * stepped after the first Show before a click has any effect. Callbacks add their names to a
 * shared list, which gives both whether they ran and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "shell/FullLoadingPanelScript.h"
#include "shell/LoadingViewScript.h"
#include "shell/MessageDialog.h"
#include "shell/SelectDialog.h"

using namespace engine;

namespace {

template <class T>
T* Widget(GameObject* parent, const std::string& name) {
    // Puts the component on a new child object of its own, so each widget can be shown or hidden
    // without touching its siblings.
    return GameObject::Create(name, parent->transform())->AddComponent<T>();
}

// A select dialog as a scene would hold it, hidden at start.
struct SelectDialogFixture {
    SelectDialog* dialog = nullptr;
    InputField* input = nullptr;
    Text* placeholder = nullptr;

    // Without the dropdown the dialog's optionsDropdown stays unset, which lets a test cover a
    // scene that has none.
    explicit SelectDialogFixture(bool withDropdown = true) {
        BuildScope scope;
        auto* go = GameObject::Create("SelectDialog");
        dialog = go->AddComponent<SelectDialog>();
        dialog->confirmButton = Widget<Button>(go, "Confirm");
        dialog->cancelButton = Widget<Button>(go, "Cancel");
        dialog->messageText = Widget<Text>(go, "Message");
        auto* inputGo = GameObject::Create("CodeInput", go->transform());
        input = inputGo->AddComponent<InputField>();
        placeholder = Widget<Text>(inputGo, "Placeholder");
        // The dialog is given only the input's object, so the placeholder has to be reachable
        // through the InputField on it.
        input->placeholder = placeholder;
        dialog->codeInputField = inputGo;
        if (withDropdown) dialog->optionsDropdown = Widget<Dropdown>(go, "Options");
        go->SetActive(false);
    }
    bool shown() const { return dialog->gameObject()->activeSelf(); }
    bool inputShown() const { return input->gameObject()->activeSelf(); }
    // Only for a fixture built with a dropdown, as it goes through the dialog's reference.
    bool dropdownShown() const { return dialog->optionsDropdown->gameObject()->activeSelf(); }
};

class Dialogs : public ::testing::Test {
protected:
    Player player;
    LogCapture log;
    std::vector<std::string> calls;
    // The name is copied into the callback because the dialog keeps it and runs it after this call
    // has returned.
    std::function<void()> Record(const std::string& name) {
        return [this, name] { calls.push_back(name); };
    }
};

}  // namespace

TEST_F(Dialogs, SelectDialogConfirmStaysOpenCancelRunsItsCallbackThenCloses) {
    SelectDialogFixture f;
    // The cancel callback looks at the dialog while it runs, which is how the test can tell that
    // closing comes after the callback and not before it.
    f.dialog->Show("删除这个角色？", Record("confirm"),
                   [&] { calls.push_back(f.shown() ? "cancel while open" : "cancel after close"); });
    EXPECT_TRUE(f.shown());
    EXPECT_EQ(f.dialog->GetText(), "删除这个角色？");
    player.Step(0.02);  // Start binds the buttons
    EXPECT_EQ(log.Count("SelectDialog Start"), 1);

    // Confirm runs its callback but leaves the dialog open, so closing it is left to whoever
    // showed it.
    f.dialog->confirmButton->Click();
    EXPECT_TRUE(f.shown());
    f.dialog->cancelButton->Click();
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(calls, (std::vector<std::string>{"confirm", "cancel while open"}));
    EXPECT_EQ(log.Count("SelectDialog Confirm"), 1);
    EXPECT_EQ(log.Count("SelectDialog Cancel"), 1);

    // A second show with no callbacks replaces the stored ones.
    calls.clear();
    // Shows the dialog again after cancel closed it. Passing null must clear the old callbacks,
    // and clicking with none stored must do nothing beyond the dialog's own work.
    f.dialog->Show("再次", nullptr, nullptr);
    player.Step(0.02);
    f.dialog->confirmButton->Click();
    f.dialog->cancelButton->Click();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(log.Count("SelectDialog Start"), 1);  // Start runs once
}

TEST_F(Dialogs, SelectDialogFormsSetInputAndDropDownVisibility) {
    SelectDialogFixture f;
    f.input->SetText("typed before");

    // This form takes the placeholder text as its second argument, and the last flag shows the
    // input row.
    f.dialog->Show("m", "请输入昵称", nullptr, nullptr, true);
    EXPECT_TRUE(f.inputShown());
    EXPECT_FALSE(f.dropdownShown());
    EXPECT_EQ(f.placeholder->text, "请输入昵称");
    EXPECT_EQ(f.dialog->GetInputFiledText(), "typed before");  // never cleared by Show

    f.dialog->Show("m", nullptr, nullptr);  // three-argument form hides the input row
    EXPECT_FALSE(f.inputShown());

    // With the flag but no placeholder text, a standard prompt is used in place of the one left
    // from the earlier Show.
    f.dialog->Show("m", nullptr, nullptr, true);
    EXPECT_TRUE(f.inputShown());
    EXPECT_EQ(f.placeholder->text, "请输入...");

    f.dialog->SetDropdownOptions({"第一", "第二"});
    // The two flags are separate: the first is for the input row, the second for the dropdown.
    f.dialog->Show("m", "tips", nullptr, nullptr, false, true);
    EXPECT_TRUE(f.dropdownShown());
    EXPECT_FALSE(f.inputShown());
    f.dialog->optionsDropdown->Select(1);
    EXPECT_EQ(f.dialog->GetSelectedOption(), "第二");
    // The six-argument form keeps the options; only visibility follows the flag.
    f.dialog->Show("m", "tips", nullptr, nullptr, false, false);
    EXPECT_FALSE(f.dropdownShown());
    EXPECT_EQ(f.dialog->optionsDropdown->options.size(), 2u);

    // Index 1 was selected above, but with the list now empty there is no such option, so the
    // result is an empty string.
    f.dialog->SetDropdownOptions({});
    EXPECT_EQ(f.dialog->GetSelectedOption(), "");

    // Both flags ask for widgets this dialog doesn't have. Show must still work, and both getters
    // return an empty string.
    SelectDialogFixture bare(false);
    bare.dialog->codeInputField = nullptr;
    bare.dialog->Show("m", "tips", nullptr, nullptr, true, true);
    EXPECT_EQ(bare.dialog->GetInputFiledText(), "");
    EXPECT_EQ(bare.dialog->GetSelectedOption(), "");
}

TEST_F(Dialogs, MessageDialogKeepsItsCallbackAcrossTheShortShow) {
    MessageDialog* dialog;
    {
        BuildScope scope;
        auto* go = GameObject::Create("MessageDialog");
        dialog = go->AddComponent<MessageDialog>();
        dialog->confirmButton = Widget<Button>(go, "Confirm");
        dialog->messageText = Widget<Text>(go, "Message");
        go->SetActive(false);
    }
    // The second Show gives no callback and so keeps the first one, changing only the text. This
    // differs from the select dialog, where a Show with null callbacks drops the stored ones.
    dialog->Show("第一次", Record("callback"));
    dialog->Show("第二次");
    EXPECT_EQ(dialog->GetText(), "第二次");
    player.Step(0.02);
    // Added after Start has bound the dialog's own listener, so it runs second and sees the state
    // that one leaves. The message dialog has closed itself by then, unlike the select dialog on
    // confirm.
    dialog->confirmButton->onClick.AddListener([&] { calls.push_back(dialog->gameObject()->activeSelf() ? "open" : "closed"); });
    dialog->confirmButton->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"callback", "closed"}));
    // The message dialog logs under the select dialog's name, so these are the strings to look
    // for.
    EXPECT_EQ(log.Count("SelectDialog Start"), 1);
    EXPECT_EQ(log.Count("SelectDialog Confirm"), 1);
}

TEST_F(Dialogs, LoadingViewsShowTheirTextAndTheFullPanelFadesAfterASecond) {
    LoadingViewScript* view;
    FullLoadingPanelScript* panel;
    {
        BuildScope scope;
        auto* go = GameObject::Create("LoadingView");
        view = go->AddComponent<LoadingViewScript>();
        view->textView = Widget<Text>(go, "Text");
        go->SetActive(false);
        auto* full = GameObject::Create("FullLoading");
        full->AddComponent<CanvasGroup>();
        panel = full->AddComponent<FullLoadingPanelScript>();
        full->SetActive(false);
    }
    // Setting the text alone must not open the view; only Show does that.
    view->setText("quiet");
    EXPECT_FALSE(view->gameObject()->activeSelf());
    view->Show("加载中...");
    EXPECT_TRUE(view->gameObject()->activeSelf());
    EXPECT_EQ(view->textView->text, "加载中...");
    view->Hide();
    EXPECT_FALSE(view->gameObject()->activeSelf());

    // The panel holds at full opacity for about a second and then fades for about another. The
    // checks fall at 0.9 s, still opaque, at 1.5 s, about half faded, and at 2.1 s, when it has
    // switched itself off. The wide range for the middle one leaves room for frame steps that
    // don't land exactly on the time.
    panel->StartLoading();
    auto* group = panel->GetComponent<CanvasGroup>();
    player.RunFor(0.9);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    player.RunFor(0.6);  // half way through the fade
    EXPECT_GT(group->alpha, 0.2f);
    EXPECT_LT(group->alpha, 0.8f);
    player.RunFor(0.6);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
}

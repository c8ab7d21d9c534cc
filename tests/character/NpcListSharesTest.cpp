// The character list's share flows: ticking characters of the page, naming and creating a share,
// copying its code, and redeeming a typed code.
#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "ImportRig.h"
#include "character/NpcListShares.h"
#include "engine/Debug.h"
#include "engine/InputField.h"
#include "engine/PlayerPrefs.h"
#include "engine/Window.h"
#include "shell/GlobalConstants.h"

using engine::GameObject;
using namespace viewer_test;
using import_test::RecordingNpcList;

namespace {

const std::string kCreate = "/api/front/user/npc/share/create";
const std::string kGet = "/api/front/user/npc/share/get";

// The fixture builds a panel with three characters, ids 31 to 33, beside an inactive template that
// is kept out of `toggles`. `server` has to stay above `rig`, since members initialise in
// declaration order and `rig` reads the server's base URL.
struct ListShares : ::testing::Test {
    FakeBackend server;
    ViewerRig rig{server.BaseUrl()};
    NpcListShares* shares = nullptr;
    GameObject* content = nullptr;
    std::vector<engine::Toggle*> toggles;
    std::shared_ptr<RecordingNpcList> list = std::make_shared<RecordingNpcList>();

    void SetUp() override {
        engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok-l");
        // The scope stays open until SetUp returns, so the hierarchy and the field assignments on
        // `shares` all happen inside it.
        engine::BuildScope scope;
        GameObject* panel = GameObject::Create("NpcListPanel");
        content = GameObject::Create("Content", panel->transform());
        GameObject* prefab = GameObject::Create("Item", content->transform());  // the template, hidden
        prefab->AddComponent<NPCProperty>();
        Widget<engine::Toggle>(prefab, "ShareToggle");
        prefab->SetActive(false);
        for (int id : {31, 32, 33}) {
            GameObject* item = GameObject::Create("Item", content->transform());
            item->AddComponent<NPCProperty>()->npcId = id;
            auto* toggle = Widget<engine::Toggle>(item, "ShareToggle");
            // Hidden from the outset, so the later activeSelf checks prove that entering share
            // mode is what reveals the toggles.
            toggle->gameObject()->SetActive(false);
            toggles.push_back(toggle);
        }
        shares = panel->AddComponent<NpcListShares>();
        shares->layoutGroup = content;
        shares->selectDialog = rig.dialog;
        shares->loadingViewScript = rig.loading;
        shares->npcShareButton = Widget<engine::Button>(panel, "ShareButton");
        shares->npcShareGetButton = Widget<engine::Button>(panel, "ShareGetButton");
        shares->npcList = list;
    }

    engine::InputField* Input() { return rig.dialog->codeInputField->GetComponent<engine::InputField>(); }
    // ASSERT_TRUE in a void helper returns from the helper alone: after a timeout the calling test
    // carries on with its next line.
    void WaitLoaded() { ASSERT_TRUE(rig.app.RunUntil([this] { return !rig.loadingShown(); })); }
};

}  // namespace

TEST_F(ListShares, TickedCharactersOfThePageBecomeAShareWhoseCodeCanBeCopied) {
    server.On("POST", kCreate, Reply::Json(R"({"code":200,"message":"NPC2001"})"));
    rig.app.Step(0.02);
    shares->npcShareButton->Click();
    EXPECT_TRUE(shares->isNpcSharingMode);
    for (auto* t : toggles) EXPECT_TRUE(t->gameObject()->activeSelf());
    ASSERT_TRUE(rig.dialog->gameObject()->activeSelf());
    EXPECT_EQ(rig.dialog->GetText(), "选中需要分享的角色后点击确认");
    EXPECT_TRUE(rig.dialog->codeInputField->activeSelf());
    // The dialog binds its buttons during a step, so a frame has to pass between showing it and
    // clicking confirm.
    rig.app.Step(0.02);

    // Nothing ticked: refused, the dialog and the mode stay.
    rig.dialog->confirmButton->Click();
    EXPECT_EQ(rig.toasts().back(), "无法分享，分享角色数量异常");
    EXPECT_TRUE(rig.dialog->gameObject()->activeSelf());
    EXPECT_TRUE(shares->isNpcSharingMode);

    // Toggle 0 goes on, off and on again around toggle 2, so the caption must read 2; a counter
    // that added up clicks would show 4. The fifth click drops it to 1, leaving character 33.
    toggles[0]->Click();
    toggles[2]->Click();
    toggles[0]->Click();
    toggles[0]->Click();
    EXPECT_EQ(rig.dialog->GetText(), "选中需要分享的角色后点击确认\n已选中 2 个");
    toggles[0]->Click();
    EXPECT_EQ(rig.dialog->GetText(), "选中需要分享的角色后点击确认\n已选中 1 个");
    // Character 32 is ticked after 33, yet the request below lists [32,33]: the ids follow the
    // order of the page, not the order of the clicks.
    toggles[1]->Click();
    Input()->SetText("周末 & 假日");
    engine::LogCapture log;
    rig.dialog->confirmButton->Click();
    // Checked before the reply is awaited: confirming ends the mode and hides the toggles straight
    // away, whatever the server answers.
    EXPECT_FALSE(shares->isNpcSharingMode);
    for (auto* t : toggles) EXPECT_FALSE(t->gameObject()->activeSelf());
    EXPECT_EQ(rig.loading->textView->text, "正在生成分享码");
    WaitLoaded();
    EXPECT_EQ(engine::json::Dump(*server.Last(kCreate).Json()), R"({"name":"周末 & 假日","npcs":[32,33]})");
    EXPECT_EQ(server.Last(kCreate).Header("Authori-zation"), "tok-l");
    EXPECT_EQ(log.Count("GetNpcTobeShareList npcId=32"), 1);
    EXPECT_FALSE(log.Contains("NPC2001"));  // the code is masked in the log
    EXPECT_EQ(rig.ToastCount("角色分享成功"), 1);

    // The code dialog: each confirm copies, the dialog stays until cancelled.
    ASSERT_TRUE(rig.dialog->gameObject()->activeSelf());
    EXPECT_EQ(rig.dialog->GetText(), "分享码：NPC2001\n（按确定复制到粘贴板，按取消关闭面板）");
    EXPECT_FALSE(rig.dialog->codeInputField->activeSelf());
    // Emptied before both confirms, so the code found afterwards must come from that click and not
    // from an earlier one.
    engine::Window::SetClipboardText("");
    rig.dialog->confirmButton->Click();
    EXPECT_EQ(engine::Window::GetClipboardText(), "NPC2001");
    engine::Window::SetClipboardText("");
    rig.dialog->confirmButton->Click();
    EXPECT_EQ(engine::Window::GetClipboardText(), "NPC2001");
    EXPECT_EQ(rig.ToastCount("分享码复制到粘贴板"), 2);
    EXPECT_TRUE(rig.dialog->gameObject()->activeSelf());
    rig.dialog->cancelButton->Click();
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());

    // The ticks stay for the next selection; cancel ends the mode.
    shares->npcShareButton->Click();
    EXPECT_TRUE(toggles[1]->isOn());
    rig.dialog->cancelButton->Click();
    EXPECT_FALSE(shares->isNpcSharingMode);

    // A refusal by code and a body cut off after its first brace give the same toast, while an
    // HTTP error puts the status line into its text.
    struct Case {
        Reply reply;
        std::string toast;
    } cases[] = {
        {Reply::Json(R"({"code":500,"message":"x"})"), "角色分享失败"},
        {Reply::Json("{"), "角色分享失败"},
        {Reply::Status(500), "连接服务器失败。原因：HTTP/1.1 500 Internal Server Error"},
    };
    // The two handlers are called directly, without clicks. The ticks on 32 and 33 are still set
    // from above; with none set, confirming would be refused with the count toast instead.
    for (auto& c : cases) {
        server.On("POST", kCreate, c.reply);
        shares->NpcShareBtnOnClick();
        shares->NpcShareBtnOnClickConfirm();
        WaitLoaded();
        EXPECT_EQ(rig.toasts().back(), c.toast);
        EXPECT_FALSE(shares->isNpcSharingMode);
    }
}

TEST_F(ListShares, ATypedCodeIsRedeemedAsOneEncodedValueAndTheListFetchedAgain) {
    server.On("GET", kGet, Reply::Json(R"({"code":200,"message":"ok"})"));
    rig.app.Step(0.02);
    shares->npcShareGetButton->Click();
    EXPECT_EQ(rig.dialog->GetText(), "确认通过分享码领取新角色吗？");
    rig.app.Step(0.02);
    // Sent raw, the ampersand, space, hash and equals sign would split, cut or break the query.
    const std::string code = "A&B #7=中 文";
    Input()->SetText(code);
    rig.dialog->confirmButton->Click();
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
    EXPECT_EQ(rig.loading->textView->text, "正在通过分享码领取角色");
    WaitLoaded();
    EXPECT_EQ(server.Last(kGet).Query("code"), code);
    // The space becomes %20 rather than a plus sign, `&` becomes %26, and 中 becomes its three
    // UTF-8 bytes, %E4%B8%AD. The check above compares the decoded value, this one the exact text
    // sent.
    EXPECT_EQ(server.Last(kGet).queryString, "code=A%26B%20%237%3D%E4%B8%AD%20%E6%96%87");
    EXPECT_EQ(rig.toasts().back(), "角色领取成功");
    EXPECT_EQ(list->fetches, 1);

    struct Case {
        Reply reply;
        std::string toast;
    } cases[] = {
        {Reply::Json(R"({"code":404,"message":"无效"})"), "角色领取失败"},
        {Reply::Text(""), "角色领取失败"},
        {Reply::Drop(), ""},
    };
    for (auto& c : cases) {
        server.On("GET", kGet, c.reply);
        // Called without the dialog and with an empty code: the request still goes out, as
        // `code=`.
        shares->RequestUserNpcShareGet("");
        WaitLoaded();
        // The reason given for a dropped connection is not a fixed status line, so just the
        // constant start of the toast is compared.
        if (c.toast.empty()) EXPECT_TRUE(rig.toasts().back().starts_with("连接服务器失败。原因：")) << rig.toasts().back();
        else EXPECT_EQ(rig.toasts().back(), c.toast);
    }
    EXPECT_EQ(server.Last(kGet).queryString, "code=");
    // Still 1 after three failed redeems: the list is fetched again on success alone.
    EXPECT_EQ(list->fetches, 1);
}

/*
 * Exercises the chat history panel with its bubbles, the edit panel and the confirming dialog,
 * built by hand around a fake server. In the local mode the panel lists the hub's own history and
 * changes it directly; in the server modes it loads pages, and recall, clear and edit become
 * requests whose outcome appears as a toast. The tests set the stored mode first and then open the
 * panel. Since requests run across frames, they wait for a new toast or for the end of the fetch
 * before checking.
 */
#include "chat/ChatHistoryListPanelScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChatRig.h"
#include "chat/ChatSample.h"
#include "chat/KivoLLM.h"
#include "engine/Debug.h"
#include "engine/Scene.h"
#include "engine/EventSystem.h"
#include "engine/EventTrigger.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Toast.h"
#include "engine/Window.h"
#include "shell/LoadingViewScript.h"
#include "shell/PullRefreshScrollView.h"
#include "shell/SelectDialog.h"

using engine::GameObject;

namespace {

const char* kHistory = "/api/front/ai/memchat/history";
const char* kRecall = "/api/front/ai/memchat/history/recall";
const char* kClear = "/api/front/ai/memchat/history/clear";
const char* kEdit = "/api/front/ai/memchat/history/edit";

// A font that answers a fixed advance for every glyph, or nothing.
class FixedFont : public engine::Font {
public:
    int advance = 30;
    bool known = true;
    bool GetCharacterInfo(char32_t ch, engine::CharacterInfo& info, int size, engine::FontStyle style) override {
        // Stands for a font without the glyph: info is left as it was, and the caller has to rely
        // on the return value.
        if (!known) return false;
        info = {ch, size, style, advance};
        return true;
    }
};

// A server page: items newest first, inside the envelope's message text.
std::string Page(const std::vector<ChatHistoryItem>& items) {
    // The list is written as text and put into the message field as a string, so the panel has to
    // parse twice: the envelope, then the list inside it.
    std::string list = "[";
    for (std::size_t i = 0; i < items.size(); ++i) list += (i ? "," : "") + engine::json::Write(items[i]);
    list += "]";
    engine::json::Value envelope = {{"code", 200}, {"message", list}, {"data", ""}};
    return engine::json::Dump(envelope);
}

// A flag of 1 marks an item that can no longer be recalled or edited; with 0 both are offered.
ChatHistoryItem Item(std::string uuid, std::string role, std::string content, int flag = 0) {
    ChatHistoryItem item{std::move(role), std::move(content)};
    item.uuid = std::move(uuid);
    item.flag = flag;
    return item;
}

// Builds a bubble template with the parts that the panel and the tests look up, the two buttons by
// name. It sits inside the list it serves and stays inactive, so code walking the list has to skip
// it.
GameObject* MakeBubble(const std::string& name, engine::Transform* list, engine::RectTransform* content) {
    auto* go = GameObject::Create(name, list);
    auto* rt = go->AddComponent<engine::RectTransform>();
    auto* box = go->AddComponent<ChatBox>();
    auto* bg = GameObject::Create("Bg", go->transform());
    box->chatBackground = bg->AddComponent<engine::RectTransform>();
    box->chatText = GameObject::Create("Text", bg->transform())->AddComponent<engine::Text>();
    // The bubble's own row; ChatBox sets its height to that of the background, so that the list
    // leaves enough room.
    box->npcChatItem = rt;
    box->scrollViewContent = content;
    go->AddComponent<LongPressHandler>();
    for (const char* button : {"RecallButton", "ReplayButton"}) {
        auto* b = GameObject::Create(button, go->transform());
        b->AddComponent<engine::RectTransform>();
        b->AddComponent<engine::Button>();
    }
    go->SetActive(false);
    return go;
}

// Holds the hub, panel, dialog, loading view and edit panel of one scene, plus helpers that read
// bubbles from top to bottom and wait for requests. The helpers assume that SetMemMode() has been
// called before Open().
class HistoryPanelTest : public ::testing::Test {
protected:
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    ChatEnvironment env;
    ChatSample* hub = nullptr;
    KivoLLM* llm = nullptr;
    ChatHistoryListPanelScript* panel = nullptr;
    SelectDialog* dialog = nullptr;
    engine::Button *ok = nullptr, *cancel = nullptr;
    engine::InputField* dialogInput = nullptr;
    LoadingViewScript* loading = nullptr;
    PullRefreshScrollView* scroll = nullptr;
    engine::Button* clearBtn = nullptr;
    HistoryOperate* operate = nullptr;
    engine::Button *copyBtn = nullptr, *saveBtn = nullptr;
    engine::InputField* editInput = nullptr;
    GameObject* npc = nullptr;

    void SetUp() override {
        // The id 7 returns in the requests as npcId=7.
        npc = env.npcs->Add("Mio", 7);
        env.npcs->current = npc;
        engine::BuildScope scope;
        auto* agent = GameObject::Create("ChatAgent");
        hub = agent->AddComponent<ChatSample>();
        llm = agent->AddComponent<KivoLLM>();
        hub->m_ChatSettings.m_ChatModel = llm;

        auto* dlg = GameObject::Create("Dialog");
        dialog = dlg->AddComponent<SelectDialog>();
        ok = GameObject::Create("Ok", dlg->transform())->AddComponent<engine::Button>();
        cancel = GameObject::Create("No", dlg->transform())->AddComponent<engine::Button>();
        dialog->confirmButton = ok;
        dialog->cancelButton = cancel;
        dialog->messageText = GameObject::Create("Msg", dlg->transform())->AddComponent<engine::Text>();
        auto* inputGo = GameObject::Create("Input", dlg->transform());
        dialogInput = inputGo->AddComponent<engine::InputField>();
        // The dialog takes the input's GameObject, while the fixture keeps the InputField on it
        // for typing.
        dialog->codeInputField = inputGo;
        dlg->SetActive(false);

        auto* loadingGo = GameObject::Create("Loading");
        loading = loadingGo->AddComponent<LoadingViewScript>();
        loading->textView = loadingGo->AddComponent<engine::Text>();
        loadingGo->SetActive(false);

        auto* root = GameObject::Create("HistoryPanel");
        root->AddComponent<engine::RectTransform>()->sizeDelta = {800, 1200};
        panel = root->AddComponent<ChatHistoryListPanelScript>();
        auto* view = GameObject::Create("Scroll", root->transform());
        view->AddComponent<engine::RectTransform>()->sizeDelta = {800, 1000};
        scroll = view->AddComponent<PullRefreshScrollView>();
        auto* content = GameObject::Create("Content", view->transform());
        auto* contentRect = content->AddComponent<engine::RectTransform>();
        contentRect->sizeDelta = {800, 0};
        scroll->content = contentRect;
        panel->layoutGroup = content->transform();
        panel->assistantPrefab = MakeBubble("Assistant", content->transform(), contentRect);
        panel->userPrefab = MakeBubble("User", content->transform(), contentRect);
        panel->scrollRect = scroll;
        panel->selectDialog = dialog;
        panel->loadingViewScript = loading;
        panel->chatSample = hub;
        clearBtn = GameObject::Create("Clear", root->transform())->AddComponent<engine::Button>();
        panel->clearHistoryBtn = clearBtn;

        auto* edit = GameObject::Create("Edit");
        operate = edit->AddComponent<HistoryOperate>();
        copyBtn = GameObject::Create("Copy", edit->transform())->AddComponent<engine::Button>();
        saveBtn = GameObject::Create("Save", edit->transform())->AddComponent<engine::Button>();
        editInput = GameObject::Create("Text", edit->transform())->AddComponent<engine::InputField>();
        operate->_copyButton = copyBtn;
        operate->_saveButton = saveBtn;
        operate->_textInputField = editInput;
        operate->_selectDialog = dialog;
        operate->_chatHistoryListPanelScript = panel;
        edit->SetActive(false);
        // Bubbles are made from these templates, so the long-press target is set here once and the
        // bubbles of both roles open the same edit panel.
        for (auto* prefab : {panel->assistantPrefab.get(), panel->userPrefab.get()})
            prefab->GetComponent<LongPressHandler>()->targetPanel = edit;
        // Hidden until Open(), so a test can still choose the mode and prepare server replies
        // before the panel first loads.
        root->SetActive(false);
        hub->chatHistoryPanelScript = panel;
    }

    // 0 shows the hub's local history; 1 and 2 read from the server.
    void SetMemMode(int mode) { engine::PlayerPrefs::SetInt(GlobalConstants::KEY_NPC_CHAT_MEM_MODE, mode); }
    void Open() {
        panel->gameObject()->SetActive(true);
        app.Step(0.02);
    }
    // Texts of the bubbles, top to bottom.
    std::vector<std::string> Bubbles() const {
        std::vector<std::string> out;
        for (int i = 0; i < panel->layoutGroup->childCount(); ++i) {
            GameObject* child = panel->layoutGroup->GetChild(i)->gameObject();
            // The two templates are children of the list as well and would otherwise be counted as
            // messages.
            if (child == panel->assistantPrefab.get() || child == panel->userPrefab.get()) continue;
            out.push_back(child->GetComponent<ChatBox>()->chatText->text);
        }
        return out;
    }
    // Counts bubbles only, oldest first, so index 0 is the top message. Returns null past the last
    // one; callers use the result directly and must know that the bubble exists.
    GameObject* BubbleAt(int index) const {
        int n = 0;
        for (int i = 0; i < panel->layoutGroup->childCount(); ++i) {
            GameObject* child = panel->layoutGroup->GetChild(i)->gameObject();
            if (child == panel->assistantPrefab.get() || child == panel->userPrefab.get()) continue;
            if (n++ == index) return child;
        }
        return nullptr;
    }
    // The dialog's confirm, once the dialog has started.
    void Confirm() {
        // The dialog wires its buttons in its first frame, so a click before this step would do
        // nothing.
        app.Step(0.02);
        ok->Click();
    }
    void Click(GameObject* bubble, const char* button) {
        bubble->transform()->Find(button)->gameObject()->GetComponent<engine::Button>()->Click();
    }
    // Compares the number of toasts instead of their text, because two failures in a row can show
    // the same words. Take the count before the action that is to raise the toast.
    bool WaitToast(std::size_t before) {
        return app.RunUntil([&] { return engine::Toast::Shown().size() > before; }, 20.0);
    }
    // Is true at once when no fetch is running, so it cannot tell a finished fetch from one that
    // has not begun.
    bool WaitIdle() { return app.RunUntil([&] { return !panel->isFetching; }, 20.0); }
    void LoadTwoItems() {
        SetMemMode(1);
        // The page is newest first and the panel reverses it: u1, too old to change, becomes
        // bubble 0 and u2 becomes bubble 1.
        server.On("GET", kHistory,
                  Reply::Json(Page({Item("u2", "assistant", "你好呀", 0), Item("u1", "user", "你好", 1)})));
        Open();
        ASSERT_TRUE(app.RunUntil([&] { return Bubbles().size() == 2; }));
        ASSERT_TRUE(WaitIdle());
    }
};

}  // namespace

TEST(ChatBoxSize, WidthAndHeightFollowTheGlyphAdvance) {
    TestApp app;
    engine::BuildScope scope;
    auto* content = GameObject::Create("Content")->AddComponent<engine::RectTransform>();
    content->sizeDelta = {800, 100};
    auto* go = GameObject::Create("Bubble");
    auto* row = go->AddComponent<engine::RectTransform>();
    auto* box = go->AddComponent<ChatBox>();
    box->chatBackground = GameObject::Create("Bg", go->transform())->AddComponent<engine::RectTransform>();
    box->chatText = GameObject::Create("Text", go->transform())->AddComponent<engine::Text>();
    box->npcChatItem = row;
    box->scrollViewContent = content;
    auto font = std::make_shared<FixedFont>();
    box->chatText->font = font;

    // With an advance of 30, "12345" is 150 wide plus 60 of padding, so 210. One line needs 38.4 +
    // 40 = 78.4, which is raised to the minimum of 100. Twenty letters pass the 19 that fit,
    // making two lines: 76.8 + 40 = 116.8. A line break also gives two lines and the full width of
    // 580.
    struct Case {
        std::string text;
        float width, height;
    };
    // maxWidth = 800 - 0 - 70 - 5 * 30 = 580: 19 per line; line height 1.2 * 32.
    const Case cases[] = {
        {"12345", 210, 100},
        {"", 580, 100},  // no line
        {"你好", 30 * 4, 100},
        {std::string(20, 'a'), 580, 1.2f * 32 * 2 + 40},
        {"ab\ncd", 580, 1.2f * 32 * 2 + 40},
    };
    for (const auto& c : cases) {
        box->SetText(c.text);
        EXPECT_EQ(box->chatText->text, c.text);
        EXPECT_FLOAT_EQ(box->chatBackground->sizeDelta.x, c.width) << c.text;
        EXPECT_FLOAT_EQ(box->chatBackground->sizeDelta.y, c.height) << c.text;
        EXPECT_FLOAT_EQ(row->sizeDelta.y, c.height) << c.text;
    }
    // With this set even a short text takes the content's whole width of 800, without the
    // deductions that lead to 580.
    box->useMaxWidth = true;
    box->SetText("12345");
    EXPECT_FLOAT_EQ(box->chatBackground->sizeDelta.x, 800);

    // No glyph, or one without an advance: the text is set and the size stays.
    for (int advance : {0, -1}) {
        font->advance = advance;
        // The first round finds a glyph whose advance is 0, the second finds no glyph at all.
        font->known = advance == 0;
        // A size the layout would not produce, so any resizing would show.
        box->chatBackground->sizeDelta = {1, 2};
        box->SetText("xyz");
        EXPECT_EQ(box->chatText->text, "xyz");
        EXPECT_FLOAT_EQ(box->chatBackground->sizeDelta.x, 1);
        EXPECT_FLOAT_EQ(box->chatBackground->sizeDelta.y, 2);
    }
}

TEST_F(HistoryPanelTest, FlashMemoryListsTheHubHistoryAndClearsItOnlyAfterDelete) {
    SetMemMode(0);
    // A reference to the hub's live list, so the checks at the end see what the panel removed.
    auto& list = hub->GetChatHistoryList();
    list.push_back(std::make_shared<ChatHistoryItem>(ChatHistoryItem::NewUserItem("你好")));
    list.push_back(std::make_shared<ChatHistoryItem>(ChatHistoryItem::NewAssistantItem("你好呀")));
    // The model keeps a short memory of its own beside the hub's list; clearing has to empty both.
    llm->pushChatShortMem(*list[0]);
    Open();
    EXPECT_EQ(Bubbles(), (std::vector<std::string>{"你好", "你好呀"}));
    EXPECT_FALSE(panel->assistantPrefab->activeSelf());
    // The padding differs by role: 80 for the user's bubble and 10 for the character's.
    EXPECT_FLOAT_EQ(BubbleAt(0)->GetComponent<ChatBox>()->horizonPadding, 80);
    EXPECT_FLOAT_EQ(BubbleAt(1)->GetComponent<ChatBox>()->horizonPadding, 10);

    // A local item cannot be edited on the server.
    operate->Show(BubbleAt(0)->GetComponent<ChatBox>()->_chatItem);
    app.Step(0.02);
    EXPECT_EQ(editInput->text(), "你好");
    saveBtn->Click();
    EXPECT_EQ(engine::Toast::Last(), "闪存记忆不支持记忆修改");

    // The word is compared without trimming, so a trailing space is refused, but "DeLeTe" below
    // passes because case is ignored. After a refusal the bubbles must still be there.
    for (const char* typed : {"delete ", "remove"}) {
        clearBtn->Click();
        ASSERT_TRUE(dialog->gameObject()->activeSelf());
        dialogInput->SetText(typed);
        Confirm();
        EXPECT_EQ(engine::Toast::Last(), "输入内容填写错误，请填写 delete");
        EXPECT_EQ(Bubbles().size(), 2u);
    }
    clearBtn->Click();
    dialogInput->SetText("DeLeTe");
    Confirm();
    EXPECT_FALSE(dialog->gameObject()->activeSelf());
    EXPECT_TRUE(Bubbles().empty());
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(llm->m_DataList.empty());
    // Covers the whole test: neither listing, the refused edit nor the clearing may contact the
    // server in this mode.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HistoryPanelTest, FlashRecallCutsTheHubHistoryFromTheItem) {
    SetMemMode(0);
    auto& list = hub->GetChatHistoryList();
    for (const char* text : {"一", "二", "三"})
        list.push_back(std::make_shared<ChatHistoryItem>(ChatHistoryItem::NewUserItem(text)));
    Open();
    // Recall includes the chosen item: picking the second of three drops the second and third and
    // leaves one, both on screen and in the hub's list.
    Click(BubbleAt(1), "RecallButton");
    EXPECT_EQ(dialog->messageText->text, "是否回溯该次对话？(该次对话及之后对话将丢弃)");
    Confirm();
    EXPECT_EQ(Bubbles(), (std::vector<std::string>{"一"}));
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(HistoryPanelTest, DramaChallengeShowsTheLocalListWhateverTheStoredMode) {
    struct Drama : NoDramaPanel {
        int dramaId() const override { return 3; }
    };
    // The drama must be set before the panel opens. Its id of 3 makes GetMemMode() answer 0
    // although 2 is stored, so the list comes from the hub and no page is requested.
    hub->SetDramaChatPanelScript(std::make_shared<Drama>());
    SetMemMode(2);
    hub->GetChatHistoryList().push_back(std::make_shared<ChatHistoryItem>(ChatHistoryItem::NewUserItem("hi")));
    Open();
    EXPECT_EQ(panel->GetMemMode(), 0);
    EXPECT_EQ(Bubbles(), (std::vector<std::string>{"hi"}));
    EXPECT_EQ(server.Count(kHistory), 0);
}

TEST_F(HistoryPanelTest, ServerPagesLoadNewestFirstAndAPullAtTheTopAddsTheOlderPage) {
    // The first request has no messageId and gets the newest page; one with messageId gets the
    // older page. The delay of 0.2 keeps that second request running long enough for a repeated
    // pull to meet it.
    server.On("GET", kHistory, [](const ReceivedRequest& r) {
        if (!r.Query("messageId"))
            return Reply::Json(Page({Item("u 3+", "assistant", "三", 0), Item("u2", "user", "二", 1)}));
        return Reply::Json(Page({Item("u1", "assistant", "一", 0)})).Delay(0.2);
    });
    SetMemMode(2);
    Open();
    EXPECT_TRUE(loading->gameObject()->activeSelf());
    EXPECT_EQ(loading->textView->text, "加载历史记录中...");
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(loading->gameObject()->activeSelf());
    EXPECT_EQ(Bubbles(), (std::vector<std::string>{"二", "三"}));
    auto first = server.Last(kHistory);
    EXPECT_EQ(first.queryString, "npcId=7&before=1");
    EXPECT_EQ(first.Header("Authori-zation").value_or(""), "token-123");
    // flag 1: no recall button; flag 0: shown.
    EXPECT_FALSE(BubbleAt(0)->transform()->Find("RecallButton")->gameObject()->activeSelf());
    EXPECT_TRUE(BubbleAt(1)->transform()->Find("RecallButton")->gameObject()->activeSelf());

    ASSERT_TRUE(scroll->onRefreshStateChanged);
    scroll->onRefreshStateChanged(true, 2);  // a pull at the bottom loads nothing
    // State 1 is the pull at the top. The first call starts the fetch, and isFetching turns the
    // repeated call away, hence two requests in total.
    scroll->onRefreshStateChanged(true, 1);
    scroll->onRefreshStateChanged(true, 1);  // while the page runs: nothing more
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(server.Count(kHistory), 2);
    // The older page is asked for by the uuid of the oldest item on hand, u2, not the newest.
    EXPECT_EQ(server.Last(kHistory).queryString, "npcId=7&before=1&messageId=u2");
    EXPECT_EQ(Bubbles(), (std::vector<std::string>{"一", "二", "三"}));
    ASSERT_EQ(panel->chatMemHistory.size(), 3u);
    // The stored history is kept oldest first, like the bubbles, so the older page goes in at the
    // front.
    EXPECT_EQ(panel->chatMemHistory.front().uuid, "u1");
}

TEST_F(HistoryPanelTest, EveryPageFailureToastsAndLeavesNothingStuck) {
    SetMemMode(1);
    const Reply failures[] = {
        Reply::Status(500, "oops"),
        Reply::Json(R"({"code":500,"message":"no"})"),
        Reply::Json("not json"),
        Reply::Json(R"({"code":200,"message":"[{broken"})"),
        Reply::Drop(),
    };
    // The replies cover a failing status, an error code in the body, text that is not JSON, a good
    // envelope around a broken list, and a lost connection. After each, the fetch flag and the
    // loading view must be reset, or the next round could not load.
    for (const auto& failure : failures) {
        server.On("GET", kHistory, failure);
        const auto before = engine::Toast::Shown().size();
        panel->RefreshChatHistory();
        // The panel is hidden only in the first round; later rounds rely on RefreshChatHistory()
        // alone.
        if (!panel->gameObject()->activeSelf()) Open();
        ASSERT_TRUE(WaitToast(before));
        EXPECT_EQ(engine::Toast::Last(), "数据加载失败");
        ASSERT_TRUE(WaitIdle());
        EXPECT_FALSE(loading->gameObject()->activeSelf());
        EXPECT_TRUE(Bubbles().empty());
    }
    // The next refresh fetches again.
    server.On("GET", kHistory, Reply::Json(Page({Item("u1", "user", "好", 0)})));
    panel->RefreshChatHistory();
    ASSERT_TRUE(app.RunUntil([&] { return Bubbles().size() == 1; }));
}

TEST_F(HistoryPanelTest, NoCurrentCharacterRequestsNothing) {
    env.npcs->current = nullptr;
    SetMemMode(1);
    Open();
    // Allows time for a request that should not be made, so that the zero count means something.
    app.RunFor(0.2);
    EXPECT_EQ(server.Count(kHistory), 0);
    EXPECT_FALSE(panel->isFetching);
}

TEST_F(HistoryPanelTest, ServerRecallAndClearToastTheReplyAndEmptyTheShortMemoryOn200) {
    LoadTwoItems();
    server.On("GET", kRecall, Reply::Json(R"({"code":200,"message":"回溯成功"})"));
    server.On("GET", kClear, Reply::Json(R"({"code":403,"message":"不允许"})"));
    // One entry in the short memory shows whether the recall emptied it.
    llm->pushChatShortMem(ChatHistoryItem::NewUserItem("x"));

    auto before = engine::Toast::Shown().size();
    Click(BubbleAt(1), "RecallButton");
    Confirm();
    ASSERT_TRUE(WaitToast(before));
    EXPECT_EQ(engine::Toast::Last(), "回溯成功");
    EXPECT_EQ(server.Last(kRecall).queryString, "npcId=7&messageId=u2");
    EXPECT_TRUE(llm->m_DataList.empty());
    // One request loaded the list at the start; the second is the reload after a successful
    // recall.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kHistory) == 2; }));  // reloaded

    // The reload has to end first, because a fetch still running would mix with the next step.
    ASSERT_TRUE(WaitIdle());
    llm->pushChatShortMem(ChatHistoryItem::NewUserItem("x"));
    before = engine::Toast::Shown().size();
    clearBtn->Click();
    dialogInput->SetText("delete");
    Confirm();
    ASSERT_TRUE(WaitToast(before));
    // The refusal arrives as code 403 inside a normal reply, so the server's own message is shown
    // and the short memory keeps its entry.
    EXPECT_EQ(engine::Toast::Last(), "不允许");
    EXPECT_EQ(server.Last(kClear).queryString, "npcId=7");
    EXPECT_EQ(llm->m_DataList.size(), 1u);  // not cleared on the server: kept

    server.On("GET", kRecall, Reply::Drop());
    server.On("GET", kClear, Reply::Json("<html>"));
    ASSERT_TRUE(WaitIdle());
    before = engine::Toast::Shown().size();
    // Called directly, without the dialog, since only the handling of the failed request matters.
    // With no usable reply the toast is a fixed text instead of the server's message.
    panel->RecallHistory(BubbleAt(1)->GetComponent<ChatBox>()->_chatItem);
    ASSERT_TRUE(WaitToast(before));
    EXPECT_EQ(engine::Toast::Last(), "记录回溯失败");
    before = engine::Toast::Shown().size();
    panel->ClearNpcMemory();
    ASSERT_TRUE(WaitToast(before));
    EXPECT_EQ(engine::Toast::Last(), "角色记忆清空失败");
    EXPECT_EQ(llm->m_DataList.size(), 1u);
}

TEST_F(HistoryPanelTest, EditSendsTheNewTextAndEachFailureHasItsToast) {
    LoadTwoItems();
    auto* assistant = BubbleAt(1);
    auto* handler = assistant->GetComponent<LongPressHandler>();
    // MakeBubble() adds no EventTrigger, so finding one shows that it was added while the bubble
    // was being set up.
    auto* trigger = assistant->GetComponent<engine::EventTrigger>();
    ASSERT_NE(trigger, nullptr);

    // Short press: nothing. Long press: the edit panel once.
    trigger->PointerDown();
    // Released after 0.3 s, before the press counts as long. The further 0.5 s show that the
    // release cancelled the press and did not merely delay it.
    app.RunFor(0.3);
    trigger->PointerUp();
    app.RunFor(0.5);
    EXPECT_FALSE(operate->gameObject()->activeSelf());
    trigger->PointerDown();
    app.RunFor(3.0);
    EXPECT_TRUE(operate->gameObject()->activeSelf());
    EXPECT_TRUE(handler->longPressTriggered);
    EXPECT_EQ(editInput->text(), "你好呀");
    // Closed while the finger is still down: one press may open the panel once, so it must stay
    // closed until the next press.
    operate->gameObject()->SetActive(false);
    app.RunFor(1.0);
    EXPECT_FALSE(operate->gameObject()->activeSelf());
    trigger->PointerUp();

    // Sets the item that the following copy and save steps work on; it stays selected through all
    // the cases below.
    operate->Show(assistant->GetComponent<ChatBox>()->_chatItem);
    app.Step(0.02);
    copyBtn->Click();
    EXPECT_EQ(engine::Toast::Last(), "已复制到粘贴板");
    EXPECT_EQ(engine::Window::GetClipboardText(), "你好呀");

    struct Case {
        Reply reply;
        std::string toast;
    };
    // A code other than 200 adds the server's message as the reason. A 502 status fails even
    // though its body says 200, and a lost connection has no reason to show.
    const Case cases[] = {
        {Reply::Json(R"({"code":200,"message":"ok"})"), "记忆修改成功"},
        {Reply::Json(R"({"code":501,"message":"太长"})"), "记忆修改失败。原因：太长"},
        {Reply::Status(502, R"({"code":200})"), "记忆修改失败"},
        {Reply::Drop(), "记忆修改失败"},
    };
    for (const auto& c : cases) {
        server.On("POST", kEdit, c.reply);
        // Counted before the save, because a successful edit reloads the list and must add exactly
        // one request.
        const int reloads = server.Count(kHistory);
        editInput->SetText("新的话");
        saveBtn->Click();
        EXPECT_EQ(dialog->messageText->text, "是否修改记忆？");
        // Save only opens the dialog; the request leaves after Confirm(). The toast count is
        // therefore taken between the two.
        const auto before = engine::Toast::Shown().size();
        Confirm();
        ASSERT_TRUE(WaitToast(before));
        EXPECT_EQ(engine::Toast::Last(), c.toast);
        auto body = server.Last(kEdit).Json();
        ASSERT_TRUE(body);
        // Compared as text, which also fixes the order of the keys and npcId being a number.
        EXPECT_EQ(engine::json::Dump(*body), R"({"npcId":7,"messageId":"u2","text":"新的话"})");
        if (c.toast == "记忆修改成功") {
            EXPECT_TRUE(app.RunUntil([&] { return server.Count(kHistory) == reloads + 1; }));
        }
        // Lets a reload finish before the next case replaces the reply and counts requests again.
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(operate->gameObject()->activeSelf());  // the panel stays open
    }

    // Nothing is sent for an empty text, a too-old item or no item.
    const int edits = server.Count(kEdit);
    panel->RequestHistoryEdit("", operate->_chatItem);
    // Bubble 0 is u1 with flag 1, so the save stops with its toast before a dialog or a request.
    operate->Show(BubbleAt(0)->GetComponent<ChatBox>()->_chatItem);
    saveBtn->Click();
    EXPECT_EQ(engine::Toast::Last(), "记忆信息过久，无法修改");
    // Without an item neither button may fail: save reports the wrong state and copy reports that
    // there is nothing to copy.
    operate->_chatItem = nullptr;
    saveBtn->Click();
    EXPECT_EQ(engine::Toast::Last(), "状态异常，无法保存");
    copyBtn->Click();
    EXPECT_EQ(engine::Toast::Last(), "复制内容不能为空");
    // Gives a wrongly sent edit time to reach the server before the count is compared.
    app.RunFor(0.2);
    EXPECT_EQ(server.Count(kEdit), edits);
}

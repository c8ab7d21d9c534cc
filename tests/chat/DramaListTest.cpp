/*
 * Checks the drama list panel against a fake backend: it loads the groups, selects the first,
 * loads that group's dramas and opens one of them, or submits a new one through the add panel.
 * SetUp registers the standard replies, builds the scene with inactive item templates and leaves
 * the panel closed; Open then activates it, which starts the loading. Tests wait on the number of
 * entries or toasts, then compare texts, colours, visibility and the requests received. The
 * selected group ties the parts together, since it decides the title, the drama request and the id
 * sent with a submission.
 */
#include "chat/DramaFunPanelScript.h"

#include <gtest/gtest.h>

#include "ChatRig.h"
#include "chat/ChatPanelScipt.h"
#include "chat/ChatSample.h"
#include "chat/DramaChatPanelScript.h"
#include "chat/KivoLLM.h"
#include "engine/Color32.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Json.h"
#include "engine/Scene.h"
#include "engine/Toast.h"
#include "shell/GlobalValue.h"

using engine::GameObject;

namespace {

const char* kGroups = "/api/front/ai/drama/group/list";
const char* kDramas = "/api/front/ai/drama/list";
const char* kAdd = "/api/front/ai/drama/add";
const char* kText = "/api/front/ai/chat/text";

// Both list routes answer with a bare JSON array, not with the code and message envelope of the
// chat and add routes. Group 3 comes first and is therefore the one selected on opening.
std::string Groups() {
    return R"([{"id":3,"name":"恋人","dsc":"和好","author":"a"},{"id":5,"name":"朋友","dsc":"误会","author":"b"}])";
}
// Group 5 has one drama and any other id gets four, so a change of group shows in the entry count.
// The four cover status 0, 1, 2 and an unknown 7, with reward types and values that differ. Only
// id 31 carries a "msg".
std::string Dramas(int gid) {
    if (gid == 5) return R"([{"id":51,"name":"借钱","dsc":"没还","author":"c","maxround":4,"maxscore":8,"status":0}])";
    return R"([)"
           R"({"id":31,"name":"迟到","dsc":"又迟到","author":"mio","maxround":6,"maxscore":10,"status":0,"rewardtype":2,"rewardvalue":50,"msg":"m1"},)"
           R"({"id":32,"name":"忘了","dsc":"生日","author":"kai","maxround":6,"maxscore":10,"status":1,"rewardtype":2,"rewardvalue":50},)"
           R"({"id":33,"name":"吵架","dsc":"小事","author":"x","maxround":5,"maxscore":9,"status":2,"rewardtype":1,"rewardvalue":50},)"
           R"({"id":34,"name":"冷战","dsc":"","author":"y","maxround":5,"maxscore":9,"status":7,"rewardtype":2,"rewardvalue":0}])";
}

GameObject* Make(const std::string& name, GameObject* parent) {
    return GameObject::Create(name, parent ? parent->transform() : nullptr);
}
engine::Text* Label(const std::string& name, GameObject* parent) {
    return Make(name, parent)->AddComponent<engine::Text>();
}
// Color32 takes bytes and the images hold floats, so a channel such as 0x2E becomes 46/255, about
// 0.180.
engine::Color Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return engine::Color32(r, g, b, 255); }
// The tolerance of 0.001 absorbs rounding yet is smaller than one byte step, 1/255 or about 0.004,
// so neighbouring byte colours still count as different.
bool Same(const engine::Color& a, const engine::Color& b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f &&
           std::abs(a.a - b.a) < 1e-3f;
}

class DramaListPanel : public ::testing::Test {
protected:
    FakeBackend server;
    TestApp app{server.BaseUrl()};
    ChatEnvironment env;
    ChatSample* hub = nullptr;
    DramaFunPanelScript* list = nullptr;
    AddDramaPanelScript* add = nullptr;
    DramaChatPanelScript* drama = nullptr;
    GameObject* groupContent = nullptr;
    GameObject* dramaContent = nullptr;
    GameObject* addPanel = nullptr;
    engine::Text* title = nullptr;
    engine::Button *back = nullptr, *addBtn = nullptr, *save = nullptr;
    LoadingViewScript* loading = nullptr;

    void SetUp() override {
        ChatPanelScipt::isChatVoiceEnable = false;
        server.On("GET", kGroups, Reply::Json(Groups()));
        // The reply is computed per request from the "gid" in the query, so the panel receives the
        // list of the group it really asked for. A request without a numeric gid would make this
        // handler fail.
        server.On("GET", kDramas,
                  [](const ReceivedRequest& r) { return Reply::Json(Dramas(std::stoi(r.query.find("gid")->second))); });
        // Opening a drama sends its opening line at once, so the chat route needs a reply even
        // though these tests are about the list.
        server.On("POST", kText, Reply::Json(engine::json::Dump(engine::json::Value{
                                     {"code", 200}, {"message", R"({"answer":"哼","score":0,"sumscore":0,"status":0})"}})));
        // The scope lives until SetUp returns, so all objects below are created and wired within
        // it.
        engine::BuildScope scope;
        auto* agent = GameObject::Create("ChatAgent");
        hub = agent->AddComponent<ChatSample>();
        hub->m_ChatSettings.m_ChatModel = agent->AddComponent<KivoLLM>();

        auto* dramaGo = Make("DramaChatPanel", nullptr);
        drama = dramaGo->AddComponent<DramaChatPanelScript>();
        drama->chatSample = hub;
        dramaGo->SetActive(false);
        hub->SetDramaChatPanelScript(std::make_shared<DramaChatPanelRef>(engine::Ref<DramaChatPanelScript>(drama)));

        auto* root = Make("DramaFunPanel", nullptr);
        title = Label("Title", root);
        back = Make("Back", root)->AddComponent<engine::Button>();
        addBtn = Make("Add", root)->AddComponent<engine::Button>();

        auto* groups = Make("GroupScrollView", root);
        groupContent = Make("Content", Make("Viewport", groups));
        // The template must be the first child of its content, because Entries skips index 0. The
        // drama template below follows the same rule.
        auto* groupItem = Make("GroupItem", groupContent);
        groupItem->AddComponent<engine::Image>();
        groupItem->AddComponent<engine::Button>();
        Label("Title", groupItem);
        Label("Dsc", groupItem);
        groupItem->SetActive(false);

        auto* dramas = Make("ScrollView", root);
        dramaContent = Make("Content", Make("Viewport", dramas));
        auto* item = Make("Item", dramaContent);
        item->AddComponent<engine::Button>();
        for (const char* name : {"Title", "Dsc", "Author", "Message"}) Label(name, item);
        auto* status = Make("Status", item);
        status->AddComponent<engine::Image>();
        Label("Text", status);
        // Status and Reward start hidden in the template. An entry that shows one of them has had
        // it switched on by the list.
        status->SetActive(false);
        auto* reward = Make("Reward", item);
        Label("Text", reward);
        reward->SetActive(false);
        item->SetActive(false);

        addPanel = Make("AddDramaPanel", root);
        Label("DramaGroupNameValue", addPanel);
        save = Make("SaveButton", addPanel)->AddComponent<engine::Button>();
        Make("DramaNameInputField", addPanel)->AddComponent<engine::InputField>();
        // The nesting gives the path "Scroll View/Viewport/Content/PromptInputField", which Input
        // uses later. The innermost Make runs first and creates the outermost node.
        Make("PromptInputField", Make("Content", Make("Viewport", Make("Scroll View", addPanel))))
            ->AddComponent<engine::InputField>();
        Make("AuthorInputField", addPanel)->AddComponent<engine::InputField>();
        auto* loadingGo = Make("LoadingView", nullptr);
        loading = loadingGo->AddComponent<LoadingViewScript>();
        loading->textView = Label("Text", loadingGo);
        loadingGo->SetActive(false);
        add = addPanel->AddComponent<AddDramaPanelScript>();
        // This is the same Text object as the list's title, so the add panel can read the selected
        // group's name from it.
        add->srcTitleText = title;
        add->loadingViewScript = loading;
        addPanel->SetActive(false);

        list = root->AddComponent<DramaFunPanelScript>();
        list->titleText = title;
        list->backButton = back;
        list->addButton = addBtn;
        list->addDramaPanel = addPanel;
        list->groupScrollView = groups;
        list->groupItemPrefab = groupItem;
        list->scrollView = dramas;
        list->itemPrefab = item;
        list->dramaChatPanel = dramaGo;
        add->dramaFunPanelScript = list;
        // Deactivated last, after the wiring, so that it is Open that brings the panel to life
        // with its fields set.
        root->SetActive(false);
    }

    // The entries of a list content, the template left out.
    std::vector<GameObject*> Entries(GameObject* content) const {
        std::vector<GameObject*> out;
        // Starts at 1 because child 0 is the template, which stays in the content beside the
        // copies.
        for (int i = 1; i < content->transform()->childCount(); ++i)
            out.push_back(content->transform()->GetChild(i)->gameObject());
        return out;
    }
    static std::string TextOf(GameObject* item, const std::string& path) {
        return item->transform()->Find(path)->gameObject()->GetComponent<engine::Text>()->text;
    }
    static bool Shown(GameObject* item, const std::string& path) {
        return item->transform()->Find(path)->gameObject()->activeSelf();
    }
    // Without a path it reads the Image on the item itself, as group entries have; with one it
    // reads a child's, such as "Status".
    static engine::Color ImageOf(GameObject* item, const std::string& path = "") {
        auto* go = path.empty() ? item : item->transform()->Find(path)->gameObject();
        return go->GetComponent<engine::Image>()->color;
    }
    void Open() {
        list->gameObject()->SetActive(true);
        // Four entries can appear only after both requests: the group list has to arrive and
        // select group 3 before its dramas are fetched. A test that continues from here has a
        // group selected.
        ASSERT_TRUE(app.RunUntil([&] { return Entries(dramaContent).size() == 4; }, 30.0));
    }
    void Input(const std::string& path, const std::string& text) {
        addPanel->transform()->Find(path)->gameObject()->GetComponent<engine::InputField>()->SetText(text);
    }
};

}  // namespace

TEST_F(DramaListPanel, OpeningListsTheGroupsSelectsTheFirstAndShowsItsDramas) {
    // Fails only if the add button is active and the drama layer is set at the same time; either
    // one alone is accepted before opening.
    EXPECT_FALSE(addBtn->gameObject()->activeSelf() && list->isDramaLayer);
    Open();
    EXPECT_TRUE(GlobalValue::isDramaMode);
    // The group list is requested without the token header, while the drama list carries it.
    EXPECT_FALSE(server.Last(kGroups).Header("Authori-zation").has_value());
    EXPECT_EQ(server.Last(kDramas).queryString, "gid=3");
    EXPECT_EQ(server.Last(kDramas).Header("Authori-zation"), "token-123");

    auto groups = Entries(groupContent);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(TextOf(groups[0], "Title"), "恋人");
    EXPECT_EQ(TextOf(groups[1], "Dsc"), "误会");
    // Black marks the selected group and white the others.
    EXPECT_TRUE(Same(ImageOf(groups[0]), engine::Color(0, 0, 0, 1)));
    EXPECT_EQ(title->text, "恋人");
    EXPECT_EQ(list->_selectedGid, 3);
    EXPECT_TRUE(list->isDramaLayer);
    EXPECT_TRUE(addBtn->gameObject()->activeSelf());

    struct Row {
        std::string title, author, statusText;
        engine::Color statusColour;
        bool reward;
        std::string rewardText;
    };
    // The reward shows for the first row alone, which has status 0, type 2 and value 50 and reads
    // "积分+50". The second differs from it in status, the third in status and type, the fourth in
    // status and value.
    const std::vector<Row> rows = {
        {"迟到", "@mio", "未完成", engine::Color(0.5f, 0.5f, 0.5f, 1), true, "积分+50"},
        {"忘了", "@kai", "完成", Colour(0x2E, 0xCF, 0x60), false, ""},  // won: no reward
        {"吵架", "@x", "失败", Colour(0xB5, 0x48, 0x5B), false, ""},     // not points
        {"冷战", "@y", "", engine::Color(1, 1, 1, 1), false, ""},        // unknown status: template's look
    };
    auto dramas = Entries(dramaContent);
    ASSERT_EQ(dramas.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].title);
        EXPECT_TRUE(dramas[i]->activeSelf());
        EXPECT_EQ(TextOf(dramas[i], "Title"), rows[i].title);
        EXPECT_EQ(TextOf(dramas[i], "Author"), rows[i].author);
        // The status badge is switched on for the unknown status too; there only its text and
        // colour stay as in the template.
        EXPECT_TRUE(Shown(dramas[i], "Status"));
        EXPECT_EQ(TextOf(dramas[i], "Status/Text"), rows[i].statusText);
        EXPECT_TRUE(Same(ImageOf(dramas[i], "Status"), rows[i].statusColour));
        EXPECT_EQ(Shown(dramas[i], "Reward"), rows[i].reward);
        EXPECT_EQ(TextOf(dramas[i], "Reward/Text"), rows[i].rewardText);
    }
    EXPECT_EQ(TextOf(dramas[0], "Message"), "m1");

    // Another group: the highlight moves and its dramas replace the others.
    groups[1]->GetComponent<engine::Button>()->Click();
    // The count falls from 4 to 1 only when the reply for group 5 has replaced the old entries, so
    // the checks below do not see a half-finished change. The group entries fetched earlier are
    // still used, as selecting a group does not rebuild them.
    ASSERT_TRUE(app.RunUntil([&] { return Entries(dramaContent).size() == 1; }, 30.0));
    EXPECT_TRUE(Same(ImageOf(groups[0]), engine::Color(1, 1, 1, 1)));
    EXPECT_TRUE(Same(ImageOf(groups[1]), engine::Color(0, 0, 0, 1)));
    EXPECT_EQ(server.Last(kDramas).queryString, "gid=5");
    EXPECT_EQ(title->text, "朋友");

    // The add button opens and closes the submission panel; back closes the list.
    addBtn->Click();
    EXPECT_TRUE(addPanel->activeSelf());
    addBtn->Click();
    EXPECT_FALSE(addPanel->activeSelf());
    back->Click();
    EXPECT_FALSE(list->gameObject()->activeSelf());
    EXPECT_FALSE(GlobalValue::isDramaMode);
}

TEST_F(DramaListPanel, ADramaEntryOpensTheDramaWithItsValues) {
    Open();
    // Entry 0 is drama 31, whose values are compared field by field below.
    Entries(dramaContent)[0]->GetComponent<engine::Button>()->Click();
    EXPECT_FALSE(list->gameObject()->activeSelf());
    EXPECT_TRUE(drama->gameObject()->activeSelf());
    // Back ends drama mode, but here the list closes because a drama opens, so the mode must still
    // be on afterwards.
    EXPECT_TRUE(GlobalValue::isDramaMode);
    EXPECT_EQ(drama->groupName, "恋人");
    EXPECT_EQ(drama->dramaId, 31);
    EXPECT_EQ(drama->dramaName, "迟到");
    EXPECT_EQ(drama->maxround, 6);
    EXPECT_EQ(drama->maxscore, 10);
    // Waits for the request to reach the server, not for its reply, since only the body is
    // examined.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kText) == 1; }, 30.0));
    auto opening = *server.Last(kText).Json();
    EXPECT_EQ(opening["query"], "怎么啦");
    EXPECT_EQ(opening["dramaId"], 31);
}

TEST_F(DramaListPanel, AFailedListToastsTheReasonAndKeepsItsEntries) {
    Open();
    // The failures come from different layers: a lost connection, valid JSON of the wrong shape,
    // JSON cut short, and an HTTP error status.
    const std::vector<std::pair<std::string, Reply>> cases = {
        {"down", Reply::Drop()},
        {"not an array", Reply::Json(R"({"code":500,"message":"x"})")},
        {"broken", Reply::Json("[{")},
        {"server error page", Reply::Status(500, "oops")},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        for (const char* path : {kGroups, kDramas}) {
            SCOPED_TRACE(path);
            server.On("GET", path, reply);
            // Counted before the refresh, so that the wait ends on a new toast and not on one left
            // by an earlier case.
            const std::size_t toasts = engine::Toast::Shown().size();
            // This compares pointers, not text. It works because path was copied from kGroups
            // itself in the loop's list.
            if (path == kGroups) list->refreshDramaGroupData();
            else list->refreshDramaData(3);
            ASSERT_TRUE(app.RunUntil([&] { return engine::Toast::Shown().size() > toasts; }, 30.0));
            EXPECT_TRUE(engine::Toast::Last().starts_with("Error: ")) << engine::Toast::Last();
            // A toast longer than its prefix means that some reason follows "Error: ".
            EXPECT_GT(engine::Toast::Last().size(), std::string("Error: ").size());
            // One more frame lets a late change to the lists show before the entries are counted.
            app.Step(0.02);
            EXPECT_EQ(Entries(groupContent).size(), 2u);
            EXPECT_EQ(Entries(dramaContent).size(), 4u);
        }
        // Both routes go back to good replies, so each case starts from a working server and
        // breaks the group route first.
        server.On("GET", kGroups, Reply::Json(Groups()));
        server.On("GET", kDramas, Reply::Json(Dramas(3)));
    }
}

TEST_F(DramaListPanel, NoGroupsSelectsNothingAndLeavesTheDramas) {
    Open();
    // The count from opening is the baseline; an equal count at the end means the empty group list
    // triggered no drama request.
    const int fetched = server.Count(kDramas);
    server.On("GET", kGroups, Reply::Json("[]"));
    list->refreshDramaGroupData();
    ASSERT_TRUE(app.RunUntil([&] { return Entries(groupContent).empty(); }, 30.0));
    // Gives an unwanted request half a second to appear, since its absence can't be waited for.
    app.RunFor(0.5);
    EXPECT_EQ(server.Count(kDramas), fetched);
    EXPECT_EQ(Entries(dramaContent).size(), 4u);
    // The old selection must not survive, because the entry it referred to has been removed from
    // the content.
    EXPECT_FALSE(list->_selectedGroupItem);
}

TEST_F(DramaListPanel, ASubmissionPostsTheFieldsAndToastsItsOutcome) {
    Open();
    addBtn->Click();
    EXPECT_EQ(TextOf(addPanel, "DramaGroupNameValue"), "恋人");
    // The fields are filled once, before the loop, and have to last through four submissions.
    Input("DramaNameInputField", "冷战");
    Input("Scroll View/Viewport/Content/PromptInputField", "三天不说话");
    Input("AuthorInputField", "me");
    // A refusal and an unreadable reply share one toast; only a lost connection gets the other
    // text. That text is followed by a reason, which is why the check below compares the beginning
    // only.
    const std::vector<std::tuple<std::string, Reply, std::string>> cases = {
        {"accepted", Reply::Json(R"({"code":200,"message":"ok","data":""})"), "提交场景成功，待审核"},
        {"refused", Reply::Json(R"({"code":500,"message":"no","data":""})"), "提交场景失败"},
        {"unreadable", Reply::Json("<html>"), "提交场景失败"},
        {"down", Reply::Drop(), "连接服务器失败。原因："},
    };
    for (const auto& [name, reply, toast] : cases) {
        SCOPED_TRACE(name);
        server.On("POST", kAdd, reply);
        const int before = server.Count(kAdd);
        const std::size_t toasts = engine::Toast::Shown().size();
        save->Click();
        // The loading view has to be up as soon as the click returns and gone by the time the
        // toast appears, whatever the outcome.
        EXPECT_TRUE(loading->gameObject()->activeSelf());
        ASSERT_TRUE(app.RunUntil([&] { return engine::Toast::Shown().size() > toasts; }, 30.0));
        EXPECT_TRUE(engine::Toast::Last().starts_with(toast)) << engine::Toast::Last();
        EXPECT_FALSE(loading->gameObject()->activeSelf());
        // One click makes one request, also when the connection is dropped; a silent retry would
        // raise the count.
        EXPECT_EQ(server.Count(kAdd), before + 1);
    }
    auto body = server.Last(kAdd);
    // The exact text fixes the key order as well as the values. It belongs to the fourth
    // submission, so the accepted first one did not empty the fields; gid 3 is the selected group.
    EXPECT_EQ(body.body, R"({"gid":3,"name":"冷战","dsc":"三天不说话","author":"me"})");
    EXPECT_EQ(body.Header("Authori-zation"), "token-123");
    EXPECT_EQ(body.Header("Content-Type"), "application/json");
}

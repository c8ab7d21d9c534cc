// The share lists: my shares with their public toggle and its dialog, the paged and searchable
// public list with its claim, their requests, replies and failures.
#include <gtest/gtest.h>

#include "FakeBackend.h"
#include "ImportRig.h"
#include "character/NpcSharePanels.h"
#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/PlayerPrefs.h"
#include "engine/Toggle.h"
#include "shell/GlobalConstants.h"

using engine::GameObject;
using namespace viewer_test;
using import_test::RecordingNpcList;

namespace {

const std::string kMy = "/api/front/user/npc/share/my/list";
const std::string kUpdate = "/api/front/user/npc/share/my/update";
const std::string kPub = "/api/front/v2/user/npc/share/pub/list";

// Returns one share as JSON text rather than a value, so that callers can join several into an
// array string. In `visible`, 10 stands for a public share and 1 for one that is not, as the
// toggle checks below show.
std::string Share(int id, const std::string& name, const std::string& code, int visible) {
    return engine::json::Dump(engine::json::Value{{"id", id}, {"uid", 9}, {"name", name}, {"npcJson", "[1]"},
                                                  {"shareCode", code}, {"visible", visible}, {"pullCount", 3},
                                                  {"message", ""}, {"createTime", 1700000000000}, {"endTime", 0}});
}

// `message` is a string even when it carries a list: Dump escapes the inner JSON, so the panel has
// to parse the envelope first and then the text inside it. A reply can therefore fail at either of
// two levels.
std::string Envelope(int code, const std::string& message) {
    return engine::json::Dump(engine::json::Value{{"code", code}, {"message", message}, {"data", ""}});
}

template <class T>
T* PartOf(GameObject* item, const std::string& name) {
    // `name` must be a child of the item, because the result of Find is dereferenced without a
    // check.
    return item->transform()->Find(name)->gameObject()->template GetComponent<T>();
}

// The template sits under the same parent as the filled items, so it is left out by pointer. The
// result is a snapshot in child order; take a new one after a refresh.
std::vector<GameObject*> Items(GameObject* content, GameObject* prefab) {
    std::vector<GameObject*> items;
    for (int i = 0; i < content->transform()->childCount(); ++i)
        if (GameObject* c = content->transform()->GetChild(i)->gameObject(); c != prefab) items.push_back(c);
    return items;
}

// `server` comes before `rig` because the rig's initialiser needs the base URL. The token is
// stored here, ahead of any panel, so that the requests can carry it in their header.
struct Shares : ::testing::Test {
    FakeBackend server;
    ViewerRig rig{server.BaseUrl()};
    void SetUp() override { engine::PlayerPrefs::SetString(GlobalConstants::KEY_USER_TOKEN, "tok-s"); }
    bool WaitLoaded() {
        return rig.app.RunUntil([this] { return !rig.loadingShown(); }) && rig.app.RunUntil([] { return true; });
    }
};

struct MyShares : Shares {
    MyNPCSharePanelScript* panel = nullptr;
    GameObject* content = nullptr;
    GameObject* prefab = nullptr;

    void SetUp() override {
        // The override hides the base SetUp, so it is called by hand; without it the token the
        // requests are checked for would not be stored.
        Shares::SetUp();
        engine::BuildScope scope;
        GameObject* go = GameObject::Create("MyNPCSharePanel");
        // Kept inactive while its components are added and wired. The first request belongs to
        // activation, which Open triggers once the fields are in place.
        go->SetActive(false);
        content = GameObject::Create("Content", go->transform());
        prefab = GameObject::Create("Item", content->transform());
        for (const char* t : {"Index", "Name", "ShareCode"}) Widget<engine::Text>(prefab, t);
        Widget<engine::Toggle>(prefab, "PublicToggle");
        prefab->AddComponent<UserNpcShareProperty>();
        panel = go->AddComponent<MyNPCSharePanelScript>();
        panel->itemPrefab = prefab;
        panel->layoutGroup = content;
        panel->loadingViewScript = rig.loading;
        panel->selectDialog = rig.dialog;
    }
    // Loads the list by activating the panel. Switching it off first matters from the second call
    // on, since activating an object that is already active changes nothing. The loading view must
    // be up as soon as SetActive returns, before a frame has run.
    void Open() {
        panel->gameObject()->SetActive(false);
        panel->gameObject()->SetActive(true);
        EXPECT_TRUE(rig.loadingShown());
        EXPECT_EQ(rig.loading->textView->text, "请求数据中......");
        ASSERT_TRUE(rig.app.RunUntil([this] { return !rig.loadingShown(); }));
    }
    // Looks the toggle up anew at each call, so it does not depend on items from before a refresh.
    // `i` counts from 0 and skips the template.
    engine::Toggle* ToggleOf(int i) { return PartOf<engine::Toggle>(Items(content, prefab)[i], "PublicToggle"); }
};

}  // namespace

TEST_F(MyShares, ListTheSharesMaskTheirCodesInTheLogAndAnEmptyReplyEmptiesTheList) {
    // The first share is public and has a code with `#`, `&`, a space and a Chinese character,
    // which must be shown unchanged; the second has an empty name and is not public.
    const std::string list = "[" + Share(1, "周末", "K7#a&b 中", 10) + "," + Share(2, "", "ZX90QW", 1) + "]";
    server.On("GET", kMy, Reply::Json(Envelope(200, list)));
    engine::LogCapture log;
    Open();
    EXPECT_EQ(server.Last(kMy).Header("Authori-zation"), "tok-s");
    auto items = Items(content, prefab);
    ASSERT_EQ(items.size(), 2u);
    // SetUp leaves the template active, so it is the panel that has hidden it.
    EXPECT_FALSE(prefab->activeSelf());
    EXPECT_EQ(PartOf<engine::Text>(items[0], "Index")->text, "1");
    EXPECT_EQ(PartOf<engine::Text>(items[0], "Name")->text, "周末");
    EXPECT_EQ(PartOf<engine::Text>(items[0], "ShareCode")->text, "K7#a&b 中");
    EXPECT_TRUE(ToggleOf(0)->isOn());
    EXPECT_EQ(PartOf<engine::Text>(items[1], "Index")->text, "2");
    EXPECT_FALSE(ToggleOf(1)->isOn());
    // The item also carries the share's data in its property component, including the full code
    // that the log must not show.
    auto* property = items[1]->GetComponent<UserNpcShareProperty>();
    EXPECT_EQ(property->id, 2);
    EXPECT_EQ(property->shareCode, "ZX90QW");
    EXPECT_EQ(property->pullCount, 3);
    EXPECT_EQ(log.Count("GetUserNpcShareListRequest in"), 1);
    EXPECT_TRUE(log.Contains("GetUserNpcShareListRequest  response="));
    EXPECT_TRUE(log.Contains("RefreshListView length=2"));
    // `ZX90QW` is logged as its first two characters and four stars. The two checks after this one
    // make sure that the readable form of neither code appears, neither in the logged response nor
    // elsewhere.
    EXPECT_TRUE(log.Contains("ZX****"));
    EXPECT_FALSE(log.Contains("ZX90QW"));
    EXPECT_FALSE(log.Contains("K7#a&b"));

    // Failures keep the items.
    struct Case {
        Reply reply;
        std::string toast;
    } cases[] = {
        {Reply::Status(500), "请求我的分享数据失败。HTTP/1.1 500 Internal Server Error"},
        {Reply::Json(Envelope(401, "[]")), "请求我的分享数据失败"},
        {Reply::Json("{\"code\":"), "请求我的分享数据失败"},
        {Reply::Json(Envelope(200, "not a list")), "请求我的分享数据失败"},
    };
    for (auto& c : cases) {
        server.On("GET", kMy, c.reply);
        Open();
        EXPECT_EQ(rig.toasts().back(), c.toast);
        EXPECT_EQ(Items(content, prefab).size(), 2u);
    }
    // An empty array is a successful answer, not a failure, so this time the two remaining items
    // have to go.
    server.On("GET", kMy, Reply::Json(Envelope(200, "[]")));
    Open();
    EXPECT_TRUE(Items(content, prefab).empty());
}

TEST_F(MyShares, TheVisibilityDialogSendsTheShareWithItsNameOnlyOnConfirm) {
    server.On("GET", kMy, Reply::Json(Envelope(200, "[" + Share(4, "假日", "CODE44", 1) + "]")));
    Open();
    rig.app.Step(0.02);
    engine::Toggle* toggle = ToggleOf(0);

    // Cancelled: the toggle goes back, nothing is sent, no second dialog.
    toggle->Click();
    ASSERT_TRUE(rig.dialog->gameObject()->activeSelf());
    EXPECT_EQ(rig.dialog->GetText(), "是否【打开】公开分享？");
    rig.app.Step(0.02);  // the dialog binds its buttons
    rig.dialog->cancelButton->Click();
    EXPECT_FALSE(toggle->isOn());
    // Cancelling sets the toggle back from code. If that counted as another change by the user,
    // the dialog would open a second time and still be active here.
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
    // Gives a request sent by mistake time to arrive before the count is read.
    rig.app.RunFor(0.1);
    EXPECT_EQ(server.Count(kUpdate), 0);

    // Refused, then failed: the dialog stays with the toggle on.
    server.On("POST", kUpdate, Reply::Json(Envelope(500, "")));
    toggle->Click();
    rig.dialog->confirmButton->Click();
    EXPECT_EQ(rig.loading->textView->text, "数据更新中......");
    ASSERT_TRUE(rig.app.RunUntil([this] { return !rig.loadingShown(); }));
    EXPECT_EQ(rig.toasts().back(), "更新失败");
    EXPECT_TRUE(rig.dialog->gameObject()->activeSelf());
    EXPECT_TRUE(toggle->isOn());
    server.On("POST", kUpdate, Reply::Status(502));
    // No new click on the toggle is needed: after a failure the dialog is still open for the same
    // share, and confirming again is the retry.
    rig.dialog->confirmButton->Click();
    ASSERT_TRUE(rig.app.RunUntil([this] { return !rig.loadingShown(); }));
    EXPECT_EQ(rig.toasts().back(), "更新失败。HTTP/1.1 502 Bad Gateway");

    server.On("POST", kUpdate, Reply::Json(Envelope(200, Share(4, "假日", "CODE44", 10))));
    rig.dialog->confirmButton->Click();
    ASSERT_TRUE(rig.app.RunUntil([this] { return !rig.loadingShown(); }));
    EXPECT_EQ(rig.toasts().back(), "更新成功");
    EXPECT_FALSE(rig.dialog->gameObject()->activeSelf());
    const auto body = server.Last(kUpdate).Json();
    ASSERT_TRUE(body.has_value());
    // The body holds three members and no share code. The visibility is sent as the number 10, and
    // as 1 when the share is closed again below.
    EXPECT_EQ(engine::json::Dump(*body), R"({"id":4,"name":"假日","visible":10})");
    EXPECT_EQ(server.Last(kUpdate).Header("Content-Type"), "application/json");

    // Turned off again.
    toggle->Click();
    EXPECT_EQ(rig.dialog->GetText(), "是否【取消】公开分享？");
    rig.dialog->confirmButton->Click();
    ASSERT_TRUE(rig.app.RunUntil([this] { return !rig.loadingShown(); }));
    EXPECT_EQ(engine::json::Dump(*server.Last(kUpdate).Json()), R"({"id":4,"name":"假日","visible":1})");
}

namespace {

// Adds the paging, search and claim controls to the shared setup. `list` records redeemed codes in
// place of the real character list, so a claim can be checked without a request of its own.
struct PubShares : Shares {
    PubNPCSharePanelScript* panel = nullptr;
    std::shared_ptr<RecordingNpcList> list = std::make_shared<RecordingNpcList>();
    GameObject* content = nullptr;
    GameObject* prefab = nullptr;
    GameObject* fun = nullptr;
    engine::Button *up = nullptr, *down = nullptr, *search = nullptr, *clear = nullptr;
    engine::InputField* field = nullptr;
    engine::Text* pageText = nullptr;

    void SetUp() override {
        Shares::SetUp();
        engine::BuildScope scope;
        GameObject* go = GameObject::Create("PubNPCSharePanel");
        // Inactive until a test activates it inside Fetch, which counts the request that
        // activation sends.
        go->SetActive(false);
        content = GameObject::Create("Content", go->transform());
        prefab = GameObject::Create("Item", content->transform());
        for (const char* t : {"Index", "Name"}) Widget<engine::Text>(prefab, t);
        Widget<engine::Button>(prefab, "GetButton");
        Widget<engine::Image>(prefab, "NPCAvatarBg");
        prefab->AddComponent<UserNpcShareProperty>();
        fun = GameObject::Create("NpcFunPanel");
        // Starts hidden, so that finding it active after a claim shows that confirming opened it.
        fun->SetActive(false);
        panel = go->AddComponent<PubNPCSharePanelScript>();
        panel->itemPrefab = prefab;
        panel->layoutGroup = content;
        panel->loadingViewScript = rig.loading;
        panel->selectDialog = rig.dialog;
        panel->_npcListPanelScript = list;
        // The chained assignment gives the panel and the fixture the same widget, so tests can
        // click or read it without searching the hierarchy.
        panel->_pageInfoText = pageText = Widget<engine::Text>(go, "PageInfo");
        panel->_pageUpButton = up = Widget<engine::Button>(go, "Up");
        panel->_pageDownButton = down = Widget<engine::Button>(go, "Down");
        panel->_searchInputField = field = Widget<engine::InputField>(go, "Search");
        panel->_searchRefreshButton = search = Widget<engine::Button>(go, "SearchButton");
        panel->_searchClearButton = clear = Widget<engine::Button>(go, "Clear");
        panel->_npcFunPanel = fun;
    }

    // Unlike Envelope, this reply holds the list as real JSON under `data`, so one parse is
    // enough. `limit` and `total` are constants here and do not follow the number of shares passed
    // in.
    static Reply Page(int page, int totalPage, const std::vector<std::string>& shares) {
        std::string list = "[";
        for (std::size_t i = 0; i < shares.size(); ++i) list += (i ? "," : "") + shares[i];
        list += "]";
        return Reply::Json(R"({"code":200,"message":"","data":{"page":)" + std::to_string(page) + R"(,"limit":10,"totalPage":)" +
                           std::to_string(totalPage) + R"(,"total":2,"list":)" + list + "}}");
    }
    // Drops the closing brace of Share's text, appends `imagepath` and closes the object again.
    // `image` goes in without escaping, so it must not contain quotes or backslashes.
    static std::string PubShare(int id, const std::string& name, const std::string& code, const std::string& image) {
        std::string s = Share(id, name, code, 10);
        s.pop_back();
        return s + R"(,"imagepath":")" + image + "\"}";
    }
    // Runs the action and waits for the list request it sends.
    void Fetch(const std::function<void()>& action) {
        // Both conditions are needed: the view may still be hidden before the request has gone
        // out, and the request is counted while its reply is still being handled. Comparing with
        // exactly one more makes a doubled request time out.
        const int before = server.Count(kPub);
        action();
        ASSERT_TRUE(rig.app.RunUntil([&] { return server.Count(kPub) == before + 1 && !rig.loadingShown(); }));
    }
};

}  // namespace

TEST_F(PubShares, PagesSearchesAsOneEncodedValueAndClaimsThroughTheListsRedeem) {
    // The reply is computed from the requested page, so page 2 yields id 20, name 页2 and code
    // PUB2. A request without a page would be answered as page 0 and miss the expected texts.
    server.On("GET", kPub, [](const ReceivedRequest& r) {
        const int page = std::atoi(r.Query("page").value_or("0").c_str());
        return Page(page, 2, {PubShare(page * 10, "页" + std::to_string(page), "PUB" + std::to_string(page), "")});
    });
    Fetch([&] { panel->gameObject()->SetActive(true); });
    // The name is sent even when no search was typed, as an empty value.
    EXPECT_EQ(server.Last(kPub).queryString, "page=1&limit=10&name=");
    EXPECT_EQ(pageText->text, "1/2");
    auto items = Items(content, prefab);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(PartOf<engine::Text>(items[0], "Name")->text, "页1");
    // The share's id is 10 while the index reads 1: the label is the position in the list, not the
    // id.
    EXPECT_EQ(PartOf<engine::Text>(items[0], "Index")->text, "1");
    rig.app.Step(0.02);

    Fetch([&] { down->Click(); });
    EXPECT_EQ(server.Last(kPub).Query("page"), "2");
    EXPECT_EQ(pageText->text, "2/2");
    // Taken on the last page. The refused step down and the refused step up send nothing, and the
    // step back to page 1 between them sends one request, hence `count + 1` below.
    const int count = server.Count(kPub);
    down->Click();
    EXPECT_EQ(rig.toasts().back(), "已到最后页");
    EXPECT_EQ(panel->_pageNumber, 2);
    Fetch([&] { up->Click(); });
    up->Click();
    EXPECT_EQ(rig.toasts().back(), "已到最前页");
    EXPECT_EQ(panel->_pageNumber, 1);
    rig.app.RunFor(0.1);
    EXPECT_EQ(server.Count(kPub), count + 1);

    const std::string typed = "初音 & #1=a";
    field->SetText(typed);
    Fetch([&] { search->Click(); });
    EXPECT_EQ(server.Last(kPub).Query("name"), typed);
    // 初 becomes %E5%88%9D, the space %20 and `=` %3D, so the typed text cannot end the parameter
    // early or start a new one.
    EXPECT_EQ(server.Last(kPub).queryString, "page=1&limit=10&name=%E5%88%9D%E9%9F%B3%20%26%20%231%3Da");
    Fetch([&] { clear->Click(); });
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(server.Last(kPub).Query("name"), "");

    // Claiming runs the character list's redeem with the share's code.
    items = Items(content, prefab);
    // The items were read anew because the earlier snapshot dates from the first load, and several
    // fetches have run since.
    PartOf<engine::Button>(items[0], "GetButton")->Click();
    ASSERT_TRUE(rig.dialog->gameObject()->activeSelf());
    EXPECT_EQ(rig.dialog->GetText(), "是否一键领取：\nPUB1");
    rig.app.Step(0.02);
    rig.dialog->confirmButton->Click();
    EXPECT_TRUE(fun->activeSelf());
    // Comparing the whole vector also proves that one confirm redeems once.
    EXPECT_EQ(list->redeemed, std::vector<std::string>{"PUB1"});
}

TEST_F(PubShares, AListWithoutPagesStaysOnPageOneAndFailuresKeepTheItems) {
    // The second share names an image that is not expected to load; its item must be listed all
    // the same.
    server.On("GET", kPub, Page(1, 1, {PubShare(1, "a", "A1", ""), PubShare(2, "b", "B2", "http://127.0.0.1:1/x.png")}));
    Fetch([&] { panel->gameObject()->SetActive(true); });
    ASSERT_EQ(Items(content, prefab).size(), 2u);
    rig.app.Step(0.02);

    // After the HTTP error and the refusal come three replies with something missing: no `data`,
    // `data` without a `list`, and JSON that breaks off. None of them may be taken for an empty
    // list.
    struct Case {
        Reply reply;
        std::string toast;
    } cases[] = {
        {Reply::Status(500), "连接服务器失败。原因：HTTP/1.1 500 Internal Server Error"},
        {Reply::Json(R"({"code":500,"message":"x"})"), "获取列表失败"},
        {Reply::Json(R"({"code":200,"message":""})"), "获取列表失败"},
        {Reply::Json(R"({"code":200,"message":"","data":{"page":1,"totalPage":1}})"), "获取列表失败"},
        {Reply::Json("{"), "获取列表失败"},
    };
    for (auto& c : cases) {
        server.On("GET", kPub, c.reply);
        Fetch([&] { search->Click(); });
        EXPECT_EQ(rig.toasts().back(), c.toast);
        EXPECT_EQ(Items(content, prefab).size(), 2u);
    }

    // No public shares at all: the list empties and paging never asks for page 0.
    server.On("GET", kPub, Page(0, 0, {}));
    Fetch([&] { search->Click(); });
    EXPECT_TRUE(Items(content, prefab).empty());
    EXPECT_EQ(panel->_pageNumber, 1);
    EXPECT_EQ(pageText->text, "1/0");
    // Page 1 is already past a total of 0, so stepping down is refused like on a real last page.
    down->Click();
    EXPECT_EQ(rig.toasts().back(), "已到最后页");
    EXPECT_EQ(panel->_pageNumber, 1);
    Fetch([&] { search->Click(); });
    EXPECT_EQ(server.Last(kPub).Query("page"), "1");
}

// The character list panel of the main scene against the fake back-end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "FakeBackend.h"
#include "TestApp.h"
#include "character/GlobalNPCScript.h"
#include "character/NPCProperty.h"
#include "character/NpcListPanelScript.h"
#include "character/NpcListShares.h"
#include "character/NpcSharePanels.h"
#include "character/UserNpcFavorController.h"
#include "chat/ChatPanelScipt.h"
#include "chat/ChatSample.h"
#include "chat/KivoLLM.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Outline.h"
#include "engine/PlayerPrefs.h"
#include "engine/Text.h"
#include "engine/Toast.h"
#include "engine/Toggle.h"
#include "engine/Transform.h"
#include "scenes/Scenes.h"
#include "shell/GlobalConstants.h"
#include "shell/SelectDialog.h"

using engine::GameObject;
using engine::PlayerPrefs;
using G = GlobalConstants;

namespace {

const char* kList = "/api/front/v2/user/npc/simpleList";
const char* kInfo = "/api/front/user/npc/getinfo";
const char* kAdd = "/api/front/user/npc/add";
const char* kDelete = "/api/front/user/npc/delete";
const char* kSticky = "/api/front/user/npc/stickyPost";

// One entry of a list page. A stickie of 2 marks a pinned character, and favor is a percentage
// that the item's heart shows as its fill.
engine::json::Value Entry(int id, const std::string& name, int stickie = 0, int favor = 40) {
    return {{"npcId", id},   {"name", name},   {"sex", 0},          {"modify", 0},         {"pos", ""},
            {"imagepath", ""}, {"modelpath", "0"}, {"voiceid", 3}, {"favorPercent", favor}, {"stickie", stickie}};
}

// Builds a list reply in which total is the number of entries given and totalPage the number of
// pages, the latter setting the limit for paging down.
std::string Page(std::vector<engine::json::Value> entries, int page = 1, int total = 1) {
    engine::json::Value list = engine::json::Value::array();
    for (auto& e : entries) list.push_back(e);
    engine::json::Value doc = {{"code", 200}, {"message", ""},
                               {"data", {{"page", page}, {"limit", 20}, {"totalPage", total}, {"total", entries.size()}, {"list", list}}}};
    return engine::json::Dump(doc);
}

// The record is dumped to text first and put into message as a string, so the client has to parse
// twice: the envelope and then the message.
std::string Record(int id, const std::string& name) {
    engine::json::Value npc = {{"npcId", id}, {"name", name}, {"sex", 0}, {"modelpath", "0"}, {"calluser", "你"}};
    engine::json::Value envelope = {{"code", 200}, {"message", engine::json::Dump(npc)}, {"data", ""}};
    return engine::json::Dump(envelope);
}

class CharacterList : public ::testing::Test {
protected:
    FakeBackend server;
    TestApp app{server.BaseUrl()};

    void SetUp() override {
        GlobalNPCScript::ResetStatics();
        ChatPanelScipt::isChatVoiceEnable = false;
        Scenes::RegisterScenes();
        PlayerPrefs::SetString(G::KEY_USER_TOKEN, "tok");
        PlayerPrefs::SetInt(G::KEY_APP_SETTING_AUTO_START_CHAT, 0);
        PlayerPrefs::SetInt(G::KEY_LAST_NPC_ID, 8);
        // Rin, the last character used, is second, pinned and at 81%, so a test can tell finding
        // the current character from simply taking the first entry.
        server.On("GET", kList, Reply::Json(Page({Entry(7, "Mio"), Entry(8, "Rin", 2, 81)})));
        // Answers with the id that was asked for, so the record matches the tapped entry; ids
        // other than 7 and 8 get the name of a new character.
        server.On("POST", kInfo, [](const ReceivedRequest& r) {
            const int id = (*r.Json())["npcId"].get<int>();
            return Reply::Json(Record(id, id == 7 ? "Mio" : id == 8 ? "Rin" : "新角色"));
        });
        // Loaded here, so each test begins with a current character and with one round of list and
        // record requests already counted. Counts are therefore compared with a value read
        // beforehand.
        app.LoadScene(Scenes::kSampleScene);
        EXPECT_TRUE(app.RunUntil([&] {
            return GlobalNPCScript::chattingNPC && !app.Find("Canvas/LoadingView")->activeSelf();
        }));
    }
    NpcListPanelScript* Panel() const { return app.Find<NpcListPanelScript>("Canvas/NpcListPanel"); }
    engine::Button* Button(const std::string& name) const {
        return app.Find<engine::Button>("Canvas/NpcListPanel/" + name);
    }
    // Shows the panel and waits for the fetch this causes. The request count alone isn't enough,
    // as it rises when the request arrives; Idle adds that the loading view has gone.
    void Open() {
        const int before = server.Count(kList);
        app.Find("Canvas/NpcListPanel")->SetActive(true);
        ASSERT_TRUE(app.RunUntil([&] { return server.Count(kList) > before && Idle(); }));
    }
    bool Idle() const { return !app.Find("Canvas/LoadingView")->activeSelf(); }
    // Uses at, so an index outside the shown page throws instead of reading past the list.
    GameObject* Item(int i) const { return Panel()->npcObjectList.at(i).get(); }
    // The avatar background is the part of an item that selects it, while its pin button and share
    // toggle are separate children.
    void Tap(int i) { Item(i)->transform()->Find("NPCAvatarBg")->gameObject()->GetComponent<engine::Button>()->Click(); }
    std::vector<LLM::SendData>& ShortMem() const { return app.Find<KivoLLM>("ChatAgent")->m_DataList; }
    int CurrentId() const { return GlobalNPCScript::chattingNPC->GetComponent<NPCProperty>()->npcId; }
};

TEST_F(CharacterList, PagesSearchAndTheBuiltItems) {
    // A stored 0 is below the first page and must go out as page 1.
    PlayerPrefs::SetInt(G::KEY_USER_NPC_LIST_PAGE_NUM, 0);
    Open();
    auto first = server.Last(kList);
    EXPECT_EQ(first.queryString, "page=1&limit=20&name=");
    // The header name is spelled with this hyphen, and the lookup has to use the same spelling.
    EXPECT_EQ(first.Header("Authori-zation"), "tok");

    // Items: name, heart, the current character selected (no record refetch needed to find it).
    ASSERT_EQ(Panel()->npcObjectList.size(), 2u);
    EXPECT_EQ(Item(0)->transform()->Find("NPCAvatarNameBg/NPCName")->gameObject()->GetComponent<engine::Text>()->text, "Mio");
    auto* heart = Item(1)->transform()->Find("HeartImage")->gameObject()->GetComponent<UserNpcFavorController>();
    EXPECT_EQ(heart->favorPercentText, nullptr);
    // 81 percent becomes a fill of 0.81; an item's heart has no text for the number, hence the
    // null above.
    EXPECT_NEAR(Item(1)->transform()->Find("HeartImage")->gameObject()->GetComponent<engine::Image>()->fillAmount, 0.81f, 1e-6);
    // Chosen by id: 8 is the second entry, and just that item has its outline on.
    EXPECT_EQ(Panel()->selectedNpcItem.get(), Item(1));
    EXPECT_TRUE(Item(1)->GetComponent<engine::Outline>()->enabled());
    EXPECT_FALSE(Item(0)->GetComponent<engine::Outline>()->enabled());
    EXPECT_EQ(Panel()->_pageInfoText->text, "1/1");

    // Paging past either end sends nothing.
    const int sent = server.Count(kList);
    Button("PageUpButton")->Click();
    EXPECT_EQ(engine::Toast::Last(), "已到最前页");
    // The page stays at 1 instead of going down to 0.
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_USER_NPC_LIST_PAGE_NUM), 1);
    Button("PageDownButton")->Click();
    EXPECT_EQ(engine::Toast::Last(), "已到最后页");
    app.RunFor(0.3);
    EXPECT_EQ(server.Count(kList), sent);

    // A search goes with the saved page, its text one encoded value.
    PlayerPrefs::SetInt(G::KEY_USER_NPC_LIST_PAGE_NUM, 3);
    Panel()->_searchInputField->SetText("a&b #小");
    Button("SearchButton")->Click();
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kList) == sent + 1; }));
    auto search = server.Last(kList);
    EXPECT_EQ(search.Query("page"), "3");
    EXPECT_EQ(search.Query("name"), "a&b #小");
    // A raw & would end the name parameter and a raw # would cut off the query, so both are
    // escaped, as is the space. 小 goes as its three UTF-8 bytes, E5 B0 8F.
    EXPECT_EQ(search.queryString, "page=3&limit=20&name=a%26b%20%23%E5%B0%8F");
}

TEST_F(CharacterList, AddDeleteAndPin) {
    Open();
    // Pinning an entry whose stickie is 2 unpins it.
    server.On("GET", kSticky, Reply::Json(R"({"code":200,"message":"","data":""})"));
    // Read before the click, so that the refetch caused by the pin can be told apart from the
    // replies handled so far.
    const int handled = Panel()->listRepliesHandled;
    Item(1)->transform()->Find("StickieButton")->gameObject()->GetComponent<engine::Button>()->Click();
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kSticky) == 1; }));
    // Type 0 asks for unpinning, since this entry is already pinned.
    EXPECT_EQ(server.Last(kSticky).queryString, "npcId=8&type=0");
    ASSERT_TRUE(app.RunUntil([&] { return engine::Toast::Last() == "角色取消置顶成功"; }));
    // The list is fetched again; its page selects the current entry, whose record follows.
    ASSERT_TRUE(app.RunUntil([&] { return Panel()->listRepliesHandled > handled && Idle(); }));

    // Delete sends the selected id.
    server.On("POST", kDelete, Reply::Json(R"({"code":500,"message":"不行","data":""})"));
    Panel()->RequestUserNpcDelete();
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kDelete) == 1 && Idle(); }));
    EXPECT_EQ(server.Last(kDelete).body, R"({"npcId":8})");
    EXPECT_EQ(engine::Toast::Last(), "删除角色失败。原因【不行】");

    // Add: the fixed body, then page 1 whose first entry (a new character) becomes current.
    server.On("POST", kAdd, Reply::Json(R"({"code":200,"message":"","data":""})"));
    // Replaced before the add is confirmed, because the refetch follows as soon as the add
    // succeeds.
    server.On("GET", kList, Reply::Json(Page({Entry(9, "新角色"), Entry(7, "Mio"), Entry(8, "Rin")})));
    Button("NpcAddButton")->Click();
    app.Step(0.02);  // the dialog binds its buttons as it first shows
    app.Find<SelectDialog>("Canvas/SelectDialog")->confirmButton->Click();
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kAdd) == 1; }));
    EXPECT_EQ(server.Last(kAdd).body, R"({"name":"","prompt":"","calluser":""})");
    // The new character is found by its place as first entry on page 1, as the add reply itself
    // names no id.
    ASSERT_TRUE(app.RunUntil([&] { return PlayerPrefs::GetInt(G::KEY_LAST_NPC_ID) == 9; }));
    app.RunFor(0.2);
    EXPECT_EQ((*server.Last(kInfo).Json())["npcId"].get<int>(), 9);
    EXPECT_EQ(server.Last(kList).Query("page"), "1");
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_LAST_NPC_ID), 9);

    // Paged away from the selection: delete has nothing to send.
    server.On("GET", kList, Reply::Json(Page({Entry(30, "X")}, 2, 2)));
    Panel()->RequestUserNpcList();
    ASSERT_TRUE(app.RunUntil([&] { return Panel()->npcInfoPage->page == 2 && Idle(); }));
    EXPECT_FALSE(Panel()->selectedNpcItem);
    // The toast comes from the panel itself; the count, compared after a short run, shows that no
    // request followed.
    const int deletes = server.Count(kDelete);
    Panel()->RequestUserNpcDelete();
    EXPECT_EQ(engine::Toast::Last(), "删除角色失败,角色信息异常");
    app.RunFor(0.2);
    EXPECT_EQ(server.Count(kDelete), deletes);
}

TEST_F(CharacterList, ShortMemoryGoesOnlyWhenAnotherCharacterBecomesCurrent) {
    Open();
    ASSERT_EQ(CurrentId(), 8);
    // Stands for a conversation with Rin that must last until another character really takes over.
    ShortMem().push_back(LLM::SendData("user", "hi"));
    // A failed record fetch keeps the memory and the character.
    server.On("POST", kInfo, Reply::Status(500));
    Tap(0);
    ASSERT_TRUE(app.RunUntil([&] { return Idle() && server.Count(kInfo) >= 1; }));
    app.RunFor(0.2);
    EXPECT_EQ(ShortMem().size(), 1u);
    EXPECT_EQ(CurrentId(), 8);
    // The selection moves with the tap, before the record is known, so for a while the selected
    // item and the current character differ.
    EXPECT_EQ(Panel()->selectedNpcItem.get(), Item(0));
    // Tapping the selected item again fetches nothing.
    const int infos = server.Count(kInfo);
    // Item 0 is already selected, so the tap is ignored, although its record was never loaded.
    Tap(0);
    app.RunFor(0.2);
    EXPECT_EQ(server.Count(kInfo), infos);
    // A successful one empties it as the character becomes current.
    server.On("POST", kInfo, Reply::Json(Record(8, "Rin")));
    Tap(1);
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kInfo) == infos + 1 && Idle(); }));
    // Put in again so that the check after the switch to Mio has something to find emptied.
    ShortMem().push_back(LLM::SendData("user", "hi"));
    server.On("POST", kInfo, Reply::Json(Record(7, "Mio")));
    Tap(0);
    ASSERT_TRUE(app.RunUntil([&] { return CurrentId() == 7; }));
    EXPECT_TRUE(ShortMem().empty());
}

TEST_F(CharacterList, OnlyTheNewestListFetchIsShown) {
    Open();
    // The first fetch is answered only once the second one is shown.
    std::promise<void> newShown;
    // A shared_future because the handler captures it by value and must be copyable, which a plain
    // future isn't.
    std::shared_future<void> released = newShown.get_future().share();
    // Shared and atomic: the handler runs on the server's side while the test reads the same
    // counter.
    auto calls = std::make_shared<std::atomic<int>>(0);
    server.On("GET", kList, [calls, released](const ReceivedRequest&) {
        if ((*calls)++ == 0) {
            // The wait is bounded, so the handler still answers after 20 seconds if the promise is
            // never set.
            released.wait_for(std::chrono::seconds(20));
            return Reply::Json(Page({Entry(1, "Old")}));
        }
        return Reply::Json(Page({Entry(2, "New")}));
    });
    const int handled = Panel()->listRepliesHandled;
    Panel()->RequestUserNpcList();
    // The second fetch starts only once the first has reached the handler; otherwise it could be
    // the one that gets the old page.
    ASSERT_TRUE(app.RunUntil([&] { return *calls == 1; }));
    Panel()->RequestUserNpcList();
    // Tests for an empty list first, since reading entry 0 of one would be undefined.
    ASSERT_TRUE(app.RunUntil([&] { return !Panel()->npcInfoPage->list.empty() && Panel()->npcInfoPage->list[0].name == "New"; }));
    newShown.set_value();
    // The older reply comes back later and changes nothing.
    ASSERT_TRUE(app.RunUntil([&] { return Panel()->listRepliesHandled == handled + 2; }));
    ASSERT_EQ(Panel()->npcInfoPage->list.size(), 1u);
    EXPECT_EQ(Panel()->npcInfoPage->list[0].name, "New");
}

TEST_F(CharacterList, AnAddOutdatesThePagesAskedForBeforeIt) {
    Open();
    // A page asked for before the add comes back while the add is under way: it is not shown,
    // so it cannot select its first entry in place of the new character.
    std::promise<void> releasePage, releaseAdd;
    // Two separate gates let the test decide the order: the page is answered first, and the add
    // only after the page's effect was checked.
    std::shared_future<void> pageGo = releasePage.get_future().share(), addGo = releaseAdd.get_future().share();
    server.On("GET", kList, [pageGo](const ReceivedRequest&) {
        pageGo.wait_for(std::chrono::seconds(20));
        return Reply::Json(Page({Entry(7, "Mio"), Entry(8, "Rin")}));
    });
    server.On("POST", kAdd, [addGo](const ReceivedRequest&) {
        addGo.wait_for(std::chrono::seconds(20));
        return Reply::Json(R"({"code":200,"message":"","data":""})");
    });
    const int handled = Panel()->listRepliesHandled;
    const int infos = server.Count(kInfo);
    Panel()->RequestUserNpcList();
    Panel()->RequestUserNpcAdd();
    // The add has reached the server and is held there, so the page released next arrives while it
    // is under way.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kAdd) == 1; }));
    releasePage.set_value();
    ASSERT_TRUE(app.RunUntil([&] { return Panel()->listRepliesHandled == handled + 1; }));
    app.Step(0.02);
    // Selecting an entry would ask for its record, so an unchanged count shows that the page
    // selected nothing.
    EXPECT_EQ(server.Count(kInfo), infos);
    // The add clears the stored id of 8 before its reply arrives. With no id to match, the next
    // page shown takes its first entry.
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_LAST_NPC_ID), 0);

    // Set before the add is released, so the fetch that follows it gets the page with the new
    // character instead of the gated handler.
    server.On("GET", kList, Reply::Json(Page({Entry(9, "新角色"), Entry(7, "Mio"), Entry(8, "Rin")})));
    releaseAdd.set_value();
    // The streamed values are printed on failure and tell which stage was not reached: the record,
    // the loading view, the list or the info request.
    ASSERT_TRUE(app.RunUntil([&] { return CurrentId() == 9 && Idle(); })) << CurrentId() << " " << Idle() << " " << server.Count(kList) << " " << server.Count(kInfo);
    EXPECT_EQ(PlayerPrefs::GetInt(G::KEY_LAST_NPC_ID), 9);
    EXPECT_EQ(Panel()->selectedNpcItem.get(), Item(0));
}

// The share part on the list: a share is made of the ticked entries of the shown page, and a
// claim from the public shares is redeemed through the list, which is fetched again.
TEST_F(CharacterList, ShareOfTickedEntriesAndAClaimThroughTheList) {
    const char* create = "/api/front/user/npc/share/create";
    const char* redeem = "/api/front/user/npc/share/get";
    // The share code comes back as plain text in message, not as JSON like a record.
    server.On("POST", create, Reply::Json(R"({"code":200,"message":"NPC3001"})"));
    server.On("GET", redeem, Reply::Json(R"({"code":200,"message":"","data":""})"));
    Open();
    auto* shares = app.Find<NpcListShares>("Canvas/NpcListPanel");
    ASSERT_NE(shares, nullptr);
    auto* dialog = app.Find<SelectDialog>("Canvas/SelectDialog");
    app.Step(0.02);
    Button("NpcShareButton")->Click();
    ASSERT_TRUE(shares->isNpcSharingMode);
    // Looks the toggle up by item at each call, so it follows the items currently on the page.
    auto toggleOf = [&](int i) { return Item(i)->transform()->Find("ShareToggle")->gameObject()->GetComponent<engine::Toggle>(); };
    EXPECT_TRUE(toggleOf(0)->gameObject()->activeSelf());
    EXPECT_TRUE(toggleOf(1)->gameObject()->activeSelf());
    app.Step(0.02);
    toggleOf(1)->Click();
    // The second line counts the ticked entries and changes with each tick.
    EXPECT_EQ(dialog->GetText(), "选中需要分享的角色后点击确认\n已选中 1 个");
    dialog->codeInputField->GetComponent<engine::InputField>()->SetText("周末");
    dialog->confirmButton->Click();
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(create) == 1 && Idle(); }));
    // Parsed and dumped again, so the comparison doesn't depend on spacing in the body. Only the
    // ticked entry's id, 8, is in the list.
    EXPECT_EQ(engine::json::Dump(*server.Last(create).Json()), R"({"name":"周末","npcs":[8]})");
    // The same dialog now shows the code, and its confirm button would copy it, so the test leaves
    // by cancel.
    EXPECT_EQ(dialog->GetText(), "分享码：NPC3001\n（按确定复制到粘贴板，按取消关闭面板）");
    dialog->cancelButton->Click();

    // The public shares reach the list itself: its selected entry, and its redeem flow.
    auto* pub = app.Find<PubNPCSharePanelScript>("Canvas/PubNPCSharePanel");
    ASSERT_NE(pub, nullptr);
    ASSERT_NE(pub->_npcListPanelScript, nullptr);
    // Reached through the public panel's own link to the list, which must report the same item
    // that the list has selected.
    EXPECT_EQ(pub->_npcListPanelScript->selectedNpcItem(), Item(1));
    EXPECT_TRUE(pub->_npcListPanelScript->isShown());
    const int lists = server.Count(kList);
    pub->_npcListPanelScript->RequestUserNpcShareGet("NPC3001");
    ASSERT_TRUE(app.RunUntil([&] { return engine::Toast::Last() == "角色领取成功"; }));
    EXPECT_EQ(server.Last(redeem).Query("code"), "NPC3001");
    // The claimed character exists only on the server so far, so the list has to be fetched once
    // more to show it.
    ASSERT_TRUE(app.RunUntil([&] { return server.Count(kList) > lists && Idle(); }));
}

}  // namespace
